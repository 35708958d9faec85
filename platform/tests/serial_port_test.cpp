#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/serial_error.h"
#include "platform/serial_names.h"
#include "platform/serial_port.h"
#include "platform/serial_simulated.h"
#include "platform/serial_termios.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

using testsupport::PtyPair;

// A port on the slave side of a fresh pair, with the given kept lines, at 9600 8N1.
struct PtyPort {
    PtyPair pty;
    std::shared_ptr<SimulatedLines> lines = std::make_shared<SimulatedLines>();
    SerialPort port;

    PtyPort() {
        EXPECT_TRUE(pty.ok()) << pty.error();
        int err = 0;
        auto dev = open_simulated_device(pty.slave_path(), lines, &err);
        EXPECT_NE(dev, nullptr) << err;
        EXPECT_TRUE(port.adopt(std::move(dev)));
        LineSettings s;  // 9600 8N1, no flow control
        EXPECT_TRUE(port.set_line_settings(s));
    }

    std::string read(std::size_t n, std::int64_t* elapsed_ms = nullptr) {
        std::string buf(n, '\0');
        std::size_t got = 0;
        std::int64_t start = monotonic_ms();
        EXPECT_TRUE(port.read(buf.data(), n, &got)) << port.last_error();
        if (elapsed_ms) *elapsed_ms = monotonic_ms() - start;
        buf.resize(got);
        return buf;
    }

    void set_timeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant) {
        Timeouts t;
        t.read_interval = interval;
        t.read_total_multiplier = multiplier;
        t.read_total_constant = constant;
        ASSERT_TRUE(port.set_timeouts(t));
    }
};

// A time-out of the port's ends on its own; this bound only tells a wait that never ends.
constexpr std::int64_t kNeverEndsMs = 60000;

