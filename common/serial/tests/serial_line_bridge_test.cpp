// A port whose modem lines a simulator in another process keeps: the simulator here is a socket
// served by a thread of the test, answering each request as the protocol says.
#include "common/serial/serial_line_bridge.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"
#include "platform/serial_settings.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"

namespace pos::serial {
namespace {

// Answers every request with `inputs`, which a request may change: raising RTS raises carrier
// detect, as a multiplexer does at its home channel.
class LineServer {
  public:
    explicit LineServer(const std::string& path) : path_(path) {
        listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ok_ = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::listen(listen_fd_, 1) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~LineServer() {
        ::shutdown(listen_fd_, SHUT_RDWR);
        ::close(listen_fd_);
        if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
        thread_.join();
        if (conn_ >= 0) ::close(conn_);
        ::unlink(path_.c_str());
    }
    bool ok() const { return ok_; }
    std::vector<std::string> requests() {
        std::lock_guard lock(mu_);
        return requests_;
    }
    std::atomic<std::uint8_t> inputs{platform::kMsDsr};
    void hang_up() { ::shutdown(conn_, SHUT_RDWR); }

  private:
    void serve() {
        conn_ = ::accept(listen_fd_, nullptr, nullptr);
        if (conn_ < 0) return;
        std::uint8_t req[2];
        while (::recv(conn_, req, 2, MSG_WAITALL) == 2) {
            {
                std::lock_guard lock(mu_);
                requests_.push_back(std::string(1, static_cast<char>(req[0])) + std::to_string(req[1]));
            }
            if (req[0] == kLineRts)
                inputs = req[1] ? (inputs | platform::kMsRlsd) : (inputs & ~platform::kMsRlsd);
            std::uint8_t a = inputs;
            if (::send(conn_, &a, 1, MSG_NOSIGNAL) != 1) break;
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

TEST(SerialLineBridge, TheSimulatorSeesTheOutputLinesAndAnswersWithTheInputs) {
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    LineServer server((site.path() / "com4.lines").string());
    ASSERT_TRUE(server.ok());
    auto& reg = platform::Registry::machine();
    ASSERT_TRUE(reg.write_string("Ports", "COM4", pty.slave_path()));
    // Relative to the site root.
    ASSERT_TRUE(reg.write_string("Ports", "COM4 Lines", "com4.lines"));
    EXPECT_EQ(line_bridge_socket("\\\\.\\COM4"), (site.path() / "com4.lines").string());
    EXPECT_EQ(line_bridge_socket("COM5"), std::nullopt);

    CSerialPort port;
    ASSERT_EQ(port.Open(4, 9600, kParityNone, 8, kStopOne, kFlowNone), 1);
    std::uint32_t bits = 0;
    ASSERT_TRUE(port.GetModemLines(&bits));
    // Opened with DTR and RTS on: the simulator raised carrier detect.
    EXPECT_EQ(bits, platform::kMsDsr | platform::kMsRlsd);
    ASSERT_TRUE(port.DropRTS());
    ASSERT_TRUE(port.GetModemLines(&bits));
    EXPECT_EQ(bits, platform::kMsDsr);
    server.inputs = platform::kMsCts | platform::kMsDsr;
    ASSERT_TRUE(port.GetModemLines(&bits));
    EXPECT_EQ(bits, platform::kMsCts | platform::kMsDsr);
    // Bytes still go through the device.
    EXPECT_EQ(port.Write("hi", 2), 2u);
    EXPECT_EQ(pty.read(2), "hi");

    const auto seen = server.requests();
    // The first change tells the whole output state; later ones only what changed.
    const std::vector<std::string> want = {"D1", "R0", "B0", "R1", "Q0", "R0", "Q0", "Q0"};
    EXPECT_EQ(seen, want);

    server.hang_up();
    EXPECT_FALSE(port.GetModemLines(&bits));
}

TEST(SerialLineBridge, APortWhoseSimulatorIsNotThereDoesNotOpen) {
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto& reg = platform::Registry::machine();
    ASSERT_TRUE(reg.write_string("Ports", "COM2", pty.slave_path()));
    ASSERT_TRUE(reg.write_string("Ports", "COM2 Lines", (site.path() / "nobody.lines").string()));
    CSerialPort port;
    EXPECT_EQ(port.Open(2, 9600, kParityNone, 8, kStopOne, kFlowNone), 0);
    EXPECT_FALSE(port.IsPortOpen());
}

// The terminal's port slots open their ports by name, the parallel ones too; a simulator's line
// socket keeps the lines of such a port as it does for a port opened by number.
TEST(SerialOpenByName, TakesEachSlotNameAndKeepsTheSimulatorsLines) {
    testsupport::TempSiteRoot site;
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    LineServer server((site.path() / "lpt1.lines").string());
    ASSERT_TRUE(server.ok());
    auto& reg = platform::Registry::machine();
    ASSERT_TRUE(reg.write_string("Ports", "LPT1", pty.slave_path()));
    ASSERT_TRUE(reg.write_string("Ports", "LPT1 Lines", "lpt1.lines"));
    server.inputs = platform::kMsDsr;
    {
        CSerialPort port(FailureMode::kThrow);
        ASSERT_EQ(port.OpenByName("\\\\.\\LPT1"), 1);
        std::uint32_t bits = platform::kMsCts;
        ASSERT_TRUE(port.GetModemLines(&bits));
        // The simulator's answer to the RTS the open raised, not the pseudo-terminal's own CTS.
        EXPECT_EQ(bits, platform::kMsDsr | platform::kMsRlsd);
        EXPECT_EQ(port.Write("ok", 2), 2u);
        EXPECT_EQ(pty.read(2), "ok");
    }
    // Each name the slots use, with and without the device prefix, reaches the device the site
    // names for it; a name the site maps to no device does not open.
    for (const char* name : {"COM1", "COM2", "COM3", "COM4", "COM5", "LPT2"}) {
        SCOPED_TRACE(name);
        testsupport::PtyPair device;
        ASSERT_TRUE(device.ok());
        ASSERT_TRUE(reg.write_string("Ports", name, device.slave_path()));
        for (const std::string& spelled : {std::string(name), std::string("\\\\.\\") + name}) {
            CSerialPort port;
            ASSERT_EQ(port.OpenByName(spelled), 1) << spelled;
            EXPECT_EQ(port.Write("x", 1), 1u);
            EXPECT_EQ(device.read(1), "x");
        }
        ASSERT_TRUE(reg.write_string("Ports", name, (site.path() / "missing").string()));
        CSerialPort port;
        EXPECT_EQ(port.OpenByName(name), 0);
        EXPECT_FALSE(port.IsPortOpen());
    }
}

}  // namespace
}  // namespace pos::serial
