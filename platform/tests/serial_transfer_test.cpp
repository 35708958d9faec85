// The port's overlapped transfers (a completion to wait on), its completion routines (run by the
// thread that waits alertably), its event mask and event wait, and its configuration, properties
// and default configuration, each on a pseudo-terminal whose far side the test drives.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/registry.h"
#include "platform/serial_error.h"
#include "platform/serial_names.h"
#include "platform/serial_port.h"
#include "platform/serial_simulated.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

using testsupport::PtyPair;

// The longest a test waits for something it expects to happen. A working port gets there far
// sooner, so only a failure uses up the full minute.
constexpr long long kEventLimitMs = 60000;

// A port on the slave side of a fresh pair, opened overlapped (or not), at 9600 8N1.
struct PtyPort {
    // The port is declared after the pair, so it is destroyed first and the far side is still
    // there while the port goes away.
    PtyPair pty;
    std::shared_ptr<SimulatedLines> lines = std::make_shared<SimulatedLines>();
    SerialPort port;

    // The checks are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. Construction therefore goes on after a failure, and that is why
    // dev is tested before use.
    explicit PtyPort(bool overlapped = true) {
        EXPECT_TRUE(pty.ok()) << pty.error();
        int err = 0;
        auto dev = open_simulated_device(pty.slave_path(), lines, &err);
        EXPECT_NE(dev, nullptr) << err;
        // Must be set before adopt, which takes the device over by move.
        if (dev) dev->overlapped = overlapped;
        EXPECT_TRUE(port.adopt(std::move(dev)));
        EXPECT_TRUE(port.set_line_settings(LineSettings{}));
    }
};

// The block's completion event turned readable.
bool completion_signalled(const SerialTransfer& t) {
    // poll gives the number of ready descriptors, so a time-out (0) or a failed call (-1) comes
    // out as false.
    pollfd p{t.event_fd(), POLLIN, 0};
    return poll(&p, 1, static_cast<int>(kEventLimitMs)) == 1;
}

TEST(SerialTransfer, AnOverlappedReadGoesOnUntilItsBytesComeAndSignalsItsEnd) {
    PtyPort p;
    // One byte more than is read, and zeroed, so the text stays terminated for the string
    // comparison.
    char buf[5] = {};
    SerialTransfer t;
    // False together with kErrorIoPending means that the read has started, not that it failed.
    // From here until it ends, buf and t belong to the transfer and must stay alive.
    EXPECT_FALSE(p.port.read_overlapped(buf, 4, &t));
    EXPECT_EQ(p.port.last_error(), kErrorIoPending);
    // A value the call cannot be expected to give, so the 0 checked below proves that
    // transfer_result wrote it even though it returned false.
    std::size_t bytes = 99;
    EXPECT_FALSE(p.port.transfer_result(&t, &bytes, false));
    EXPECT_EQ(p.port.last_error(), kErrorIoIncomplete);
    EXPECT_EQ(bytes, 0u);
    // While the read goes on the port writes.
    std::size_t put = 0;
    ASSERT_TRUE(p.port.write("ping", 4, &put));
    EXPECT_EQ(p.pty.read(4), "ping");
    ASSERT_TRUE(p.pty.write("abcd"));
    ASSERT_TRUE(completion_signalled(t));
    // This asks without waiting (false), so the completion has to be seen first; otherwise the
    // answer could still be kErrorIoIncomplete.
    ASSERT_TRUE(p.port.transfer_result(&t, &bytes, false));
    EXPECT_EQ(bytes, 4u);
    EXPECT_STREQ(buf, "abcd");
}

TEST(SerialTransfer, AnOverlappedWriteReachesTheFarSideAndItsResultWaits) {
    PtyPort p;
    SerialTransfer t;
    // Whether the write ends within the call or goes on is left open, and both are right. The last
    // error is looked at only when the call returned false.
    const bool at_once = p.port.write_overlapped("hello", 5, &t);
    if (!at_once) {
        EXPECT_EQ(p.port.last_error(), kErrorIoPending);
    }
    std::size_t bytes = 0;
    ASSERT_TRUE(p.port.transfer_result(&t, &bytes, true));
    EXPECT_EQ(bytes, 5u);
    EXPECT_EQ(p.pty.read(5), "hello");
}

