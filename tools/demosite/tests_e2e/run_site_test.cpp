// The run command (tools/run-site.sh) as a person starts it, on a site root and port of the
// test's own and without a display (so with its own Xvfb): it builds what it runs, starts the
// printer simulator with the site, and a kitchen ticket of an order sent by a terminal shows on
// the console and in the printer's file while the site runs. A second run while the first still
// runs says that TKV_TS is already running and touches nothing; the console log keeps every run.
// Without a console, the simulator's commands go into its pipe. Without -CREDIT the real credit
// program answers card requests through the modem simulator, which the run starts too.
// Everything is stopped through the script, which stops what it started.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/single_instance.h"
#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "common/frames/testsupport/frame_peer.h"

namespace pos::tools {
namespace {

namespace fsys = std::filesystem;
using testsupport::read_file;

// The script is given time to stop its programs in order (TKV_TS waits for TKV_FS).
constexpr int kStopGraceMs = 90000;
// Each run first checks the build, which may take a while on a busy machine.
constexpr int kUpLimitMs = 240000;
// How long a line of the run's output or a server's answer may take on a busy machine.
constexpr int kLineLimitMs = 60000;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b(8 + payload.size(), ':');
    frames::put_u16(b.data() + 4, lcode);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(b.size()));
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
}

// A terminal (address 5) speaking raw frames.
class Terminal : public frames::FramePeer {
  public:
    // The next reply of the given marker and data length; other frames are passed over.
    bool reply(std::uint8_t marker, std::uint16_t data_length, frames::CTermMsg* out, int limit_ms) {
        return testsupport::poll_for(
            [&] {
                return receive(*out, 200) && out->m_length >= 5 && out->m_mesg[0] == marker &&
                       frames::get_u16(out->m_mesg + 3) == data_length;
            },
            limit_ms);
    }
    // Takes an order number, opens the order for table 0042 and sends it with one burger; the
    // order's number.
    std::string send_burger() {
        frames::CTermMsg m;
        send(5, type1(8, {}));
        if (!reply(3, 6, &m, kLineLimitMs)) return "";
        const std::string order(reinterpret_cast<char*>(m.m_mesg + 5), 6);
        std::vector<std::uint8_t> open(order.begin(), order.end());
        for (char c : std::string("0042")) open.push_back(static_cast<std::uint8_t>(c));
        send(5, type1(3, open));
        if (!reply(3, 132, &m, kLineLimitMs)) return "";
        std::vector<std::uint8_t> header(m.m_mesg + 9, m.m_mesg + 137);
        std::memcpy(header.data() + 99, "001000001", 9);  // one line sent, one new
        send(5, type1(4, header));
        std::vector<std::uint8_t> line(128, ' ');
        std::memcpy(line.data() + 4, "1200", 4);
        line[8] = '1';
        std::memcpy(line.data() + 16, "05", 2);
        std::memcpy(line.data() + 20, order.data(), 6);
        line[28] = '1';
        std::memcpy(line.data() + 30, "11001", 5);
        std::memcpy(line.data() + 36, "CLASSIC ", 8);
        std::memcpy(line.data() + 60, "    1.00", 8);
        std::memcpy(line.data() + 69, "    8.95", 8);
        line[79] = 'i';
        line[126] = '\r';
        line[127] = '\n';
        // The only line of the send: marker 1, line 1, length 134, the line, a reserved byte.
        std::vector<std::uint8_t> t(134, ' ');
        t[0] = 1;
        frames::put_u16(t.data() + 1, 1);
        frames::put_u16(t.data() + 3, 134);
        std::copy(line.begin(), line.end(), t.begin() + 5);
        send(5, t);
        return order;
    }
};