// Polls until the port's input queue holds n bytes (or a generous deadline passes).
bool wait_pending(SerialPort& port, std::uint32_t n) {
    std::int64_t deadline = monotonic_ms() + PtyPair::kEventLimitMs;
    std::uint32_t have = 0;
    while (monotonic_ms() < deadline) {
        if (port.bytes_pending(&have) && have >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(SerialPort, BytesPassBothWaysAt9600EightNoneOne) {
    PtyPort p;
    termios t{};
    ASSERT_EQ(tcgetattr(p.pty.master_fd(), &t), 0);  // the master sees the slave's settings
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);  // raw: no echo, no line editing
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);

    // Every byte value, CR and LF and NUL among them, goes through untouched.
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::size_t put = 0;
    ASSERT_TRUE(p.port.write(all.data(), all.size(), &put));
    EXPECT_EQ(put, all.size());
    EXPECT_EQ(p.pty.read(all.size()), all);

    ASSERT_TRUE(p.pty.write(all));
    EXPECT_EQ(p.read(all.size()), all);  // no time-outs: waits for all of them
}

struct FramingCase {
    std::uint32_t baud;
    std::uint8_t bits;
    Parity parity;
    StopBits stop;
    bool cts_flow;
    speed_t speed;
    tcflag_t cflag;  // CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CRTSCTS as the line must show them
};

const FramingCase kFramingCases[] = {
    {9600, 8, Parity::kNone, StopBits::kOne, false, B9600, CS8},
    {1200, 7, Parity::kEven, StopBits::kOne, false, B1200, CS7 | PARENB},
    {2400, 7, Parity::kOdd, StopBits::kTwo, false, B2400, CS7 | PARENB | PARODD | CSTOPB},
    {19200, 8, Parity::kMark, StopBits::kOne, false, B19200, CS8 | PARENB | PARODD | CMSPAR},
    {38400, 7, Parity::kSpace, StopBits::kOne, true, B38400, CS7 | PARENB | CMSPAR | CRTSCTS},
    {115200, 5, Parity::kNone, StopBits::kOne, false, B115200, CS5},
    {300, 6, Parity::kEven, StopBits::kTwo, false, B300, CS6 | PARENB | CSTOPB},
};

LineSettings settings_of(const FramingCase& c) {
    LineSettings s;
    s.baud = c.baud;
    s.data_bits = c.bits;
    s.parity = c.parity;
    s.stop_bits = c.stop;
    s.out_cts_flow = c.cts_flow;
    s.rts_control = c.cts_flow ? RtsControl::kHandshake : RtsControl::kEnable;
    return s;
}

TEST(SerialPort, FramingMapsToTermiosFlagsAndBack) {
    for (const auto& c : kFramingCases) {
        SCOPED_TRACE(c.baud);
        LineSettings s = settings_of(c);
        EXPECT_EQ(termios_framing_flags(s), c.cflag);
        LineSettings back;
        framing_from_termios(c.cflag | CREAD | CLOCAL, &back);
        EXPECT_EQ(back.data_bits, c.bits);
        EXPECT_EQ(back.parity, c.parity);
        EXPECT_EQ(back.stop_bits, c.stop);
        EXPECT_EQ(back.out_cts_flow, c.cts_flow);
    }
}

TEST(SerialPort, LineSettingsReachTheDeviceAndReadBackAfterReopen) {
    // A pseudo-terminal forces eight bits without parity; speed and the other bits stay.
    constexpr tcflag_t kKept = PARODD | CMSPAR | CSTOPB | CRTSCTS;
    for (const auto& c : kFramingCases) {
        SCOPED_TRACE(c.baud);
        PtyPort p;
        LineSettings s = settings_of(c);
        ASSERT_TRUE(p.port.set_line_settings(s));
        LineSettings now;
        ASSERT_TRUE(p.port.get_line_settings(&now));
        EXPECT_EQ(now, s);
        termios t{};
        ASSERT_EQ(tcgetattr(p.pty.master_fd(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & kKept, c.cflag & kKept);

        // A new open reads the line back from the device.
        p.port.close();
        int err = 0;
        ASSERT_TRUE(p.port.adopt(open_simulated_device(p.pty.slave_path(), p.lines, &err))) << err;
        LineSettings back;
        ASSERT_TRUE(p.port.get_line_settings(&back));
        EXPECT_EQ(back.baud, c.baud);
        EXPECT_EQ(back.stop_bits, c.stop);
        EXPECT_EQ(back.out_cts_flow, c.cts_flow);
    }
}

TEST(SerialPort, SpeedOutsideTheStandardListSurvivesAReopen) {
    PtyPort p;
    LineSettings s;
    s.baud = 14400;  // a modem speed termios has no constant for
    ASSERT_TRUE(p.port.set_line_settings(s));
    p.port.close();
    int err = 0;
    ASSERT_TRUE(p.port.adopt(open_simulated_device(p.pty.slave_path(), p.lines, &err)));
    LineSettings back;
    ASSERT_TRUE(p.port.get_line_settings(&back));
    EXPECT_EQ(back.baud, 14400u);
}

TEST(SerialPort, BadLineSettingsAreRefusedAndLeaveThePortAsItWas) {
    PtyPort p;
    for (std::uint8_t bits : {4, 9}) {
        LineSettings s;
        s.data_bits = bits;
        EXPECT_FALSE(p.port.set_line_settings(s));
        EXPECT_EQ(p.port.last_error(), kErrorInvalidParameter);
    }
    LineSettings zero;
    zero.baud = 0;
    EXPECT_FALSE(p.port.set_line_settings(zero));
    LineSettings now;
    ASSERT_TRUE(p.port.get_line_settings(&now));
    EXPECT_EQ(now, LineSettings{});
}

TEST(SerialPort, IntervalTimeoutReturnsWhatCameAfterTheLineWentQuiet) {
    PtyPort p;
    p.set_timeouts(100, 0, 0);
    ASSERT_TRUE(p.pty.write("ABC"));
    std::int64_t ms = 0;
    EXPECT_EQ(p.read(64, &ms), "ABC");
    EXPECT_GE(ms, 80);
    EXPECT_LT(ms, kNeverEndsMs);
}

TEST(SerialPort, IntervalRestartsWithEveryByteAndWaitsForTheFirst) {
    PtyPort p;
    constexpr std::int64_t kIntervalMs = 4000;
    p.set_timeouts(kIntervalMs, 0, 0);
    // The read starts before anything is sent: the interval must not run before the first byte.
    // B follows A by a quarter of the interval, room enough for a loaded machine to stay inside
    // it; a read that did not start the interval again at B ends at most three quarters after B.
    std::atomic<std::int64_t> read_started{0}, b_sent{0};
    std::thread device([&] {
        while (read_started == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::int64_t a_at = read_started + kIntervalMs + kIntervalMs / 8;
        const std::int64_t wait_ms = std::max<std::int64_t>(0, a_at - monotonic_ms());
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        p.pty.write("A");
        std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs / 4));
        b_sent = monotonic_ms();
        p.pty.write("B");
    });
    read_started = monotonic_ms();
    std::string got = p.read(64);
    const std::int64_t ended = monotonic_ms();
    device.join();
    EXPECT_EQ(got, "AB");
    EXPECT_GE(ended - b_sent, kIntervalMs * 8 / 10);
}

TEST(SerialPort, TotalTimeoutBoundsTheWholeRead) {
    PtyPort p;
    p.set_timeouts(0, 10, 200);  // 5 bytes asked: 250 ms
    ASSERT_TRUE(p.pty.write("xy"));
    std::int64_t ms = 0;
    EXPECT_EQ(p.read(5, &ms), "xy");
    EXPECT_GE(ms, 200);
    EXPECT_LT(ms, kNeverEndsMs);

    EXPECT_EQ(p.read(5, &ms), "");  // nothing at all: still success, with no bytes
    EXPECT_GE(ms, 200);
    EXPECT_LT(ms, kNeverEndsMs);
}

TEST(SerialPort, NoWaitReadReturnsAtOnceWithWhatIsThere) {
    PtyPort p;
    p.set_timeouts(kMaxDword, 0, 0);
    std::int64_t ms = 0;
    EXPECT_EQ(p.read(16, &ms), "");  // nothing there and no time-out: it would wait for ever
    EXPECT_LT(ms, kNeverEndsMs);
    ASSERT_TRUE(p.pty.write("hello"));
    ASSERT_TRUE(wait_pending(p.port, 5));
    EXPECT_EQ(p.read(16, &ms), "hello");
    EXPECT_LT(ms, kNeverEndsMs);
}

TEST(SerialPort, FirstByteReadWaitsForOneByteOnly) {
    PtyPort p;
    p.set_timeouts(kMaxDword, kMaxDword, 150);
    std::int64_t ms = 0;
    EXPECT_EQ(p.read(16, &ms), "");
    EXPECT_GE(ms, 120);
    EXPECT_LT(ms, kNeverEndsMs);

    // Two minutes for all 16 bytes: a read that waited for the other 15 would sit that out.
    p.set_timeouts(kMaxDword, kMaxDword, 120000);
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        p.pty.write("Q");
    });
    std::string got = p.read(16, &ms);
    device.join();
    EXPECT_EQ(got, "Q");
    EXPECT_LT(ms, kNeverEndsMs);  // it did not sit out the two minutes for the other 15 bytes
}

