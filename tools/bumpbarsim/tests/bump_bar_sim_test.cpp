// The bump bar simulator against a port opened by number, both in this process: the site's
// "Ports" lead the port to the simulator's device and line socket.
#include "tools/bumpbarsim/bump_bar_sim.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"
#include "tools/bumpbarsim/tests/bump_bar_ports.h"

namespace pos::tools {
namespace {

namespace fs = std::filesystem;
using serial::CSerialPort;
using serial::FailureMode;

using testing::ports_value;

bool open_com7(CSerialPort& port) {
    return testing::open_bump_bar_port(port, 7);
}

// The line socket's own exchange, as a port in another process makes it: two bytes out, one back.
class LineClient {
  public:
    explicit LineClient(const fs::path& socket) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The structure is zeroed and the copy stops one byte short of the array, so the path
        // stays null-terminated.
        std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            // The -1 makes ok() false and keeps the destructor from closing the descriptor again.
            fd_ = -1;
        }
    }
    ~LineClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // The answer byte, or -1.
    int ask(char op, int value) {
        const unsigned char req[2] = {static_cast<unsigned char>(op), static_cast<unsigned char>(value)};
        unsigned char answer = 0;
        // The answer byte is sent after BumpBarSim::answer() has updated the lines, so a caller
        // can read sim.lines() right after ask() without waiting. As a byte is 0 to 255, -1 cannot
        // be mistaken for an answer.
        if (::send(fd_, req, 2, 0) != 2 || ::recv(fd_, &answer, 1, MSG_WAITALL) != 1) return -1;
        return answer;
    }

  private:
    int fd_ = -1;
};

class BumpBarSimTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test's body from running against a bar that never
    // started.
    void SetUp() override { ASSERT_TRUE(sim.start(out)) << sim.error(); }

    // Declared before sim and so destroyed after it: the bar gives its names back while the site
    // still exists.
    testsupport::TempSiteRoot site;
    BumpBarSim sim;
    std::ostringstream out;
};

