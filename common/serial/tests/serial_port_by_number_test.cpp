// The serial port by number over pseudo-terminals that the registry key "Ports" names.
#include "common/serial/serial_port_by_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/serial_error.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::serial {
namespace {

using platform::DtrControl;
using platform::LineSettings;
using platform::Parity;
using platform::RtsControl;
using platform::StopBits;

// Maps COM3 to the slave side of a fresh pseudo-terminal before each test, so a test opens port 3
// and plays the device at the other end through pty. A fatal failure in SetUp makes the framework
// skip the test body, so no test runs against a pair that did not open.
class SerialByNumberTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok()) << pty.error();
        ASSERT_TRUE(platform::Registry::machine().write_string("Ports", "COM3", pty.slave_path()));
    }
    // Declared before pty, so it is constructed first and destroyed last: the site outlives the
    // terminal pair whose path is registered under it.
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
};

TEST_F(SerialByNumberTest, OpensTheNumberedPortWithTheGivenLine) {
    CSerialPort port;
    // The last argument asks for a port that is not overlapped; the overlapped test below passes
    // true. Open answers 1 for success and 0 for failure.
    ASSERT_EQ(port.Open(3, 9600, kParityNone, 8, kStopOne, kFlowNone, false), 1);
    EXPECT_TRUE(port.IsPortOpen());
    LineSettings s;
    ASSERT_TRUE(port.GetLineSettings(&s));
    EXPECT_EQ(s.baud, 9600u);
    EXPECT_EQ(s.parity, Parity::kNone);
    EXPECT_EQ(s.data_bits, 8);
    EXPECT_EQ(s.stop_bits, StopBits::kOne);
    EXPECT_FALSE(s.out_cts_flow);
    EXPECT_FALSE(s.out_dsr_flow);
    EXPECT_FALSE(s.out_xon);
    EXPECT_EQ(port.Write("AB", 2), 2u);
    EXPECT_EQ(pty.read(2), "AB");
}

// The number does have a registry entry, but its path leads to no device, so the failure comes
// from opening the device and not from a missing entry.
TEST_F(SerialByNumberTest, APortThatDoesNotExistIsNotOpened) {
    ASSERT_TRUE(
        platform::Registry::machine().write_string("Ports", "COM9", (site.path() / "no-such-tty").string()));
    CSerialPort port;
    EXPECT_EQ(port.Open(9, 9600, kParityNone, 8, kStopOne, kFlowNone), 0);
    EXPECT_FALSE(port.IsPortOpen());
    // Called without a place for the result, the query still tells whether the port exists: false
    // for 9, true for 3, although no port object has either of them open.
    EXPECT_FALSE(CSerialPort::GetDefaultPortConfig(9));
    EXPECT_TRUE(CSerialPort::GetDefaultPortConfig(3));
}

// The inner block destroys the first port before the second one writes. If ReleaseHandle left the
// first port owning the device, its destructor would close it and the write after the block would
// fail.
TEST_F(SerialByNumberTest, AReleasedDeviceStaysOpenForItsNewOwner) {
    CSerialPort next;
    {
        CSerialPort first;
        ASSERT_EQ(first.Open(3, 9600, kParityNone, 8, kStopOne, kFlowNone), 1);
        auto device = first.ReleaseHandle();
        EXPECT_FALSE(first.IsPortOpen());
        ASSERT_TRUE(next.AdoptHandle(std::move(device)));
    }
    EXPECT_EQ(next.Write("x", 1), 1u);
    EXPECT_EQ(pty.read(1), "x");
}