// On a port not opened overlapped the transfer runs to its end within the call.
TEST(SerialTransfer, WithoutOverlappedTheTransferEndsWithinTheCall) {
    PtyPort p(false);
    ASSERT_TRUE(p.pty.write("xyz"));
    Timeouts no_wait;
    // This interval makes the read return with what is already queued instead of waiting for more,
    // so all three bytes must be queued before it is called.
    no_wait.read_interval = kMaxDword;
    ASSERT_TRUE(p.port.set_timeouts(no_wait));
    // The bytes are in the port's input queue before the read.
    std::uint32_t have = 0;
    const long long deadline = monotonic_ms() + kEventLimitMs;
    while (p.port.bytes_pending(&have) && have < 3 && monotonic_ms() < deadline) {
        // poll ignores a negative descriptor, so this is just a 2 ms pause between looks at the
        // queue.
        pollfd none{-1, 0, 0};
        poll(&none, 1, 2);
    }
    char buf[4] = {};
    SerialTransfer t;
    ASSERT_TRUE(p.port.read_overlapped(buf, 3, &t));
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.bytes(), 3u);
    EXPECT_STREQ(buf, "xyz");
}

TEST(SerialTransfer, ACancelOrACloseEndsTheTransfersGoingOn) {
    // Each round builds its own port, since a closed one cannot serve the next round.
    for (const bool by_close : {false, true}) {
        SCOPED_TRACE(by_close ? "close" : "cancel");
        PtyPort p;
        char buf[8];
        SerialTransfer read;
        SerialTransfer wait;
        EXPECT_FALSE(p.port.read_overlapped(buf, sizeof buf, &read));
        // Nothing here changes CTS or writes from the far side, so neither transfer can end by
        // itself: only the cancel or the close ends them.
        ASSERT_TRUE(p.port.set_event_mask(kEvCts));
        EXPECT_FALSE(p.port.wait_event_overlapped(&wait));
        EXPECT_EQ(p.port.last_error(), kErrorIoPending);
        if (by_close) {
            p.port.close();
        } else {
            p.port.cancel_io();
        }
        // Both ends are awaited before the errors are read, and before buf and the two blocks go
        // out of scope.
        ASSERT_TRUE(read.wait_done(kEventLimitMs));
        ASSERT_TRUE(wait.wait_done(kEventLimitMs));
        EXPECT_EQ(read.error(), kErrorOperationAborted);
        EXPECT_EQ(wait.error(), kErrorOperationAborted);
    }
}

TEST(SerialTransfer, ABlockCarriesOneTransferAtATime) {
    PtyPort p;
    char buf[2];
    SerialTransfer t;
    EXPECT_FALSE(p.port.read_overlapped(buf, 2, &t));
    // The second use of a busy block is refused without disturbing the first read, which still
    // receives its two bytes below.
    EXPECT_FALSE(p.port.read_overlapped(buf, 2, &t));
    EXPECT_EQ(p.port.last_error(), kErrorInvalidParameter);
    ASSERT_TRUE(p.pty.write("ok"));
    std::size_t bytes = 0;
    EXPECT_TRUE(p.port.transfer_result(&t, &bytes, true));
    EXPECT_EQ(bytes, 2u);
}

// The routine runs on the thread that waits alertably, not before it waits, and not on the
// transfer's own thread.
TEST(SerialTransfer, CompletionRoutinesRunOnTheThreadThatWaitsAlertably) {
    PtyPort p(false);
    char in[3] = {};
    SerialTransfer read;
    SerialTransfer write;
    std::vector<std::string> ran;
    std::thread::id ran_on;
    auto record = [&](const char* what) {
        // The routine outlives the call to record, so it copies the parameter what; the other
        // captures are the test's own locals and can be references. A write of 3 bytes without
        // error is noted as "write 0 3".
        return [&, what](std::uint32_t error, std::size_t bytes, SerialTransfer&) {
            ran.push_back(std::string(what) + " " + std::to_string(error) + " " + std::to_string(bytes));
            ran_on = std::this_thread::get_id();
        };
    };
    // True here means the read was started: its bytes are written only later, after the write's
    // routine has run.
    ASSERT_TRUE(p.port.read_with_completion(in, 2, &read, record("read")));
    ASSERT_TRUE(p.port.write_with_completion("out", 3, &write, record("write")));
    EXPECT_EQ(p.pty.read(3), "out");
    ASSERT_TRUE(write.wait_done(kEventLimitMs));
    // The write has ended by now, yet its routine has not run: the end of a transfer only makes
    // the routine due, and run_completions runs it.
    EXPECT_TRUE(ran.empty());
    // The result is the number of routines run. The read is still waiting for bytes, so only the
    // write's counts.
    EXPECT_EQ(p.port.run_completions(kEventLimitMs), 1);
    EXPECT_EQ(ran, std::vector<std::string>{"write 0 3"});
    ASSERT_TRUE(p.pty.write("in"));
    EXPECT_EQ(p.port.run_completions(kEventLimitMs), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"write 0 3", "read 0 2"}));
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_STREQ(in, "in");
    // Nothing more ended: the wait's bound passes with none run.
    EXPECT_EQ(p.port.run_completions(0), 0);
}