TEST(SerialPort, KeptLinesReadBackAsTheTestSetsThem) {
    PtyPort p;
    const std::uint32_t cases[] = {0, kMsCts, kMsDsr, kMsRing, kMsRlsd, kMsCts | kMsDsr | kMsRing | kMsRlsd};
    for (std::uint32_t bits : cases) {
        p.lines->set_inputs(bits);
        std::uint32_t got = 0xFFFF;
        ASSERT_TRUE(p.port.modem_status(&got));
        EXPECT_EQ(got, bits);
    }
    p.lines->set_inputs(0);
    p.lines->set_input(kMsRlsd, true);
    p.lines->set_input(kMsCts, true);
    p.lines->set_input(kMsRlsd, false);
    std::uint32_t got = 0;
    ASSERT_TRUE(p.port.modem_status(&got));
    EXPECT_EQ(got, kMsCts);
}

TEST(SerialPort, DtrAndRtsShowAsThePortSetsThem) {
    PtyPort p;
    EXPECT_TRUE(p.lines->dtr());  // raised by the settings (DTR and RTS enabled)
    EXPECT_TRUE(p.lines->rts());
    ASSERT_TRUE(p.port.set_dtr(false));
    EXPECT_FALSE(p.lines->dtr());
    EXPECT_TRUE(p.lines->rts());
    ASSERT_TRUE(p.port.set_rts(false));
    EXPECT_FALSE(p.lines->rts());
    ASSERT_TRUE(p.port.line_function(LineFunction::kSetDtr));
    EXPECT_TRUE(p.lines->dtr());
    ASSERT_TRUE(p.port.set_break(true));
    EXPECT_TRUE(p.lines->break_on());
    ASSERT_TRUE(p.port.set_break(false));
    EXPECT_FALSE(p.lines->break_on());

    LineSettings s;
    s.dtr_control = DtrControl::kDisable;
    ASSERT_TRUE(p.port.set_line_settings(s));
    EXPECT_FALSE(p.lines->dtr());

    p.port.close();  // closing drops both
    EXPECT_FALSE(p.lines->dtr());
    EXPECT_FALSE(p.lines->rts());
}