// Runs the same calls on unopened ports in both modes: a default-constructed port reports through
// return values and last_error(), one built with kThrow raises CSerialException carrying the same
// error code.
TEST_F(SerialByNumberTest, TheFileServerTakesFailuresAsResultsTheTerminalAsExceptions) {
    CSerialPort results;
    EXPECT_EQ(results.Write("x", 1), 0u);
    EXPECT_EQ(results.last_error(), platform::kErrorInvalidHandle);
    LineSettings s;
    EXPECT_FALSE(results.GetLineSettings(&s));
    EXPECT_FALSE(results.SetDTR());

    CSerialPort throwing(FailureMode::kThrow);
    try {
        throwing.Write("x", 1);
        FAIL() << "no exception";
    } catch (const CSerialException& e) {
        EXPECT_EQ(e.m_dwError, platform::kErrorInvalidHandle);
        // Room for 10 characters and the terminator, so the full text "The handle is invalid."
        // must be cut to "The handle".
        char text[11];
        // Starts at a value other than 0, so the check below proves that GetErrorMessage writes
        // the help context.
        unsigned help = 7;
        EXPECT_TRUE(e.GetErrorMessage(text, sizeof text, &help));
        EXPECT_STREQ(text, "The handle");
        EXPECT_EQ(help, 0u);
        EXPECT_EQ(e.GetErrorMessage(), "The handle is invalid.");
    }
    EXPECT_THROW(throwing.SetNoWaitReads(), CSerialException);
    // The order display raises DTR and RTS before each read of its bump bar.
    EXPECT_THROW(throwing.SetDTR(), CSerialException);
    EXPECT_THROW(throwing.SetRTS(), CSerialException);
    // Opening still answers by its result.
    EXPECT_EQ(throwing.Open(8, 9600, kParityNone, 8, kStopOne, kFlowNone), 0);
}

// In the five values the first three belong to reads and the last two to writes. Each helper must
// change only its own group, except SetNoWaitTimeouts, which sets both.
TEST_F(SerialByNumberTest, TimeoutHelpersKeepTheOtherDirection) {
    CSerialPort port;
    ASSERT_EQ(port.Open(3, 9600, kParityNone, 8, kStopOne, kFlowNone), 1);
    platform::Timeouts t{10, 20, 30, 40, 50};
    ASSERT_TRUE(port.SetTimeouts(t));
    ASSERT_TRUE(port.ClearWriteTimeouts());
    ASSERT_TRUE(port.GetTimeouts(&t));
    EXPECT_EQ(t, (platform::Timeouts{10, 20, 30, 0, 0}));
    // The write pair was just cleared; without setting 40 and 50 again, the next check could not
    // tell kept write timeouts from cleared ones.
    ASSERT_TRUE(port.SetTimeouts({10, 20, 30, 40, 50}));
    ASSERT_TRUE(port.SetNoWaitReads());
    ASSERT_TRUE(port.GetTimeouts(&t));
    // A maximum interval with both read totals at 0 is the Win32 setting under which a read
    // returns at once with whatever has already arrived.
    EXPECT_EQ(t, (platform::Timeouts{platform::kMaxDword, 0, 0, 40, 50}));
    ASSERT_TRUE(port.SetNoWaitTimeouts());
    ASSERT_TRUE(port.GetTimeouts(&t));
    EXPECT_EQ(t, (platform::Timeouts{platform::kMaxDword, 0, 0, 0, 0}));
}

// Open's arguments against the tables of the port: what each row sets and what it leaves.
struct ArgumentCase {
    const char* name;
    // Plain ints rather than enums, so a row can also pass values outside the tables, such as
    // parity 7 and stop bits 5.
    int parity, stop_bits, flow;
    Parity want_parity;
    StopBits want_stop;
    // The single xon value is checked against both directions, out_xon and in_xon.
    bool cts, dsr, xon;
    DtrControl dtr;
    RtsControl rts;
};

// A port whose completions say what ended, as a port class of a program does.
class CompletionPort : public CSerialPort {
  public:
    // Records the completion before passing it on, so the look at block->context does not depend
    // on what the base class does with the block.
    void OnIoComplete(std::uint32_t error, std::uint32_t bytes, platform::SerialTransfer* block) override {
        ended.push_back({error, bytes, block->context == this});
        CSerialPort::OnIoComplete(error, bytes, block);
    }
    struct Ended {
        std::uint32_t error;
        std::uint32_t bytes;
        bool own_block;
        bool operator==(const Ended&) const = default;
    };
    std::vector<Ended> ended;
};

