// Lumacor's start: a frame address the terminal server would never answer is refused with a
// box and exit code 1 (in-process, and the real program on Qt's offscreen platform, where the
// box goes to standard error and blocks nothing); no server at the first connection ends it with
// exit code 1.
#include "orderdisplay/program/lumacor_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <QApplication>
#include <sstream>
#include <string>
#include <vector>

#include "orderdisplay/dialog/console_application.h"
#include "orderdisplay/dialog/console_message_box.h"
#include "platform/socket.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"

namespace pos::od {
namespace {

QApplication& application() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        pin_console_scale();
        static int argc = 1;
        static char name[] = "lumacor_program_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The boxes' texts, taken instead of shown.
class TakenBoxes {
  public:
    TakenBoxes() {
        set_message_sink([this](std::string_view text) { texts.emplace_back(text); });
    }
    ~TakenBoxes() { set_message_sink({}); }
    std::vector<std::string> texts;
};

struct RefusedCase {
    const char* what;
    std::vector<std::string> args;
};

const std::vector<RefusedCase> kRefused = {
    {"an empty command line", {}},
    {"an address that is no number", {"srv", "x"}},
    {"an address below 4", {"srv", "3", "CONSL1"}},
    {"an address above 32", {"srv", "33", "CONSL1"}},
};

bool names_the_band(const std::string& text) {
    return text.find("from 4 to 32") != std::string::npos;
}

TEST(LumacorProgram, AFrameAddressOutsideFourToThirtyTwoIsRefusedWithABox) {
    application();
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.what);
        TakenBoxes boxes;
        bool window_made = false;
        ProgramHooks hooks;
        hooks.computer_name = "KITCHEN1";
        hooks.on_window = [&](CLumacorDlg&) { window_made = true; };
        EXPECT_EQ(run_lumacor(c.args, hooks), 1);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(names_the_band(boxes.texts[0])) << boxes.texts[0];
        EXPECT_FALSE(window_made);
    }
}

TEST(LumacorProgram, NoServerAtTheFirstConnectionEndsWithExitCodeOne) {
    application();
    testsupport::TempSiteRoot site;
    // A port nothing listens on: every attempt is refused at once.
    const std::uint16_t closed = testsupport::free_loopback_port();
    ASSERT_NE(closed, 0);
    int pauses = 0;
    bool window_made = false;
    ProgramHooks hooks;
    hooks.port = closed;
    hooks.pause_ms = [&](int) { ++pauses; };
    hooks.on_window = [&](CLumacorDlg&) { window_made = true; };
    hooks.run_window = [](CLumacorDlg&) { ADD_FAILURE() << "the window ran without a server"; };
    EXPECT_EQ(run_lumacor({"127.0.0.1", "6", "CONSL1", "BUMPB0", "MONITR0"}, hooks), 1);
    EXPECT_TRUE(window_made);
    // The attempts were made, paused between as the first connection does.
    EXPECT_GE(pauses, 1);
}

TEST(LumacorProgramStarted, ARefusedAddressEndsTheRealProgramWithExitCodeOne) {
    testsupport::TempSiteRoot site;
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.what);
        testsupport::SpawnOptions o;
        o.args = c.args;
        o.env_extra = {"QT_QPA_PLATFORM=offscreen", "POS_ROOT=" + site.path().string()};
        o.output = site.path() / "lumacor.err";
        testsupport::SpawnedProgram lumacor;
        ASSERT_TRUE(lumacor.start(POS_LUMACOR, o));
        EXPECT_EQ(lumacor.wait_exit(60000), 1);
        EXPECT_TRUE(names_the_band(testsupport::read_file(o.output))) << testsupport::read_file(o.output);
    }
}