TEST(SerialPort, SimulatedDeviceMayAnswerLineChanges) {
    PtyPort p;
    // A channel selector that raises carrier detect when RTS drops.
    auto* lines = p.lines.get();
    lines->set_inputs(kMsCts);
    lines->on_output_change([lines] { lines->set_input(kMsRlsd, !lines->rts()); });
    ASSERT_TRUE(p.port.set_rts(false));
    std::uint32_t bits = 0;
    ASSERT_TRUE(p.port.modem_status(&bits));
    EXPECT_EQ(bits, kMsCts | kMsRlsd);
    ASSERT_TRUE(p.port.set_rts(true));
    ASSERT_TRUE(p.port.modem_status(&bits));
    EXPECT_EQ(bits, kMsCts);
    lines->on_output_change(nullptr);
}

TEST(SerialPort, SoftwareCarrierFollowsTheModemTexts) {
    PtyPort p;
    p.lines->set_software_carrier(true);
    p.set_timeouts(kMaxDword, 0, 0);
    auto carrier = [&] {
        std::uint32_t bits = 0;
        EXPECT_TRUE(p.port.modem_status(&bits));
        return (bits & kMsRlsd) != 0;
    };
    auto feed = [&](const std::string& s) {
        ASSERT_TRUE(p.pty.write(s));
        ASSERT_TRUE(wait_pending(p.port, static_cast<std::uint32_t>(s.size())));
        EXPECT_EQ(p.read(64), s);
    };
    EXPECT_FALSE(carrier());
    feed("ATDT5551234\r\r\nCONNECT 2400\r\n");
    EXPECT_TRUE(carrier());
    feed("host data\r\n");
    EXPECT_TRUE(carrier());
    feed("\r\nNO CARRIER\r\n");
    EXPECT_FALSE(carrier());
    feed("\r\nCONN");  // a text cut between two reads still counts
    EXPECT_FALSE(carrier());
    feed("ECT\r\n");
    EXPECT_TRUE(carrier());
    ASSERT_TRUE(p.port.set_dtr(false));  // the modem hangs up on a DTR drop
    EXPECT_FALSE(carrier());
    ASSERT_TRUE(p.port.set_dtr(true));
    feed("OK\r\n");  // the CONNECT read before must not raise it again
    EXPECT_FALSE(carrier());
    feed("no carrier\r\nconnect\r\n");  // the last text decides; any case
    EXPECT_TRUE(carrier());
}