TEST(BumpBarPortName, TakesTheNamesOfAComPortOnly) {
    // The refused names reach different checks: COM256 is over the highest port, COM0 and COM07
    // start with a zero, COM has no digits, LPT1 has the wrong prefix and COM7x leaves a character
    // unparsed. Letter case, the "\\.\" prefix and the trailing ": " are dealt with by
    // platform::serial_port_name, as bump_bar_port_name trims nothing itself.
    struct Case {
        const char* given;
        std::optional<std::string> name;
    } cases[] = {
        {"COM7", "COM7"},   {"com7", "COM7"},     {"\\\\.\\COM12", "COM12"},
        {"COM3: ", "COM3"}, {"COM255", "COM255"}, {"COM256", {}},
        {"COM0", {}},       {"COM07", {}},        {"COM", {}},
        {"LPT1", {}},       {"COM7x", {}},        {"../COM7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(bump_bar_port_name(c.given), c.name);
    }
    testsupport::TempSiteRoot site;
    // The constructor takes the bad name without complaint; start() refuses it before it touches
    // the registry, so no "LPT1" value appears.
    BumpBarSim bad("LPT1");
    std::ostringstream out;
    EXPECT_FALSE(bad.start(out));
    EXPECT_FALSE(bad.error().empty());
    EXPECT_EQ(ports_value("LPT1"), std::nullopt);
}

TEST_F(BumpBarSimTest, ThePortOpenedByNumberReachesTheSimulatorThroughTheSitesPorts) {
    // The registry holds the names relative to the site root, while the files are looked up below
    // site.path().
    EXPECT_EQ(ports_value("COM7"), "run/bumpbarsim-COM7.tty");
    EXPECT_EQ(ports_value("COM7 Lines"), "run/bumpbarsim-COM7.lines");
    EXPECT_EQ(fs::read_symlink(site.path() / "run/bumpbarsim-COM7.tty"), fs::path(sim.device_path()));
    EXPECT_TRUE(fs::is_socket(site.path() / "run/bumpbarsim-COM7.lines"));

    CSerialPort port(FailureMode::kThrow);
    ASSERT_TRUE(open_com7(port));
    // The bar is always there: CTS and DSR on.
    std::uint32_t bits = 0;
    ASSERT_TRUE(port.GetModemLines(&bits));
    // The mask picks out CTS (0x10) and DSR (0x20) and leaves any other line out of the
    // comparison.
    EXPECT_EQ(bits & 0x30u, 0x30u);
}

TEST_F(BumpBarSimTest, TheSimulatorSeesDtrAndRtsAsThePortSetsThemAndCountsEachRaise) {
    CSerialPort port(FailureMode::kThrow);
    ASSERT_TRUE(open_com7(port));
    // Opening the port may itself set lines, so its notices are drained and the counts taken as a
    // baseline.
    sim.look(out);
    const BumpBarLines before = sim.lines();
    ASSERT_TRUE(port.DropDTR());
    ASSERT_TRUE(port.DropRTS());
    EXPECT_FALSE(sim.lines().dtr);
    EXPECT_FALSE(sim.lines().rts);
    // As the console does before each read.
    ASSERT_TRUE(port.SetDTR());
    ASSERT_TRUE(port.SetRTS());
    const BumpBarLines after = sim.lines();
    EXPECT_TRUE(after.dtr);
    EXPECT_TRUE(after.rts);
    // The drop before it adds nothing: only a request that turns the line on is counted.
    EXPECT_EQ(after.dtr_raised, before.dtr_raised + 1);
    EXPECT_EQ(after.rts_raised, before.rts_raised + 1);
    std::ostringstream shown;
    sim.look(shown);
    EXPECT_EQ(shown.str(), "DTR off\nRTS off\nDTR on\nRTS on\n");
}

TEST_F(BumpBarSimTest, EveryRaiseIsCountedButOnlyAChangeIsShown) {
    LineClient lines(site.path() / "run/bumpbarsim-COM7.lines");
    ASSERT_TRUE(lines.ok());
    sim.look(out);
    // No port is open here, so both lines start off and the first D and R are changes. The two
    // later raises of each are only counted. Q is an op that answer() does not know: it changes
    // nothing yet still gets the usual answer.
    struct Step {
        char op;
        int value;
    } steps[] = {{'D', 1}, {'R', 1}, {'D', 1}, {'R', 1}, {'D', 1}, {'R', 1}, {'B', 1}, {'B', 0}, {'Q', 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + std::to_string(s.value));
        EXPECT_EQ(lines.ask(s.op, s.value), 0x30);  // CTS 0x10 and DSR 0x20
    }
    const BumpBarLines l = sim.lines();
    EXPECT_EQ(l.dtr_raised, 3);
    EXPECT_EQ(l.rts_raised, 3);
    EXPECT_EQ(l.brk_raised, 1);
    EXPECT_FALSE(l.brk);
    std::ostringstream shown;
    // Six raises of DTR and RTS leave two notices, and the break going on and off leaves none.
    sim.look(shown);
    EXPECT_EQ(shown.str(), "DTR on\nRTS on\n");
}

TEST_F(BumpBarSimTest, AWordSentArrivesWholeAtTheReadWithNoLineEnd) {
    CSerialPort port(FailureMode::kThrow);
    ASSERT_TRUE(open_com7(port));
    // Drops the notices made by opening the port, so that the text compared at the end holds only
    // the words sent.
    sim.look(out);
    for (const char* word : {"recall", "down", "up", "bump", "1", "5"}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(sim.send(word)) << sim.error();
        char buf[16] = {};
        // Each word is read before the next is sent; sent back to back they could arrive in one
        // read as "recalldown". The buffer holds more than the longest word, so an added line end
        // would show in the comparison.
        const std::uint32_t n = port.Read(buf, sizeof buf);
        EXPECT_EQ(std::string(buf, n), word);
    }
    // An empty line is no key: the read runs out with nothing.
    ASSERT_TRUE(sim.send(""));
    char buf[16];
    EXPECT_EQ(port.Read(buf, sizeof buf), 0u);
    std::ostringstream shown;
    sim.look(shown);
    EXPECT_EQ(shown.str(),
              "sent \"recall\"\nsent \"down\"\nsent \"up\"\nsent \"bump\"\nsent \"1\"\nsent \"5\"\n");
}

TEST(BumpBarSimStop, GivesTheSitesPortsBackAsTheyWereAndRemovesItsNames) {
    testsupport::TempSiteRoot site;
    auto& reg = platform::Registry::machine();
    // An earlier value for COM7 and none for "COM7 Lines" cover both ways of giving back: one is
    // restored, the other removed.
    ASSERT_TRUE(reg.write_string("Ports", "COM7", "/dev/ttyUSB0"));
    {
        BumpBarSim sim;
        std::ostringstream out;
        ASSERT_TRUE(sim.start(out)) << sim.error();
        EXPECT_EQ(ports_value("COM7"), "run/bumpbarsim-COM7.tty");
        sim.stop();
        EXPECT_EQ(ports_value("COM7"), "/dev/ttyUSB0");
        EXPECT_EQ(ports_value("COM7 Lines"), std::nullopt);
        // symlink_status looks at the link itself; a plain exists() follows it and would also
        // report false for a link left dangling.
        EXPECT_FALSE(fs::exists(fs::symlink_status(site.path() / "run/bumpbarsim-COM7.tty")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(site.path() / "run/bumpbarsim-COM7.lines")));
        // After a stop the terminal is gone, so send() has to refuse on started_ before it reaches
        // for it.
        EXPECT_FALSE(sim.send("bump"));
        // Started again after a stop, it names the port again; the destructor gives it back too.
        ASSERT_TRUE(sim.start(out)) << sim.error();
        EXPECT_EQ(ports_value("COM7 Lines"), "run/bumpbarsim-COM7.lines");
    }
    // The block has ended without a second stop(), so this restored value is the destructor's
    // work.
    EXPECT_EQ(ports_value("COM7"), "/dev/ttyUSB0");
    EXPECT_EQ(ports_value("COM7 Lines"), std::nullopt);
}

TEST_F(BumpBarSimTest, ASecondSimulatorOnThePortOfTheSiteRefusesToStart) {
    // Given in lower case: the name is normalised before the instance is claimed, so it meets the
    // running COM7.
    BumpBarSim second("com7");
    std::ostringstream second_out;
    EXPECT_FALSE(second.start(second_out));
    EXPECT_NE(second.error().find("COM7"), std::string::npos) << second.error();
    // The refusal touches nothing of the running one.
    EXPECT_EQ(ports_value("COM7"), "run/bumpbarsim-COM7.tty");
    EXPECT_EQ(ports_value("COM7 Lines"), "run/bumpbarsim-COM7.lines");
    EXPECT_TRUE(fs::is_socket(site.path() / "run/bumpbarsim-COM7.lines"));
    // A bar on another port of the site runs beside it; after a stop the port is free.
    BumpBarSim other("COM8");
    EXPECT_TRUE(other.start(second_out)) << other.error();
    sim.stop();
    // The refused start left started_ false, so the same object can try again once the port is
    // free.
    EXPECT_TRUE(second.start(second_out)) << second.error();
}

}  // namespace
}  // namespace pos::tools