class RunSite : public ::testing::Test {
  protected:
    void SetUp() override {
        port = testsupport::free_loopback_port();
        ASSERT_NE(port, 0);
    }
    // Starts the run command (with `args`); its console output goes to `name`.out in the site.
    bool start(testsupport::SpawnedProgram& run, const std::string& name,
               const std::vector<std::string>& args = {}) {
        testsupport::SpawnOptions o;
        o.args = {std::string(POS_SOURCE_DIR) + "/tools/run-site.sh"};
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.env_extra = {"POS_ROOT=" + site.path().string(), "POS_PORT=" + std::to_string(port),
                       "BUILD_DIR=" + testsupport::built_path("").string(), "DISPLAY="};
        o.env_extra.insert(o.env_extra.end(), more_env.begin(), more_env.end());
        o.output = site.path() / (name + ".out");
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        return run.start("/bin/bash", o);
    }
    std::string out(const std::string& name) const { return read_file(site.path() / (name + ".out")); }
    std::string console_log() const { return read_file(site.path() / "console.log"); }
    // The terminal server has linked the file server, and the file server's data base is open
    // (false at once when the server could not listen on the port).
    bool up(const std::string& name) {
        const std::string linked = "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n";
        const std::string open = "TKV_FS: site up, data base open and registered with TKV_TS\n";
        bool refused = false;
        const bool ready = testsupport::poll_for(
            [&] {
                const std::string text = out(name);
                refused = text.find(kPortTaken) != std::string::npos;
                return refused ||
                       (text.find(linked) != std::string::npos && text.find(open) != std::string::npos);
            },
            kUpLimitMs);
        return ready && !refused;
    }
    // start and up; the port picked free may be taken by another program while the run builds,
    // before its server listens: the run then starts again on another port.
    bool start_up(testsupport::SpawnedProgram& run, const std::string& name,
                  const std::vector<std::string>& args = {}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!start(run, name, args)) return false;
            if (up(name)) return true;
            if (out(name).find(kPortTaken) == std::string::npos) return false;
            run.signal(SIGTERM);
            run.wait_exit(kStopGraceMs);
            port = testsupport::free_loopback_port();
        }
        return false;
    }
    static constexpr char kPortTaken[] = "Listening Socket Create Failure";

    testsupport::TempSiteRoot site;
    std::uint16_t port = 0;
    std::vector<std::string> more_env;  // more of the run's environment
};

TEST_F(RunSite, ATicketShowsOnTheConsoleAndInItsFileASecondRunIsRefusedAndTheLogKeepsEveryRun) {
    testsupport::SpawnedProgram first(kStopGraceMs);
    ASSERT_TRUE(start(first, "first"));
    ASSERT_TRUE(up("first")) << out("first");
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return out("first").find("printersim: ready") != std::string::npos; }, kLineLimitMs))
        << out("first");

    Terminal terminal;
    ASSERT_TRUE(testsupport::poll_for([&] { return terminal.connect(port); }, kLineLimitMs));
    const std::string order = terminal.send_burger();
    ASSERT_EQ(order.size(), 6u) << out("first");
    const std::string posted = "TKV_FS: order " + order + " posted from terminal 5, 1 line\n";
    EXPECT_TRUE(
        testsupport::poll_for([&] { return out("first").find(posted) != std::string::npos; }, kLineLimitMs))
        << out("first");
    // The grill's ticket, on the console as it is cut, and already in the grill's file.
    const std::string shown = "==== COM1 channel 1 ====\n" + order + " ";
    EXPECT_TRUE(
        testsupport::poll_for([&] { return out("first").find(shown) != std::string::npos; }, kLineLimitMs))
        << out("first");
    const fsys::path grill = site.path() / "printers" / "COM1-01.txt";
    EXPECT_NE(read_file(grill).find("CLASSIC"), std::string::npos) << read_file(grill);
    EXPECT_EQ(count(out("first"), shown), 1u);
    terminal.close();

    // Run without a console, its simulator still takes commands: written into its pipe.
    const fsys::path pipe = site.path() / "run" / "printersim.commands";
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return out("first").find("echo 'close COM3' > " + pipe.string()) != std::string::npos; },
        60000))
        << out("first");
    // Pelmora has been started (the run waits for the site to be up first).
    EXPECT_NE(out("first").find("Pelmora: terminal 4 of 127.0.0.1"), std::string::npos) << out("first");
    {
        std::ofstream commands(pipe);
        commands << "off COM1 1\n";
    }
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return out("first").find("off COM1 channel 1\n") != std::string::npos; }, kLineLimitMs))
        << out("first");

    // A second run while the first runs: refused before it touches the site.
    testsupport::SpawnedProgram second(kStopGraceMs);
    ASSERT_TRUE(start(second, "second"));
    EXPECT_EQ(second.wait_exit(kUpLimitMs), 1) << out("second");
    EXPECT_NE(out("second").find("TKV_TS is already running for the site " + site.path().string()),
              std::string::npos)
        << out("second");
    EXPECT_EQ(out("second").find("has not linked"), std::string::npos) << out("second");
    EXPECT_EQ(count(console_log(), "==== site run started "), 1u) << console_log();

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait_exit(kStopGraceMs), 0) << out("first");
    for (const char* program : {"TKV_TS", "TKV_FS", "PELMORA", "printersim"})
        EXPECT_FALSE(platform::SingleInstance::is_held(std::string("OnlyOne") + program)) << program;

    // The next run starts a new section of the same log.
    testsupport::SpawnedProgram third(kStopGraceMs);
    ASSERT_TRUE(start(third, "third"));
    ASSERT_TRUE(up("third")) << out("third");
    third.signal(SIGTERM);
    EXPECT_EQ(third.wait_exit(kStopGraceMs), 0) << out("third");
    const std::string log = console_log();
    const std::regex start_line(R"(==== site run started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, port \d+ ====\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), start_line), std::sregex_iterator()),
              2)
        << log;
    const std::size_t second_start = log.find("==== site run started ", 1);
    EXPECT_LT(log.find(posted), second_start) << log;
    EXPECT_LT(log.find(shown), second_start) << log;
    EXPECT_EQ(count(log, "TKV_FS linked"), 2u) << log;
}