TEST(SerialPort, WriteHeldByCtsTimesOutThenGoesWhenCtsRises) {
    PtyPort p;
    LineSettings s;
    s.out_cts_flow = true;
    s.rts_control = RtsControl::kHandshake;
    ASSERT_TRUE(p.port.set_line_settings(s));
    Timeouts t;
    t.write_total_constant = 150;
    ASSERT_TRUE(p.port.set_timeouts(t));
    p.lines->set_input(kMsCts, false);
    std::size_t put = 99;
    std::int64_t start = monotonic_ms();
    EXPECT_TRUE(p.port.write("PRINT", 5, &put));  // a time-out is not a failure
    std::int64_t ms = monotonic_ms() - start;
    EXPECT_EQ(put, 0u);
    EXPECT_GE(ms, 120);
    EXPECT_LT(ms, kNeverEndsMs);
    EXPECT_EQ(p.pty.drain(), "");

    p.lines->set_input(kMsCts, true);
    ASSERT_TRUE(p.port.write("PRINT", 5, &put));
    EXPECT_EQ(put, 5u);
    EXPECT_EQ(p.pty.read(5), "PRINT");
}

TEST(SerialPort, PurgeThrowsAwayWaitingInput) {
    PtyPort p;
    ASSERT_TRUE(p.pty.write("junk"));
    ASSERT_TRUE(wait_pending(p.port, 4));
    std::uint32_t errors = 1;
    QueueStatus q;
    ASSERT_TRUE(p.port.clear_errors(&errors, &q));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(q.in_queue, 4u);
    ASSERT_TRUE(p.port.purge(kPurgeRxClear | kPurgeTxClear));
    std::uint32_t pending = 9;
    ASSERT_TRUE(p.port.bytes_pending(&pending));
    EXPECT_EQ(pending, 0u);
    p.set_timeouts(kMaxDword, 0, 0);
    EXPECT_EQ(p.read(8), "");
    EXPECT_FALSE(p.port.purge(0x10));
    EXPECT_EQ(p.port.last_error(), kErrorInvalidParameter);
}

TEST(SerialPort, CancelEndsAWaitingReadFromAnotherThread) {
    PtyPort p;  // no time-outs: the read would wait for ever
    std::atomic<bool> done{false};
    bool result = true;
    std::uint32_t code = 0;
    std::thread reader([&] {
        char buf[8];
        std::size_t got = 0;
        result = p.port.read(buf, sizeof buf, &got);
        code = p.port.last_error();
        done = true;
    });
    // A cancel that comes before the read starts waiting does not count, so keep cancelling.
    std::int64_t deadline = monotonic_ms() + PtyPair::kEventLimitMs;
    while (!done && monotonic_ms() < deadline) {
        p.port.cancel_io();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!done) p.pty.write(std::string(8, 'x'));  // let the thread end before failing
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(code, kErrorOperationAborted);

    // A later transfer is not affected.
    ASSERT_TRUE(p.pty.write("ok"));
    EXPECT_EQ(p.read(2), "ok");
}

TEST(SerialPort, DeviceThatGoesAwayFailsTheTransfer) {
    PtyPort p;
    p.pty.close_master();
    char buf[4];
    std::size_t got = 0;
    EXPECT_FALSE(p.port.read(buf, sizeof buf, &got));
    EXPECT_EQ(p.port.last_error(), kErrorGenFailure);
    std::size_t put = 0;
    EXPECT_FALSE(p.port.write("x", 1, &put));
}

