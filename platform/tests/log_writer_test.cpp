#include "platform/log_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

// Line i of writer w: a tag, then a body whose length varies up to a few kilobytes (longer than
// a pipe buffer or a page, so a line split into several writes would show), then CR LF.
std::string line_of(int writer, int i) {
    std::string tag = "W" + std::to_string(writer) + "-L" + std::to_string(i) + ":";
    std::size_t body = static_cast<std::size_t>((i * 977 + writer * 131) % 6000);
    return tag + std::string(body, static_cast<char>('a' + writer % 26)) + "\r\n";
}

// Every line of the file must be one whole line of some writer, each exactly once.
void expect_whole_lines(const std::string& text, int writers, int lines) {
    std::set<std::string> expected;
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < lines; ++i) expected.insert(line_of(w, i));
    std::size_t pos = 0;
    int seen = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "a line without its end at " << pos;
        std::string line = text.substr(pos, end + 2 - pos);
        ASSERT_EQ(expected.erase(line), 1u)
            << "torn or repeated line at byte " << pos << ": " << line.substr(0, 40);
        ++seen;
        pos = end + 2;
    }
    EXPECT_EQ(seen, writers * lines);
    EXPECT_TRUE(expected.empty());
}

TEST(LogWriter, AppendsAndCreates) {
    testsupport::TempSiteRoot site;
    auto path = site.path() / "X.Log";
    EXPECT_TRUE(append_log_line(path, "one\r\n"));
    EXPECT_TRUE(append_log_line(path, "two\r\n"));
    EXPECT_EQ(site.read("X.Log"), "one\r\ntwo\r\n");
    EXPECT_FALSE(append_log_line(site.path() / "missing-folder/X.Log", "lost\r\n"));
}

TEST(LogWriter, ThreadsWritingAtOnceNeverInterleave) {
    testsupport::TempSiteRoot site;
    auto path = site.path() / "TKV_FS.Log";
    constexpr int kThreads = 8;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < kLines; ++i) EXPECT_TRUE(append_log_line(path, line_of(w, i)));
        });
    }
    for (auto& t : threads) t.join();
    expect_whole_lines(site.read("TKV_FS.Log"), kThreads, kLines);
}

TEST(LogWriter, ProcessesWritingAtOnceNeverInterleave) {
    testsupport::TempSiteRoot site;
    auto path = site.path() / "TKV_TS.Log";
    constexpr int kProcesses = 4;
    constexpr int kLines = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kProcesses; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kLines; ++i) ok = append_log_line(path, line_of(w, i)) && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expect_whole_lines(site.read("TKV_TS.Log"), kProcesses, kLines);
}

}  // namespace
}  // namespace pos::platform