// Opened overlapped by number: the overlapped read goes on until its bytes come; the transfers
// with completion reach OnIoComplete with their own block when the port waits alertably; the
// event wait and the port's configuration go through to the port.
TEST_F(SerialByNumberTest, OverlappedCompletionAndEventCallsReachThePort) {
    CompletionPort port;
    ASSERT_EQ(port.Open(3, 9600, kParityNone, 8, kStopOne, kFlowNone, true), 1);
    // Zeroed and one longer than the 3 bytes read, so the text is terminated for the string
    // comparison.
    char buf[4] = {};
    platform::SerialTransfer block;
    // Nothing has been sent yet, so the read stays pending and returns false. The block and the
    // buffer must stay alive until the transfer ends.
    EXPECT_FALSE(port.ReadOverlapped(buf, 3, &block));
    std::uint32_t bytes = 0;
    // With false the call only polls and reports the transfer as incomplete; with true, below, it
    // waits for the end.
    EXPECT_EQ(port.GetTransferResult(&block, &bytes, false), platform::kErrorIoIncomplete);
    ASSERT_TRUE(pty.write("abc"));
    EXPECT_EQ(port.GetTransferResult(&block, &bytes, true), platform::kErrorSuccess);
    EXPECT_EQ(bytes, 3u);
    EXPECT_STREQ(buf, "abc");

    char in[3] = {};
    ASSERT_TRUE(port.WriteWithCompletion("out", 3));
    EXPECT_EQ(pty.read(3), "out");
    EXPECT_EQ(port.WaitAlertably(60000), 1);
    ASSERT_TRUE(port.ReadWithCompletion(in, 2));
    ASSERT_TRUE(pty.write("in"));
    EXPECT_EQ(port.WaitAlertably(60000), 1);
    // Completions are kept in the order they ended: 3 bytes for "out", then 2 for "in", both
    // without error and with a block whose context is this port.
    EXPECT_EQ(port.ended, (std::vector<CompletionPort::Ended>{{0, 3, true}, {0, 2, true}}));
    EXPECT_STREQ(in, "in");

    ASSERT_TRUE(port.SetEventMask(platform::kEvRxChar));
    platform::SerialTransfer wait;
    // The earlier reads took all of "abc" and "in", so no input is left and the wait stays pending
    // until "e" arrives.
    EXPECT_EQ(port.WaitForEvent(&wait), platform::kErrorIoPending);
    ASSERT_TRUE(pty.write("e"));
    ASSERT_TRUE(wait.wait_done(60000));
    EXPECT_EQ(wait.events(), platform::kEvRxChar);

    platform::PortConfig config;
    ASSERT_TRUE(port.GetPortConfig(&config));
    EXPECT_EQ(config.line.baud, 9600u);
    platform::PortProperties properties;
    EXPECT_TRUE(port.GetPortProperties(&properties));
    platform::PortConfig stored;
    // Differs from the 9600 of the open port, so reading back 4800 shows that the value came from
    // the stored default and not from the live line.
    stored.line.baud = 4800;
    ASSERT_TRUE(CSerialPort::SetDefaultPortConfig(3, stored));
    platform::PortConfig read_back;
    ASSERT_TRUE(CSerialPort::GetDefaultPortConfig(3, &read_back));
    EXPECT_EQ(read_back.line.baud, 4800u);
}