TEST(SerialPort, PortIsForOneOpenerAtATimeAndReleaseKeepsItOpen) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    int err = 0;
    auto first = open_serial_device(pty.slave_path(), &err);
    ASSERT_NE(first, nullptr) << err;
    EXPECT_EQ(open_serial_device(pty.slave_path(), &err), nullptr);
    EXPECT_EQ(win32_error_from_errno(err, ErrnoContext::kOpen), kErrorAccessDenied);

    // The device handed from one port to another stays open, with its time-outs.
    SerialPort a, b;
    ASSERT_TRUE(a.adopt(std::move(first)));
    Timeouts t;
    t.read_interval = kMaxDword;
    ASSERT_TRUE(a.set_timeouts(t));
    ASSERT_TRUE(b.adopt(a.release()));
    EXPECT_FALSE(a.is_open());
    Timeouts back;
    ASSERT_TRUE(b.get_timeouts(&back));
    EXPECT_EQ(back, t);
    ASSERT_TRUE(pty.write("z"));
    std::int64_t deadline = monotonic_ms() + PtyPair::kEventLimitMs;
    std::string got;
    while (got.empty() && monotonic_ms() < deadline) {
        char c;
        std::size_t n = 0;
        ASSERT_TRUE(b.read(&c, 1, &n));
        if (n) got.push_back(c);
    }
    EXPECT_EQ(got, "z");

    b.close();
    auto again = open_serial_device(pty.slave_path(), &err);
    EXPECT_NE(again, nullptr) << err;

    SerialPort closed;
    std::size_t n = 0;
    EXPECT_FALSE(closed.read(&n, 1, &n));
    EXPECT_EQ(closed.last_error(), kErrorInvalidHandle);
}

TEST(SerialPort, PortNamesMapThroughTheRegistry) {
    testsupport::TempSiteRoot site;
    ASSERT_TRUE(Registry::machine().write_string(kPortsKey, "COM3", "/dev/pts/77"));
    ASSERT_TRUE(Registry::machine().write_string(kPortsKey, "LPT2", "dev/printer2"));
    struct Case {
        const char* name;
        const char* device;  // "" = no port
    };
    const std::string printer = (site.path() / "dev/printer2").string();
    const Case cases[] = {
        {"\\\\.\\COM3", "/dev/pts/77"}, {"com3", "/dev/pts/77"},  {"COM3:", "/dev/pts/77"},
        {"COM1", "/dev/ttyS0"},         {"\\\\.\\COM12", "/dev/ttyS11"}, {"LPT1", "/dev/lp0"},
        {"LPT2", printer.c_str()},      {"COM0", ""},             {"AUX", ""},
        {"", ""},                       {"COMX", ""},             {"COM256", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dev = serial_device_path(c.name);
        if (*c.device) {
            ASSERT_TRUE(dev.has_value());
            EXPECT_EQ(*dev, c.device);
        } else {
            EXPECT_FALSE(dev.has_value());
        }
    }
}

TEST(SerialPort, OpenByNameUsesTheMappedPseudoTerminal) {
    testsupport::TempSiteRoot site;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(Registry::machine().write_string(kPortsKey, "COM7", pty.slave_path()));
    auto lines = std::make_shared<SimulatedLines>();
    lines->set_inputs(kMsDsr | kMsRing);
    attach_simulated_lines(pty.slave_path(), lines);

    SerialPort port;
    ASSERT_TRUE(port.open("\\\\.\\COM7")) << port.last_error();
    std::uint32_t bits = 0;
    ASSERT_TRUE(port.modem_status(&bits));
    EXPECT_EQ(bits, kMsDsr | kMsRing);
    std::size_t put = 0;
    ASSERT_TRUE(port.write("hi", 2, &put));
    EXPECT_EQ(pty.read(2), "hi");
    port.close();
    detach_simulated_lines(pty.slave_path());

    // Unattached, a pseudo-terminal gets ready lines of its own and the software carrier.
    ASSERT_TRUE(port.open("COM7"));
    ASSERT_TRUE(port.modem_status(&bits));
    EXPECT_EQ(bits, kMsCts | kMsDsr);

    SerialPort missing;
    ASSERT_TRUE(Registry::machine().write_string(kPortsKey, "COM9", (site.path() / "no-such-tty").string()));
    EXPECT_FALSE(missing.open("COM9"));
    EXPECT_EQ(missing.last_error(), kErrorFileNotFound);
    EXPECT_FALSE(missing.open("NOTAPORT"));
    EXPECT_EQ(missing.last_error(), kErrorFileNotFound);
    EXPECT_FALSE(missing.is_open());
    EXPECT_TRUE(serial_port_present("COM7"));
    EXPECT_FALSE(serial_port_present("COM9"));
}

}  // namespace
}  // namespace pos::platform
