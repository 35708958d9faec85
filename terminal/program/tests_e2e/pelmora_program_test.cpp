// Pelmora as a program: started on a temporary site against a loopback host playing the
// terminal server, on Qt's offscreen platform and on an X server of its own (Xvfb), where
// xdotool finds its windows and answers its message box as an operator would.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shell {
namespace {

using testsupport::poll_for;
using testsupport::SpawnedProgram;
using testsupport::SpawnOptions;

constexpr int kLimitMs = 60000;

bool installed(const char* path) { return ::access(path, X_OK) == 0; }

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PelmoraProgramTest : public ::testing::Test {
  protected:
    PelmoraProgramTest() : port(testsupport::free_loopback_port()) {
        site.mkdir("C/Pos");
        ::unsetenv("DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        EXPECT_TRUE(host.listen(port, 5, "127.0.0.1"));
        host.set_blocking(false);
    }

    void start_pelmora(SpawnedProgram& p, const std::string& terminal, std::vector<std::string> env) {
        env.push_back("POS_ROOT=" + site.path().string());
        env.push_back("POS_PORT=" + std::to_string(port));
        SpawnOptions o;
        o.args = {"127.0.0.1", terminal};
        o.env_extra = std::move(env);
        o.output = site.path() / ("pelmora" + terminal + ".out");
        o.capture = SpawnOptions::Capture::kStdoutAndStderr;
        ASSERT_TRUE(p.start(POS_PELMORA, o));
    }

    // A terminal's link: the host takes it.
    bool link_made() {
        platform::TcpSocket conn;
        if (!host.accept(&conn)) return false;
        links.push_back(std::make_unique<platform::TcpSocket>(std::move(conn)));
        return true;
    }

    testsupport::TempSiteRoot site;
    std::uint16_t port;
    platform::TcpSocket host;
    std::vector<std::unique_ptr<platform::TcpSocket>> links;
};

TEST_F(PelmoraProgramTest, RunsOffscreenLinkedToItsHostAndHoldsItsSingleInstance) {
    SpawnedProgram pelmora(5000);
    start_pelmora(pelmora, "4", {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(poll_for([&] { return link_made(); }, kLimitMs));
    ASSERT_TRUE(poll_for([] { return platform::SingleInstance::is_held("OnlyOnePELMORA"); }, kLimitMs));
    // SIGTERM closes the program as its window's close does: it leaves with 0, not by the signal.
    pelmora.signal(SIGTERM);
    EXPECT_EQ(pelmora.wait_exit(kLimitMs), 0);
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOnePELMORA"));
}

// The program runs the transaction engine: two seconds after its windows the engine starts its
// program load, whose first record read (the file header, "001600") comes over the link.
TEST_F(PelmoraProgramTest, ItsEngineStartsTheProgramLoadOverItsLink) {
    SpawnedProgram pelmora(5000);
    start_pelmora(pelmora, "4", {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(poll_for([&] { return link_made(); }, kLimitMs));
    std::string seen;
    ASSERT_TRUE(poll_for(
        [&] {
            bool readable = false;
            links.back()->wait(&readable, nullptr, 100);
            if (readable) {
                char buf[4096];
                long n = links.back()->recv(buf, sizeof buf);
                if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
            }
            return seen.find("001600") != std::string::npos;
        },
        kLimitMs))
        << seen.size() << " bytes: " << read_all(site.path() / "pelmora4.out");
    pelmora.signal(SIGTERM);
    EXPECT_NE(pelmora.wait_exit(kLimitMs), -1);
}

// An X server on a display of its own, stopped by its process id.
class Xvfb {
  public:
    bool start(const std::filesystem::path& dir) {
        for (int n = 90; n < 140; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            display = ":" + std::to_string(n);
            SpawnOptions o;
            o.args = {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
            o.output = dir / "xvfb.out";
            if (!server.start("/usr/bin/Xvfb", o)) return false;
            if (poll_for([&] { return tool({"getdisplaygeometry"}).first == 0; }, kLimitMs)) return true;
            server.stop();
        }
        return false;
    }
    // xdotool on this display: its exit code and what it wrote.
    std::pair<int, std::string> tool(const std::vector<std::string>& args) {
        static int runs = 0;
        SpawnedProgram x;
        SpawnOptions o;
        o.args = args;
        o.env_extra = {"DISPLAY=" + display};
        o.output = std::filesystem::temp_directory_path() / ("pelmora_xdotool_" + std::to_string(::getpid()) + "_" +
                                                             std::to_string(++runs));
        o.capture = SpawnOptions::Capture::kStdoutAndStderr;
        if (!x.start("/usr/bin/xdotool", o)) return {-1, ""};
        const int code = x.wait_exit(kLimitMs);
        std::string out = read_all(o.output);
        std::filesystem::remove(o.output);
        return {code, out};
    }
    // The first window id that `search` finds, empty when none.
    std::string find(const std::vector<std::string>& search) {
        std::vector<std::string> args{"search"};
        args.insert(args.end(), search.begin(), search.end());
        auto [code, out] = tool(args);
        if (code != 0) return {};
        return out.substr(0, out.find('\n'));
    }

    SpawnedProgram server{2000};
    std::string display;
};

TEST_F(PelmoraProgramTest, UnderXvfbItIsTitledPelmoraAndASecondCopySaysSoAndEnds) {
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool")) {
        GTEST_SKIP() << "Xvfb and xdotool are installed by tools/dev/ensure-packages.sh";
    }
    Xvfb x;
    ASSERT_TRUE(x.start(site.path()));
    SpawnedProgram first(5000);
    start_pelmora(first, "4", {"DISPLAY=" + x.display});
    ASSERT_TRUE(poll_for([&] { return link_made(); }, kLimitMs));
    // The main window, titled "PELMORA" when the key view makes the bridge. The program shows
    // other windows of its own too (the sign-on, the picture banner), in no fixed order.
    const std::string first_pid = std::to_string(first.pid());
    const auto main_window = [&] { return x.find({"--all", "--onlyvisible", "--pid", first_pid, "--name", "^PELMORA$"}); };
    std::string frame;
    ASSERT_TRUE(poll_for([&] { return !(frame = main_window()).empty(); }, kLimitMs))
        << read_all(site.path() / "pelmora4.out");

    SpawnedProgram second(5000);
    start_pelmora(second, "5", {"DISPLAY=" + x.display});
    std::string box;
    ASSERT_TRUE(poll_for([&] { return !(box = x.find({"--onlyvisible", "--pid", std::to_string(second.pid())})).empty(); },
                         kLimitMs));
    EXPECT_EQ(x.tool({"getwindowname", box}).second, "Pelmora\n");
    // The operator answers the box; the second copy ends, the first runs on.
    int code = -1;
    ASSERT_TRUE(poll_for([&] {
        x.tool({"windowfocus", box});
        x.tool({"key", "--clearmodifiers", "Return"});
        code = second.wait_exit(2000);
        return code != -1;
    }, kLimitMs));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(::kill(first.pid(), 0), 0);
    EXPECT_EQ(main_window(), frame);
    EXPECT_TRUE(platform::SingleInstance::is_held("OnlyOnePELMORA"));
}

}  // namespace
}  // namespace pos::shell