TEST(OpenArguments, FollowTheParityStopBitAndFlowTables) {
    // The line as the port had it: odd parity, two stop bits, DTR and RTS on.
    LineSettings before;
    before.parity = Parity::kOdd;
    before.stop_bits = StopBits::kTwo;
    // Both flags start out on because every row expects them off afterwards; starting from false
    // would prove nothing.
    before.dsr_sensitivity = true;
    before.abort_on_error = true;
    // Each row gives the name, the parity, stop bit and flow arguments, then the expected
    // settings. For example 2, 0, 2 means no parity, one stop bit, and CTS output flow with DTR
    // handshake. The row with 7 and 5 expects the odd parity and two stop bits already in before.
    const ArgumentCase cases[] = {
        {"even", 0, 0, 0, Parity::kEven, StopBits::kOne, false, false, false, DtrControl::kEnable,
         RtsControl::kEnable},
        {"mark", 1, 1, 0, Parity::kMark, StopBits::kOneAndHalf, false, false, false, DtrControl::kEnable,
         RtsControl::kEnable},
        {"none", 2, 2, 0, Parity::kNone, StopBits::kTwo, false, false, false, DtrControl::kEnable,
         RtsControl::kEnable},
        {"odd", 3, 0, 0, Parity::kOdd, StopBits::kOne, false, false, false, DtrControl::kEnable,
         RtsControl::kEnable},
        {"space", 4, 0, 0, Parity::kSpace, StopBits::kOne, false, false, false, DtrControl::kEnable,
         RtsControl::kEnable},
        {"parity 7 and stop 5 kept", 7, 5, 0, Parity::kOdd, StopBits::kTwo, false, false, false,
         DtrControl::kEnable, RtsControl::kEnable},
        {"cts/rts", 2, 0, 1, Parity::kNone, StopBits::kOne, true, false, false, DtrControl::kEnable,
         RtsControl::kHandshake},
        {"cts/dtr", 2, 0, 2, Parity::kNone, StopBits::kOne, true, false, false, DtrControl::kHandshake,
         RtsControl::kEnable},
        {"dsr/rts", 2, 0, 3, Parity::kNone, StopBits::kOne, false, true, false, DtrControl::kEnable,
         RtsControl::kHandshake},
        {"dsr/dtr", 2, 0, 4, Parity::kNone, StopBits::kOne, false, true, false, DtrControl::kHandshake,
         RtsControl::kEnable},
        {"xon/xoff", 2, 0, 5, Parity::kNone, StopBits::kOne, false, false, true, DtrControl::kEnable,
         RtsControl::kEnable},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so that settings left by one row cannot satisfy or spoil the
        // next.
        LineSettings s = before;
        apply_open_arguments(&s, 4800, c.parity, 7, c.stop_bits, c.flow);
        EXPECT_EQ(s.baud, 4800u) << c.name;
        EXPECT_EQ(s.data_bits, 7) << c.name;
        EXPECT_EQ(s.parity, c.want_parity) << c.name;
        EXPECT_EQ(s.stop_bits, c.want_stop) << c.name;
        EXPECT_EQ(s.out_cts_flow, c.cts) << c.name;
        EXPECT_EQ(s.out_dsr_flow, c.dsr) << c.name;
        EXPECT_EQ(s.out_xon, c.xon) << c.name;
        EXPECT_EQ(s.in_xon, c.xon) << c.name;
        EXPECT_EQ(s.dtr_control, c.dtr) << c.name;
        EXPECT_EQ(s.rts_control, c.rts) << c.name;
        EXPECT_FALSE(s.dsr_sensitivity) << c.name;
        EXPECT_FALSE(s.abort_on_error) << c.name;
        // The characters and limits are checked only for the row that turns XON/XOFF on; the other
        // rows say nothing about them.
        if (c.xon) {
            EXPECT_EQ(s.xon_char, 17) << c.name;
            EXPECT_EQ(s.xoff_char, 19) << c.name;
            EXPECT_EQ(s.xon_limit, 100) << c.name;
            EXPECT_EQ(s.xoff_limit, 100) << c.name;
        }
    }
}

// Flow 9 matches no row of the table. The line starts with the CTS/RTS settings that flow 1 would
// give, so a fallback to no flow control would show up as a change.
TEST(OpenArguments, AnUnknownFlowValueChangesNoFlowSetting) {
    LineSettings s;
    s.out_cts_flow = true;
    s.rts_control = RtsControl::kHandshake;
    apply_open_arguments(&s, 9600, kParityNone, 8, kStopOne, 9);
    EXPECT_TRUE(s.out_cts_flow);
    EXPECT_EQ(s.rts_control, RtsControl::kHandshake);
}

}  // namespace
}  // namespace pos::serial
