// Bqfix as a person runs it: typed into a shell in a terminal (tmux, a session of a fixed size on
// a server of the test's own), the screen read back, the exit code shown with `echo $?`.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"

extern char** environ;

namespace pos::bqfix {
namespace {

namespace fs = std::filesystem;
using testsupport::read_file;

// Runs a program with an argument list and waits for it: its exit code (-1 when it could not
// run), and its output when asked for. A program not asked for its output writes to /dev/null,
// so that a server it leaves behind (tmux's) holds no pipe of ours open.
int run_program(const std::vector<std::string>& args, std::string* output = nullptr) {
    int pipefd[2] = {-1, -1};
    if (output && ::pipe(pipefd) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        ::close(pipefd[1]);
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        ::close(pipefd[0]);
        *output = text;
    }
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_tmux() {
    return run_program({"tmux", "-V"}) == 0;
}

// A 120 x 40 terminal running a plain shell in `dir`, on a tmux server of its own (its socket in
// the test's folder), so that nothing of a user's tmux is touched; the server goes with it.
class Terminal {
  public:
    explicit Terminal(const fs::path& dir) : socket_((dir / "tmux.sock").string()) {
        started_ = tmux({"new-session", "-d", "-x", "120", "-y", "40", "-c", dir.string(), "env", "PS1=$ ",
                         "sh"}) == 0;
    }
    ~Terminal() {
        if (started_) tmux({"kill-server"});
    }
    bool started() const { return started_; }

    // Types `command` and waits until the shell has shown the exit code; the screen, or empty
    // when the code never showed.
    std::string type(const std::string& command) {
        ++commands_;
        std::string marker = "exit code " + std::to_string(commands_) + ": ";
        // Straight after the program's output: a last line without its line end shows glued to it.
        tmux({"send-keys", "-t", "0", command + "; printf '" + marker + "%s\\n' \"$?\"", "Enter"});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::regex done(marker + "[0-9]+");
        while (std::chrono::steady_clock::now() < deadline) {
            std::string screen = this->screen();
            std::smatch m;
            if (std::regex_search(screen, m, done)) {
                last_code_ = std::stoi(m.str().substr(marker.size()));
                return screen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        last_code_ = -1;
        return "";
    }
    int last_code() const { return last_code_; }
    std::string screen() {
        std::string text;
        tmux({"capture-pane", "-p", "-t", "0"}, &text);
        return text;
    }

  private:
    int tmux(std::vector<std::string> args, std::string* output = nullptr) {
        args.insert(args.begin(), {"tmux", "-S", socket_});
        return run_program(args, output);
    }

    std::string socket_;
    bool started_ = false;
    int commands_ = 0;
    int last_code_ = -1;
};

std::string record(const std::string& account, const std::string& auth, const std::string& gross) {
    std::string r(128, ' ');
    r.replace(8, 1, "2");
    r.replace(30, 1, "9");
    r.replace(79, 1, "6");
    r.replace(45, 16, account);
    r.replace(82, 6, auth);
    r.replace(69, 8, gross);
    r.replace(61, 8, "00000.00");
    return r;
}

class BqfixTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (tools/dev/ensure-packages.sh installs it)";
        term_ = std::make_unique<Terminal>(site_.path());
        ASSERT_TRUE(term_->started());
    }
    fs::path at(const char* name) const { return site_.path() / name; }
    void write(const char* name, const std::string& bytes) {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }

    testsupport::TempSiteRoot site_;
    std::unique_ptr<Terminal> term_;
    const std::string program_ = BQFIX_PROGRAM;
};

// Each message is a whole line: the shell's next output starts on a line of its own.
TEST_F(BqfixTerminalTest, WithoutArgumentsTheSyntaxLineAndExitOne) {
    std::string screen = term_->type(program_);
    EXPECT_NE(screen.find("\nSyntax: Bqfix <file in> <file out> <edit report>\nexit code 1: 1"), std::string::npos)
        << screen;
    EXPECT_EQ(term_->last_code(), 1) << screen;
}

TEST_F(BqfixTerminalTest, MissingInputCannotOpen) {
    std::string screen = term_->type(program_ + " nosuch.que clean.que edit.rpt");
    EXPECT_NE(screen.find("\nCannot open nosuch.que\nexit code 1: 1"), std::string::npos) << screen;
    EXPECT_EQ(term_->last_code(), 1) << screen;
    EXPECT_FALSE(fs::exists(at("clean.que")));
}

// The names typed are found as the suite's programs find their files, without regard to case:
// the site's queue is Charge.Que, an operator types CHARGE.QUE; an earlier run's report is
// replaced, not joined by a second file of the same name in other letters.
TEST_F(BqfixTerminalTest, NamesAreFoundWithoutRegardToCase) {
    std::string queue = std::string(128, ' ') + record("4111111111111111", "123456", "00025.00") +
                        record("4111111111111111", "123456", "-0025.00") +
                        record("5500000000000004", "654321", "00010.00");
    write("Charge.Que", queue);
    write("Edit.Rpt", "an earlier run's report");
    std::string screen = term_->type(program_ + " CHARGE.QUE CLEAN.QUE EDIT.RPT");
    EXPECT_EQ(term_->last_code(), 0) << screen;
    EXPECT_NE(screen.find("\nRecords deleted = 2\nexit code 1: 0"), std::string::npos) << screen;
    EXPECT_TRUE(read_file(at("CLEAN.QUE")) == queue.substr(0, 128) + queue.substr(3 * 128));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(site_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"CLEAN.QUE", "Charge.Que", "Edit.Rpt"};
    std::vector<std::string> files;
    for (const auto& n : names) {
        if (n == "CLEAN.QUE" || n == "Charge.Que" || n.find("rpt") != std::string::npos ||
            n.find("Rpt") != std::string::npos || n.find("RPT") != std::string::npos)
            files.push_back(n);
    }
    EXPECT_EQ(files, expected);
    EXPECT_NE(read_file(at("Edit.Rpt")).find("CREDIT CARD BATCH EXCEPTION REPORT"), std::string::npos);
}

TEST_F(BqfixTerminalTest, ARunOnAQueueShowsOnlyTheDeletedCountAndDatesTheReport) {
    std::string queue = std::string(128, ' ') + record("4111111111111111", "123456", "00025.00") +
                        record("4111111111111111", "123456", "-0025.00") +
                        record("5500000000000004", "654321", "00010.00");
    write("charge.que", queue);
    std::string screen =
        term_->type("POS_FAKE_TIME='2024-05-14 14:32:05' " + program_ + " charge.que clean.que edit.rpt");
    EXPECT_EQ(term_->last_code(), 0) << screen;
    EXPECT_NE(screen.find("Records deleted = 2"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("4111111111111111"), std::string::npos) << screen;
    EXPECT_TRUE(read_file(at("clean.que")) == queue.substr(0, 128) + queue.substr(3 * 128));
    std::string report = read_file(at("edit.rpt"));
    // The date line: asctime's form, the pinned day (the clock runs on from the pinned second).
    std::regex dated("File: charge\\.que   -> clean\\.que    Tue May 14 14:3[2-9]:[0-5][0-9] 2024\r\n");
    EXPECT_TRUE(std::regex_search(report, dated)) << report;
}

// A limit of the work tables: one console line, exit 1, the output of an earlier run untouched.
TEST_F(BqfixTerminalTest, LimitsEndTheRunAndKeepTheOlderOutput) {
    const struct {
        const char* name;
        int pairs_or_items;
        bool one_group;
        const char* line;
    } cases[] = {
        {"a group of 101", 101, true, "More than 100 card items with one card and authorization number"},
        {"501 pairs", 501, false, "More than 1000 paired records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string queue(128, ' ');
        for (int i = 0; i < c.pairs_or_items; ++i) {
            if (c.one_group) {
                queue += record("4111111111111111", "123456", "00001.00");
                continue;
            }
            char account[24];
            std::snprintf(account, sizeof account, "4%015d", i);
            queue += record(account, "123456", "00001.00") + record(account, "123456", "-0001.00");
        }
        write("charge.que", queue);
        write("clean.que", "an earlier run's output");
        std::string screen = term_->type(program_ + " charge.que clean.que edit.rpt");
        EXPECT_EQ(term_->last_code(), 1) << screen;
        EXPECT_NE(screen.find(c.line), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Records deleted"), std::string::npos) << screen;
        EXPECT_EQ(read_file(at("clean.que")), "an earlier run's output");
        for (const auto& e : fs::directory_iterator(site_.path())) {
            EXPECT_EQ(e.path().filename().string().find("clean.que.tmp"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace pos::bqfix