// The site's credit setting "Credit Authorized Local", read with the registry tool.
std::string credit_authorized_local(const fsys::path& root) {
    const fsys::path answer = root / "local.txt";
    const std::string cmd = testsupport::built_path("tools/regtool/posreg").string() + " --root '" +
                            root.string() +
                            "' get 'Software\\Tolvan Kestrane Corporation\\Credit Authorization' "
                            "'Credit Authorized Local' > '" +
                            answer.string() + "'";
    if (std::system(cmd.c_str()) != 0) return "";
    std::string text = read_file(answer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// -CREDIT installs the credit simulator as the site's credit program: the terminal server starts
// it, it says so on the console, and it ends with the site. The next run without -CREDIT links
// the real credit program again, which the terminal server starts.
TEST_F(RunSite, WithCreditTheSimulatorRunsAsTheCreditProgramAndARunWithoutItTheRealOne) {
    testsupport::SpawnedProgram run(kStopGraceMs);
    ASSERT_TRUE(start_up(run, "credit", {"-CREDIT"})) << out("credit");
    const std::string answering = "creditsim: answering credit records through 127.0.0.1 port " +
                                  std::to_string(port) + " as address 2";
    EXPECT_TRUE(testsupport::poll_for([&] { return out("credit").find(answering) != std::string::npos; },
                                      kLineLimitMs))
        << out("credit");
    EXPECT_EQ(credit_authorized_local(site.path()), "No");
    EXPECT_TRUE(fsys::exists(site.path() / "C" / "Pos" / "CreditSim.txt"));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(kStopGraceMs), 0) << out("credit");
    EXPECT_NE(out("credit").find("creditsim: stopped"), std::string::npos) << out("credit");
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOneTKV_TS"));

    testsupport::SpawnedProgram plain(kStopGraceMs);
    ASSERT_TRUE(start_up(plain, "plain")) << out("plain");
    EXPECT_EQ(credit_authorized_local(site.path()), "No");
    std::error_code ec;
    EXPECT_TRUE(fsys::equivalent(site.path() / "C" / "Pos" / "TKV_CR",
                                 testsupport::built_path("creditauth/program/TKV_CR"), ec));
    EXPECT_TRUE(
        testsupport::poll_for([&] { return platform::SingleInstance::is_held("OnlyOneTKV_CR"); }, 60000))
        << out("plain");
    plain.signal(SIGTERM);
    EXPECT_EQ(plain.wait_exit(kStopGraceMs), 0) << out("plain");
    EXPECT_EQ(out("plain").find("creditsim: answering"), std::string::npos) << out("plain");
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOneTKV_CR"));
}

// A card sale posted as terminal 5 with the card tender's stand-in (creditpost), and what it
// printed (its exit code first).
std::pair<int, std::string> post_card(const fsys::path& root, std::uint16_t port, const std::string& name) {
    testsupport::SpawnedProgram post;
    testsupport::SpawnOptions o;
    o.args = {"-t",    "5",      "--card", "4111111111111111", "--expiry", "1249", "--amount",
              "25.00", "--wait", "60",     "--poll-ms",        "100"};
    o.env_extra = {"POS_PORT=" + std::to_string(port)};
    o.output = root / (name + ".out");
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    if (!post.start(testsupport::built_path("tools/creditpost/creditpost"), o)) return {-1, ""};
    const int code = post.wait_exit(90000);
    return {code, read_file(root / (name + ".out"))};
}

// Without -CREDIT the credit program TKV_CR answers a card through the modem simulator, which the
// run starts before the site: its CES host approves at first, and declines once told so through
// the simulator's pipe; the modem's lines reach the console with the card number masked. The
// simulator gives the port back and ends with the site.
TEST_F(RunSite, TheRealCreditProgramAnswersThroughTheModemSimulatorWhichTakesItsCommandsThroughItsPipe) {
    testsupport::SpawnedProgram run(kStopGraceMs);
    ASSERT_TRUE(start_up(run, "modem")) << out("modem");
    EXPECT_NE(out("modem").find("modemsim: ready"), std::string::npos) << out("modem");

    const auto approved = post_card(site.path(), port, "approved");
    EXPECT_EQ(approved.first, 0) << approved.second << out("modem");
    EXPECT_NE(approved.second.find("code AP\n"), std::string::npos) << approved.second;
    EXPECT_NE(approved.second.find("approval 123456\n"), std::string::npos) << approved.second;
    EXPECT_NE(approved.second.find("card type VI\n"), std::string::npos) << approved.second;
    EXPECT_TRUE(testsupport::poll_for([&] { return out("modem").find("ATDT5550142") != std::string::npos; },
                                      kLineLimitMs))
        << out("modem");

    // The run names the pipe once it has started Pelmora, after the site came up.
    const fsys::path pipe = site.path() / "run" / "modemsim.commands";
    EXPECT_TRUE(testsupport::poll_for(
        [&] {
            return out("modem").find("echo 'next decline DENIED' > " + pipe.string()) != std::string::npos;
        },
        kLineLimitMs))
        << out("modem");
    {
        std::ofstream commands(pipe);
        commands << "next decline DENIED\n";
    }
    const auto declined = post_card(site.path(), port, "declined");
    EXPECT_EQ(declined.first, 0) << declined.second << out("modem");
    EXPECT_NE(declined.second.find("code ER\n"), std::string::npos) << declined.second;
    EXPECT_NE(declined.second.find("message DENIED"), std::string::npos) << declined.second;
    EXPECT_EQ(out("modem").find("4111111111111111"), std::string::npos) << out("modem");

    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(kStopGraceMs), 0) << out("modem");
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOnemodemsim-COM6"));
    EXPECT_FALSE(platform::SingleInstance::is_held("OnlyOneTKV_CR"));
}

