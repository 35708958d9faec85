// How the credit program ends: on "CreditAuthEvent" (0), with the terminal server that started it
// whether that one closes or is killed, with 1 when its link is reset under a request, and at
// once when another copy already runs, leaving that one's log alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/process.h"
#include "platform/testsupport/poll.h"

// A namespace of this file's own: the sources of the target share one translation unit in
// unity builds.
namespace pos::cr::e2e::lifecycle_tests {
namespace {

// The state letter of /proc/<pid>/stat ('T' stopped, 'Z' ended); 0 when there is no such process.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// The socket inodes a process holds.
std::set<std::string> socket_inodes(pid_t pid) {
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link_ec;
        const std::string target = std::filesystem::read_symlink(e.path(), link_ec).string();
        if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

struct TcpLine {
    unsigned local_port = 0, remote_port = 0;
    unsigned long rx_queue = 0;
    std::string inode;
};

std::vector<TcpLine> tcp_lines() {
    std::vector<TcpLine> out;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string sl, local, remote, state, queues, timer, retr, uid, timeout, inode;
        f >> sl >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
        TcpLine t;
        t.local_port = static_cast<unsigned>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        t.remote_port = static_cast<unsigned>(std::stoul(remote.substr(remote.find(':') + 1), nullptr, 16));
        t.rx_queue = std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
        t.inode = inode;
        out.push_back(t);
    }
    return out;
}

// Bytes that the credit program sent the terminal server and that lie unread at its end.
unsigned long unread_from_credit_program(pid_t credit, std::uint16_t server_port) {
    const auto lines = tcp_lines();
    const auto inodes = socket_inodes(credit);
    for (const TcpLine& own : lines) {
        if (!inodes.count(own.inode) || own.remote_port != server_port) continue;
        for (const TcpLine& peer : lines) {
            if (peer.local_port == server_port && peer.remote_port == own.local_port) return peer.rx_queue;
        }
    }
    return 0;
}

class CreditLifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(site.prepare());
        ASSERT_TRUE(site.start());
        credit = site.credit_pid();
        ASSERT_GT(credit, 0) << "no TKV_CR below TKV_TS " << site.terminal_server().pid();
    }

    bool credit_runs() const { return platform::is_process_running(credit); }

    CreditSite site;
    pid_t credit = -1;
};

TEST_F(CreditLifecycle, CreditAuthEventEndsItWithZeroAndTheTerminalServerGoesOn) {
    std::string failure;
    const std::optional<int> code = end_credit_program_by_event(site, credit, &failure);
    ASSERT_TRUE(code.has_value()) << failure << "\n" << site.diagnostics();
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(site.terminal_server().wait_exit(0), -1) << "TKV_TS ended with its credit program";
    EXPECT_EQ(site.read(4).size(), 258u);
}

TEST_F(CreditLifecycle, ItEndsWhenItsTerminalServerCloses) {
    EXPECT_EQ(site.stop_terminal_server(), 0) << site.diagnostics();
    EXPECT_FALSE(credit_runs());
}

// Killed, the terminal server closes nothing: the credit program learns of its end by itself
// and stops as it does on SIGTERM. The credit program is held still until the terminal server
// has read all it was sent, so that the kill closes the link rather than resets it (a poll
// left unread at the kill is the reset case below), whatever the machine's speed.
TEST_F(CreditLifecycle, ItEndsWhenItsTerminalServerIsKilled) {
    ASSERT_EQ(::kill(credit, SIGSTOP), 0);
    ASSERT_TRUE(testsupport::poll_for([&] { return process_state(credit) == 'T'; }, 60000));
    const bool all_read =
        testsupport::poll_for([&] { return unread_from_credit_program(credit, site.port()) == 0; }, 60000);
    site.terminal_server().signal(SIGKILL);
    EXPECT_EQ(site.terminal_server().wait_exit(60000), 128 + SIGKILL);
    ASSERT_EQ(::kill(credit, SIGCONT), 0);
    ASSERT_TRUE(all_read) << "the terminal server left the credit program's bytes unread";
    const std::optional<int> code = wait_child(credit, 60000);
    ASSERT_TRUE(code.has_value()) << "TKV_CR outlived its terminal server\n" << site.diagnostics();
    EXPECT_EQ(*code, 0);
}

// A request on a link whose peer goes away with the request unread gets a reset (the kernel
// answers for the dead peer): the terminal server is held still until the credit program's next
// poll lies unread at its end, then killed.
TEST_F(CreditLifecycle, ALinkResetUnderARequestEndsItWithOne) {
    site.terminal_server().signal(SIGSTOP);
    // Bytes seen unread before the stop takes hold might still be read.
    ASSERT_TRUE(
        testsupport::poll_for([&] { return process_state(site.terminal_server().pid()) == 'T'; }, 60000));
    const bool unread =
        testsupport::poll_for([&] { return unread_from_credit_program(credit, site.port()) > 0; }, 60000);
    site.terminal_server().signal(SIGKILL);
    ASSERT_TRUE(unread) << "the credit program sent nothing to the stopped terminal server";
    EXPECT_EQ(site.terminal_server().wait_exit(60000), 128 + SIGKILL);
    const std::optional<int> code = wait_child(credit, 60000);
    ASSERT_TRUE(code.has_value()) << "TKV_CR outlived its reset link\n" << site.diagnostics();
    EXPECT_EQ(*code, 1) << site.diagnostics();
}

TEST_F(CreditLifecycle, ASecondCopyEndsAtOnceAndTheFirstKeepsItsLogAndGoesOn) {
    site.modem().set_scenario(modemsim::HostScenario::approve("600001"));
    ASSERT_EQ(site.post(4, CardRequest::keyed("4012888888881881", "1227", "    12.00")).size(), 258u);
    ASSERT_FALSE(site.answer(4).empty()) << site.diagnostics();
    const std::string log_before = site.cr_log();
    ASSERT_FALSE(log_before.empty());

    testsupport::SpawnedProgram second;
    testsupport::SpawnOptions o;
    o.args = {"-ADDR", "2", "-PORT", std::to_string(site.port()), "-IP", "127.0.0.1"};
    o.cwd = site.pos_dir();
    o.output = site.root() / "second-cr.out";
    ASSERT_TRUE(second.start(site.pos_dir() / "TKV_CR", o));
    EXPECT_EQ(second.wait_exit(60000), 0) << testsupport::read_file(o.output);

    const std::string log_after = site.cr_log();
    EXPECT_EQ(log_after.substr(0, log_before.size()), log_before);
    EXPECT_TRUE(credit_runs());
    site.modem().set_scenario(modemsim::HostScenario::approve("600002"));
    ASSERT_EQ(site.post(4, CardRequest::keyed("4012888888881881", "1227", "    13.00")).size(), 258u);
    const Record again = site.answer(4);
    ASSERT_FALSE(again.empty()) << site.diagnostics();
    EXPECT_EQ(again.substr(57, 6), "600002");
}

}  // namespace
}  // namespace pos::cr::e2e::lifecycle_tests
