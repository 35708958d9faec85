// The serial port by name: the line its Open codes give, its two failure texts, the 1024-byte
// write, and a port whose modem lines a simulator keeps through the site's line socket.
#include "common/hostline/named_serial_port.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/serial_names.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::cr {
namespace {

using platform::DtrControl;
using platform::Parity;
using platform::RtsControl;
using platform::StopBits;

// Maps a port name to a device path in the machine registry, where Open finds it. The ASSERT ends
// only this helper on failure, not the test that called it.
void MapNamedPort(const std::string& port, const std::string& path) {
    ASSERT_TRUE(platform::Registry::machine().write_string(platform::kPortsKey, port, path));
}

TEST(NamedSerialPortOpen, SetsTheLineFromItsCodes) {
    testsupport::TempSiteRoot site;
    struct Row {
        int parity, stop, flow;
        Parity want_parity;
        StopBits want_stop;
        bool cts, dsr, xon;
        RtsControl rts;
        DtrControl dtr;
    };
    // Open's code tables: parity 0 none .. 4 space; stop 0 one, 1 one and a half, 2 two;
    // flow 1-4 wait for CTS or DSR with an RTS or DTR handshake, 5 XON/XOFF.
    const Row rows[] = {
        {0, 0, 0, Parity::kNone, StopBits::kOne, false, false, false, RtsControl::kEnable,
         DtrControl::kEnable},
        {1, 1, 1, Parity::kOdd, StopBits::kOneAndHalf, true, false, false, RtsControl::kHandshake,
         DtrControl::kEnable},
        {2, 2, 2, Parity::kEven, StopBits::kTwo, true, false, false, RtsControl::kEnable,
         DtrControl::kHandshake},
        {3, 0, 3, Parity::kMark, StopBits::kOne, false, true, false, RtsControl::kHandshake,
         DtrControl::kEnable},
        {4, 0, 4, Parity::kSpace, StopBits::kOne, false, true, false, RtsControl::kEnable,
         DtrControl::kHandshake},
        {2, 0, 5, Parity::kEven, StopBits::kOne, false, false, true, RtsControl::kEnable,
         DtrControl::kEnable},
    };
    // Row {1, 1, 1}, for example, must read back as odd parity, one and a half stop bits, CTS flow
    // with an RTS handshake, and DTR simply enabled.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "parity " << r.parity << " stop " << r.stop << " flow " << r.flow);
        // A device of its own: a line keeps what the last open set, as a serial driver does.
        testsupport::PtyPair pty;
        ASSERT_TRUE(pty.ok());
        MapNamedPort("COM6", pty.slave_path());
        CNamedSerialPort port;
        // Starts non-empty so that the check after Open proves a successful open clears the text.
        std::string error = "stale";
        ASSERT_EQ(port.Open("COM6", 2400, r.parity, 7, r.stop, r.flow, false, error), 1) << error;
        EXPECT_EQ(error, "");
        platform::LineSettings s;
        ASSERT_EQ(port.GetCommState(&s), 1);
        EXPECT_EQ(s.baud, 2400u);
        EXPECT_EQ(s.data_bits, 7);
        EXPECT_EQ(s.parity, r.want_parity);
        EXPECT_EQ(s.stop_bits, r.want_stop);
        EXPECT_EQ(s.out_cts_flow, r.cts);
        EXPECT_EQ(s.out_dsr_flow, r.dsr);
        EXPECT_EQ(s.out_xon, r.xon);
        EXPECT_EQ(s.in_xon, r.xon);
        EXPECT_EQ(s.rts_control, r.rts);
        EXPECT_EQ(s.dtr_control, r.dtr);
        EXPECT_FALSE(s.dsr_sensitivity);
        EXPECT_FALSE(s.abort_on_error);
        // The XON/XOFF characters and limits are checked only for flow 5; the table says nothing
        // about them for the other codes.
        if (r.xon) {
            EXPECT_EQ(s.xon_char, 17);
            EXPECT_EQ(s.xoff_char, 19);
            EXPECT_EQ(s.xon_limit, 100);
            EXPECT_EQ(s.xoff_limit, 100);
        }
        EXPECT_EQ(port.IsOverlapped(), 0);
    }
}