// Each event of the mask as the far side or the port makes it: the wait goes on until then, and
// reports the events of the mask only.
TEST(SerialTransfer, TheEventWaitEndsOnTheEventsOfItsMask) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        // Brings the event about once the wait is already running.
        std::function<void(PtyPort&)> make;
        // What the wait must report, which may be less than the mask: the first case also asks for
        // CTS, but only bytes arrive.
        std::uint32_t seen;
    };
    // An event is a change of a line, so these cases rest on the simulated lines starting with CTS
    // and DSR on and carrier and ring off. Dropping both inputs in one call must give one wait
    // both events.
    const Case cases[] = {
        {"bytes come", kEvRxChar | kEvCts, [](PtyPort& p) { p.pty.write("a"); }, kEvRxChar},
        {"CTS drops", kEvCts, [](PtyPort& p) { p.lines->set_input(kMsCts, false); }, kEvCts},
        {"DSR drops", kEvDsr | kEvRing, [](PtyPort& p) { p.lines->set_input(kMsDsr, false); }, kEvDsr},
        {"carrier rises", kEvRlsd, [](PtyPort& p) { p.lines->set_input(kMsRlsd, true); }, kEvRlsd},
        {"ring", kEvRing, [](PtyPort& p) { p.lines->set_input(kMsRing, true); }, kEvRing},
        {"CTS and DSR together", kEvCts | kEvDsr,
         [](PtyPort& p) { p.lines->set_inputs(0); }, kEvCts | kEvDsr},
        {"output empties", kEvTxEmpty,
         [](PtyPort& p) {
             std::size_t put = 0;
             EXPECT_TRUE(p.port.write("z", 1, &put));
         },
         kEvTxEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh port for each case, so that lines changed by one case do not affect the next.
        PtyPort p;
        ASSERT_TRUE(p.port.set_event_mask(c.mask));
        std::uint32_t mask = 0;
        ASSERT_TRUE(p.port.get_event_mask(&mask));
        EXPECT_EQ(mask, c.mask);
        SerialTransfer t;
        EXPECT_FALSE(p.port.wait_event_overlapped(&t));
        // Still running before the event is made, which shows that the wait did not end on some
        // earlier state.
        EXPECT_TRUE(t.running());
        c.make(p);
        ASSERT_TRUE(t.wait_done(kEventLimitMs));
        EXPECT_EQ(t.error(), kErrorSuccess);
        EXPECT_EQ(t.events(), c.seen);
    }
}

TEST(SerialTransfer, ANewMaskEndsAWaitWithNoEventsAndTheWaitRunsInTheCallOtherwise) {
    PtyPort p;
    EXPECT_FALSE(p.port.set_event_mask(0x200));
    EXPECT_EQ(p.port.last_error(), kErrorInvalidParameter);
    ASSERT_TRUE(p.port.set_event_mask(kEvRing));
    SerialTransfer t;
    EXPECT_FALSE(p.port.wait_event_overlapped(&t));
    // Replacing the mask ends the wait on the old one successfully with events 0, so a caller must
    // take zero events as a changed mask and not as an error.
    ASSERT_TRUE(p.port.set_event_mask(kEvCts));
    ASSERT_TRUE(t.wait_done(kEventLimitMs));
    EXPECT_EQ(t.error(), kErrorSuccess);
    EXPECT_EQ(t.events(), 0u);
    // The plain wait: bytes already there end it at once.
    ASSERT_TRUE(p.port.set_event_mask(kEvRxChar));
    // Written before the wait because wait_event blocks this thread and takes no limit; nobody
    // would be left to write afterwards.
    ASSERT_TRUE(p.pty.write("q"));
    std::uint32_t events = 0;
    ASSERT_TRUE(p.port.wait_event(&events));
    EXPECT_EQ(events, kEvRxChar);
}