// The real program against a host that takes each connection and drops it at once: the window
// runs on (no copy, the link made again tick by tick), its touch map shows it, and a SIGTERM ends
// it as Exit does.
TEST(LumacorProgramStarted, ItsWindowRunsUntilAStopFromOutside) {
    testsupport::TempSiteRoot site;
    const std::uint16_t port = testsupport::free_loopback_port();
    platform::TcpSocket host;
    ASSERT_TRUE(host.listen(port, 5, "127.0.0.1"));
    host.set_blocking(false);
    const std::filesystem::path map = site.path() / "touch.map";
    testsupport::SpawnOptions o;
    o.args = {"127.0.0.1", "6", "CONSL1", "BUMPB0", "MONITR0"};
    o.env_extra = {"QT_QPA_PLATFORM=offscreen", "POS_ROOT=" + site.path().string(),
                   "POS_PORT=" + std::to_string(port), "POS_TOUCH_MAP=" + map.string()};
    o.output = site.path() / "lumacor.err";
    testsupport::SpawnedProgram lumacor(5000);
    ASSERT_TRUE(lumacor.start(POS_LUMACOR, o));

    int links = 0;
    const auto drop_links = [&] {
        platform::TcpSocket link;
        while (host.accept(&link)) {
            ++links;
            link.close();
        }
    };
    std::string shown;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            drop_links();
            shown = testsupport::read_file(map);
            return shown.find("\tbutton\t1164\t") != std::string::npos;
        },
        60000))
        << testsupport::read_file(o.output);
    EXPECT_GE(links, 1);
    // window, kind, id, x, y, width, height, enabled, caption
    std::istringstream lines(shown);
    std::string line;
    std::vector<std::string> seen;
    while (std::getline(lines, line)) {
        if (line.find("\tbutton\t1164\t") != std::string::npos ||
            line.find("\ttile\t1000\t") != std::string::npos ||
            line.find("\tfield\t1458\t") != std::string::npos) {
            EXPECT_EQ(line.rfind("Lumacor 0     Revised ", 0), 0u) << line;
            seen.push_back(line.substr(line.rfind('\t') + 1));
        }
    }
    // In reading order: the empty tile 1 on top, then BUMP (a unit higher) and the status.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "BUMP", "~"}));

    lumacor.signal(SIGTERM);
    EXPECT_EQ(lumacor.wait_exit(60000), 0) << testsupport::read_file(o.output);
}

// Whether the process has its own handler of `signal` (its SigCgt mask in /proc).
bool catches(pid_t pid, int signal) {
    const std::string status = testsupport::read_file("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("SigCgt:");
    if (at == std::string::npos) return false;
    const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
    return (mask >> (signal - 1)) & 1U;
}

testsupport::SpawnOptions started_on(const testsupport::TempSiteRoot& site, std::uint16_t port) {
    testsupport::SpawnOptions o;
    o.args = {"127.0.0.1", "6", "CONSL1", "BUMPB0", "MONITR0"};
    o.env_extra = {"QT_QPA_PLATFORM=offscreen", "POS_ROOT=" + site.path().string(),
                   "POS_PORT=" + std::to_string(port)};
    o.output = site.path() / "lumacor.err";
    return o;
}

// A stop from outside (SIGTERM, or SIGINT from the console) while no server listens and the first
// connection is tried again and again: the program ends at once, as Exit ends it, not when its
// tries run out.
TEST(LumacorProgramStarted, AStopWhileTheFirstConnectionIsTriedEndsItAtOnce) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        testsupport::TempSiteRoot site;
        const std::uint16_t closed = testsupport::free_loopback_port();
        ASSERT_NE(closed, 0);
        const testsupport::SpawnOptions o = started_on(site, closed);
        testsupport::SpawnedProgram lumacor;
        ASSERT_TRUE(lumacor.start(POS_LUMACOR, o));
        ASSERT_TRUE(testsupport::poll_for(
            [&] { return catches(lumacor.pid(), SIGTERM) && catches(lumacor.pid(), SIGINT); }, 30000));
        lumacor.signal(signal);
        EXPECT_EQ(lumacor.wait_exit(2000), 0) << testsupport::read_file(o.output);
    }
}

// A server that takes the connection and never answers: the program waits for the reply to its
// request for the order queue copy, first while it starts (before the window shows), then again
// with its window running. A stop in either wait ends it at once, as Exit does.
TEST(LumacorProgramStarted, AStopWhileAReplyIsAwaitedEndsItAtOnce) {
    struct Case {
        int signal;
        int request;  // the request whose reply is awaited: 1 at the start, 2 with the window running
    };
    for (const Case c : {Case{SIGTERM, 1}, Case{SIGINT, 1}, Case{SIGTERM, 2}}) {
        SCOPED_TRACE(std::to_string(c.signal) + " at request " + std::to_string(c.request));
        testsupport::TempSiteRoot site;
        const std::uint16_t port = testsupport::free_loopback_port();
        platform::TcpSocket host;
        ASSERT_TRUE(host.listen(port, 5, "127.0.0.1"));
        host.set_blocking(false);
        const testsupport::SpawnOptions o = started_on(site, port);
        testsupport::SpawnedProgram lumacor;
        ASSERT_TRUE(lumacor.start(POS_LUMACOR, o));
        platform::TcpSocket link;
        ASSERT_TRUE(testsupport::poll_for([&] { return host.accept(&link); }, 30000))
            << testsupport::read_file(o.output);
        // Each request read as it comes, and never answered.
        int requests = 0;
        ASSERT_TRUE(testsupport::poll_for(
            [&] {
                char bytes[2048];
                if (::recv(link.fd(), bytes, sizeof bytes, MSG_DONTWAIT) > 0) ++requests;
                return requests >= c.request;
            },
            30000))
            << testsupport::read_file(o.output);
        lumacor.signal(c.signal);
        EXPECT_EQ(lumacor.wait_exit(2000), 0) << testsupport::read_file(o.output);
    }
}

}  // namespace
}  // namespace pos::od