TEST(NamedSerialPortOpen, FailuresLeaveThePortClosedWithTheirText) {
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    MapNamedPort("COM6", pty.slave_path());
    // Nothing creates this path, so opening COM9 fails with the file-not-found code.
    MapNamedPort("COM9", (site.path() / "no-such-device").string());

    // Holds COM6 open, so the second object below meets a port in use. It opens with the
    // overlapped flag set, which lets the later check show that a failed reopen resets it.
    CNamedSerialPort holder;
    std::string error;
    ASSERT_EQ(holder.Open("COM6", 1200, 2, 7, 0, 1, true, error), 1) << error;
    EXPECT_EQ(holder.IsOverlapped(), 1);

    CNamedSerialPort port;
    EXPECT_EQ(port.Open("COM6", 1200, 2, 7, 0, 1, false, error), 0);
    EXPECT_EQ(error, "Port COM6 In Use");
    EXPECT_FALSE(port.IsOpen());

    // The holder reopens elsewhere and fails: it is closed first, so it ends up with no port and
    // COM6 is free again.
    EXPECT_EQ(holder.Open("COM9", 1200, 2, 7, 0, 1, true, error), 0);
    EXPECT_EQ(error, "Could Not Create COM9 Er: 2");  // the file-not-found code
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_EQ(holder.IsOverlapped(), 0);
    // The object refused earlier now opens the same port, so a failed Open leaves it usable and
    // the holder's failed move did release COM6.
    EXPECT_EQ(port.Open("COM6", 1200, 2, 7, 0, 1, false, error), 1) << error;

    // Every operation on a closed port does nothing and gives 0.
    std::uint8_t byte = 0;
    std::uint32_t bits = 0;
    // Default values serve as arguments here; what counts is that the set calls return 0 with no
    // port behind them.
    platform::LineSettings s;
    platform::Timeouts t;
    EXPECT_EQ(holder.Read(&byte, 1), 0u);
    EXPECT_EQ(holder.Write("x", 1), 0u);
    EXPECT_EQ(holder.GetCommState(&s), 0);
    EXPECT_EQ(holder.SetCommState(s), 0);
    EXPECT_EQ(holder.GetTimeouts(&t), 0);
    EXPECT_EQ(holder.SetTimeouts(t), 0);
    EXPECT_EQ(holder.GetModemStatus(&bits), 0);
    EXPECT_EQ(holder.ClearDtr(), 0);
    EXPECT_EQ(holder.SetDtr(), 0);
    EXPECT_EQ(holder.SetRts(), 0);
}

TEST(NamedSerialPortWrite, SendsAtMost1024BytesAWrite) {
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    MapNamedPort("COM6", pty.slave_path());
    CNamedSerialPort port;
    std::string error;
    ASSERT_EQ(port.Open("COM6", 9600, 0, 8, 0, 0, false, error), 1) << error;
    platform::Timeouts t;
    // A generous limit, so that the short count below comes from the 1024-byte cap and not from a
    // write that timed out.
    t.write_total_constant = 5000;
    ASSERT_EQ(port.SetTimeouts(t), 1);

    std::string data(2000, 'a');
    // The first 1024 bytes are 'a' and the other 976 are 'b', so a byte sent from beyond the cap
    // would show itself.
    for (std::size_t i = 1024; i < data.size(); ++i) data[i] = 'b';
    EXPECT_EQ(port.Write(data.data(), data.size()), 1024u);
    EXPECT_EQ(pty.read(1024), std::string(1024, 'a'));
    // The 976 'b' bytes were not sent later either: the caller must write the rest again, going by
    // the returned count.
    EXPECT_EQ(pty.drain(), "");

    // And reads what came, within the time-outs.
    t.read_total_constant = 2000;
    ASSERT_EQ(port.SetTimeouts(t), 1);
    ASSERT_TRUE(pty.write("OK"));
    char in[2] = {};
    std::size_t got = port.Read(in, 2);
    // A read may return with one byte before the second has arrived, so one more read fetches the
    // remainder.
    if (got == 1) got += port.Read(in + 1, 1);
    EXPECT_EQ(std::string(in, got), "OK");
}