TEST(SerialTransfer, ConfigurationIsTheLineAndPropertiesTellWhatThePortCan) {
    PtyPort p;
    PortConfig c;
    // All three values differ from the default 9600 8N1, so reading back defaults could not pass.
    c.line.baud = 19200;
    c.line.parity = Parity::kEven;
    c.line.data_bits = 7;
    ASSERT_TRUE(p.port.set_config(c));
    PortConfig back;
    ASSERT_TRUE(p.port.get_config(&back));
    EXPECT_EQ(back, c);
    LineSettings line;
    ASSERT_TRUE(p.port.get_line_settings(&line));
    EXPECT_EQ(line.baud, 19200u);
    // A copy of the accepted configuration with one field changed, so the refusal can only come
    // from that field.
    PortConfig other = c;
    other.provider_subtype = 0x21;  // not a serial line
    EXPECT_FALSE(p.port.set_config(other));
    EXPECT_EQ(p.port.last_error(), kErrorInvalidParameter);
    PortProperties props;
    ASSERT_TRUE(p.port.get_properties(&props));
    EXPECT_EQ(props.provider_subtype, kProviderRs232);
    EXPECT_TRUE(props.has_modem_lines);
    EXPECT_GE(props.max_baud, 115200u);
    p.port.close();
    EXPECT_FALSE(p.port.get_properties(&props));
    EXPECT_EQ(p.port.last_error(), kErrorInvalidHandle);
}

TEST(SerialTransfer, TheDefaultConfigurationIsKeptByPortName) {
    testsupport::TempSiteRoot site;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(Registry::machine().write_string(kPortsKey, "COM3", pty.slave_path()));
    // The default configuration calls are static, with no port object to hold a last error, so
    // they report it through this parameter.
    std::uint32_t error = 0;
    PortConfig c;
    // Nothing kept: 9600 8N1 without flow control.
    ASSERT_TRUE(SerialPort::get_default_config("\\\\.\\COM3", &c, &error));
    EXPECT_EQ(c, PortConfig{});
    struct Case {
        const char* text;  // the mode text kept
        std::uint32_t baud;
        Parity parity;
        std::uint8_t data_bits;
        StopBits stop;
        bool xon;
        bool cts;
    };
    // The last letter of the text is the flow control: x stands for XON/XOFF, p for the CTS/RTS
    // handshake, and no letter for none.
    const Case cases[] = {
        {"19200,e,7,2,x", 19200, Parity::kEven, 7, StopBits::kTwo, true, false},
        {"2400,o,8,1.5,p", 2400, Parity::kOdd, 8, StopBits::kOneAndHalf, false, true},
        {"115200,n,8,1", 115200, Parity::kNone, 8, StopBits::kOne, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        PortConfig set;
        set.line.baud = k.baud;
        set.line.parity = k.parity;
        set.line.data_bits = k.data_bits;
        set.line.stop_bits = k.stop;
        // The text has a single x for both directions, so they are set together; a configuration
        // with only one of them could not be told apart in it.
        set.line.out_xon = set.line.in_xon = k.xon;
        set.line.out_cts_flow = k.cts;
        // The p stands for both halves of the handshake, so RTS must be set as well for the
        // configuration read back to equal this one.
        if (k.cts) set.line.rts_control = RtsControl::kHandshake;
        ASSERT_TRUE(SerialPort::set_default_config("COM3", set, &error));
        // The stored text is checked before it is parsed back, so matching mistakes in writing and
        // reading cannot hide each other.
        EXPECT_EQ(Registry::machine().read_string("PortDefaults", "COM3").value_or(""), k.text);
        ASSERT_TRUE(SerialPort::get_default_config("com3:", &c, &error));
        EXPECT_EQ(c, set);
    }
    // A port without its device has no default configuration.
    ASSERT_TRUE(Registry::machine().write_string(kPortsKey, "COM9", (site.path() / "dev/none").string()));
    // The name COM9 is registered, but its path does not exist. Both reading and setting must look
    // at the device and not just at the name.
    EXPECT_FALSE(SerialPort::get_default_config("COM9", &c, &error));
    EXPECT_EQ(error, kErrorFileNotFound);
    EXPECT_FALSE(SerialPort::set_default_config("COM9", PortConfig{}, &error));
    EXPECT_EQ(error, kErrorFileNotFound);
}

}  // namespace
}  // namespace pos::platform