// -LOYALTY starts the loyalty host simulator with the demo's customers before Pelmora, which
// names it and links to it at its start; the simulator ends with the site.
TEST_F(RunSite, WithLoyaltyTheLoyaltyHostRunsAndTheTerminalLinksToIt) {
    const std::uint16_t loyalty_port = testsupport::free_loopback_port();
    more_env = {"POS_LOYALTY_PORT=" + std::to_string(loyalty_port)};
    testsupport::SpawnedProgram run(kStopGraceMs);
    ASSERT_TRUE(start_up(run, "loyalty", {"-LOYALTY"})) << out("loyalty");
    const std::string listening =
        "loyaltysim: listening on port " + std::to_string(loyalty_port) + ", 3 customers";
    // The simulator's lines reach the console through the log's tee: polled for, as the others.
    EXPECT_TRUE(
        testsupport::poll_for([&] { return out("loyalty").find(listening) != std::string::npos; }, 60000))
        << out("loyalty");
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return out("loyalty").find("loyaltysim: terminal connected") != std::string::npos; }, 120000))
        << out("loyalty");
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(kStopGraceMs), 0) << out("loyalty");
    EXPECT_NE(out("loyalty").find("loyaltysim: stopped"), std::string::npos) << out("loyalty");
}

}  // namespace
}  // namespace pos::tools