// The site's modem simulator in another process: here a socket served by a thread, answering
// each two-byte request with its input lines, carrier detect while DTR is up.
class ModemLineSocket {
  public:
    // The socket is bound and listening before the thread starts, so a client can connect as soon
    // as the constructor returns, even if Serve has not reached accept. The outcome is kept in ok_
    // because gtest's ASSERT macros cannot be used in a constructor.
    explicit ModemLineSocket(const std::string& path) : path_(path) {
        listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The structure was zeroed, so copying at most one byte less than the field leaves the
        // path terminated.
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ok_ = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::listen(listen_fd_, 1) == 0;
        thread_ = std::thread([this] { Serve(); });
    }
    ~ModemLineSocket() {
        ::shutdown(listen_fd_, SHUT_RDWR);
        ::close(listen_fd_);
        // A Serve waiting in recv then gets the end of the stream and leaves its loop.
        if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
        thread_.join();
        // Closed only after the join, because Serve uses the descriptor until it returns.
        if (conn_ >= 0) ::close(conn_);
        ::unlink(path_.c_str());
    }
    bool ok() const { return ok_; }
    // Returns a copy taken under the lock, since the serving thread may still be appending.
    std::vector<std::string> requests() {
        std::lock_guard lock(mu_);
        return requests_;
    }

  private:
    // Serves a single connection and then ends; a client connecting after that gets no answers.
    void Serve() {
        conn_ = ::accept(listen_fd_, nullptr, nullptr);
        if (conn_ < 0) return;
        std::uint8_t req[2];
        // CTS and DSR are up from the start, while carrier detect stays down until a 'D' request
        // raises it.
        std::uint8_t inputs = platform::kMsCts | platform::kMsDsr;
        while (::recv(conn_, req, 2, MSG_WAITALL) == 2) {
            {
                std::lock_guard lock(mu_);
                // Stored as the letter and the decimal value, so the bytes 'D' and 1 become "D1".
                // This happens before the answer goes out, so a client that has its answer finds
                // the request already listed.
                requests_.push_back(std::string(1, static_cast<char>(req[0])) + std::to_string(req[1]));
            }
            // Only 'D' changes the inputs; other letters are recorded and answered with the lines
            // as they stand.
            if (req[0] == 'D') inputs = req[1] ? (inputs | platform::kMsRlsd) : (inputs & ~platform::kMsRlsd);
            // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE
            // that would end the test process.
            if (::send(conn_, &inputs, 1, MSG_NOSIGNAL) != 1) break;
        }
    }
    std::string path_;
    int listen_fd_ = -1;
    int conn_ = -1;
    bool ok_ = false;
    std::mutex mu_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

TEST(NamedSerialPortLines, ComeFromTheSimulatorTheSiteNames) {
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ModemLineSocket simulator((site.path() / "com6.lines").string());
    ASSERT_TRUE(simulator.ok());
    MapNamedPort("COM6", pty.slave_path());
    // The entry is the port's name followed by " Lines". Its value is relative to the site root,
    // where the simulator above made its socket.
    MapNamedPort("COM6 Lines", "com6.lines");

    CNamedSerialPort port;
    std::string error;
    ASSERT_EQ(port.Open("COM6", 1200, 2, 7, 0, 1, false, error), 1) << error;
    std::uint32_t bits = 0;
    ASSERT_EQ(port.GetModemStatus(&bits), 1);
    EXPECT_TRUE(bits & platform::kMsRlsd);  // DTR went up with the open
    ASSERT_EQ(port.ClearDtr(), 1);
    ASSERT_EQ(port.GetModemStatus(&bits), 1);
    EXPECT_FALSE(bits & platform::kMsRlsd);
    ASSERT_EQ(port.SetDtr(), 1);
    ASSERT_EQ(port.GetModemStatus(&bits), 1);
    EXPECT_TRUE(bits & platform::kMsRlsd);
    // Data still travels over the pty; only the modem lines go through the socket.
    EXPECT_EQ(port.Write("AT\r", 3), 3u);
    EXPECT_EQ(pty.read(3), "AT\r");

    std::vector<std::string> dtr;
    // Only the DTR requests are compared, so the test does not depend on what else the port asks
    // for.
    for (const auto& r : simulator.requests())
        if (r[0] == 'D') dtr.push_back(r);
    // In order: the open raises DTR, ClearDtr drops it, SetDtr raises it again.
    EXPECT_EQ(dtr, (std::vector<std::string>{"D1", "D0", "D1"}));

    // Without its simulator the port does not open.
    port.Close();
    // The device is still mapped and present, so the missing line socket alone makes this open
    // fail.
    MapNamedPort("COM6 Lines", "nobody.lines");
    EXPECT_EQ(port.Open("COM6", 1200, 2, 7, 0, 1, false, error), 0);
    // A search anchored at position 0 tests for a prefix; the error code after it is left open.
    EXPECT_EQ(error.rfind("Could Not Create COM6 Er: ", 0), 0u) << error;
}

}  // namespace
}  // namespace pos::cr
