#include "platform/log_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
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

// Sets the limits of the process's logs for one test and puts the defaults back after it.
class LimitsForTest {
public:
    explicit LimitsForTest(LogLimits limits) { set_log_limits(limits); }
    ~LimitsForTest() { set_log_limits(kDefaultLogLimits); }
};

// "L<n>" filled with dots to `bytes` bytes, CR LF included.
std::string numbered(int n, std::size_t bytes) {
    std::string head = "L" + std::to_string(n);
    return head + std::string(bytes - head.size() - 2, '.') + "\r\n";
}

std::string numbered_run(int first, int last, std::size_t bytes) {
    std::string s;
    for (int n = first; n <= last; ++n) s += numbered(n, bytes);
    return s;
}

TEST(LogWriter, RotatesBeforeALineWouldPassTheBoundAndKeepsTheNewestFiles) {
    testsupport::TempSiteRoot site;
    LimitsForTest limits({1000, 2});
    auto path = site.path() / "TKV_FS.Log";
    EXPECT_EQ(rotated_log_path(path, 2), site.path() / "TKV_FS.Log.2");
    for (int n = 1; n <= 30; ++n) ASSERT_TRUE(append_log_line(path, numbered(n, 100)));
    // Ten lines of 100 bytes fill a file to the bound; the eleventh begins the next one.
    EXPECT_EQ(site.read("TKV_FS.Log"), numbered_run(21, 30, 100));
    EXPECT_EQ(site.read("TKV_FS.Log.1"), numbered_run(11, 20, 100));
    EXPECT_EQ(site.read("TKV_FS.Log.2"), numbered_run(1, 10, 100));

    ASSERT_TRUE(append_log_line(path, numbered(31, 100)));
    EXPECT_EQ(site.read("TKV_FS.Log"), numbered(31, 100));
    EXPECT_EQ(site.read("TKV_FS.Log.1"), numbered_run(21, 30, 100));
    EXPECT_EQ(site.read("TKV_FS.Log.2"), numbered_run(11, 20, 100));
    EXPECT_FALSE(std::filesystem::exists(site.path() / "TKV_FS.Log.3"));

    // A line longer than the bound gets a file of its own, whole.
    ASSERT_TRUE(append_log_line(path, numbered(32, 2500)));
    ASSERT_TRUE(append_log_line(path, numbered(33, 100)));
    EXPECT_EQ(site.read("TKV_FS.Log"), numbered(33, 100));
    EXPECT_EQ(site.read("TKV_FS.Log.1"), numbered(32, 2500));
    EXPECT_EQ(site.read("TKV_FS.Log.2"), numbered(31, 100));
}

TEST(LogWriter, TheLineIsWrittenWhenTheLogCannotBeRotated) {
    testsupport::TempSiteRoot site;
    LimitsForTest limits({150, 1});
    auto path = site.path() / "TKV_TS.Log";
    ASSERT_TRUE(append_log_line(path, numbered(1, 100)));
    // Where the rotated file would go stands a folder that a file cannot replace.
    site.write("TKV_TS.Log.1/keep", "x");
    ASSERT_TRUE(append_log_line(path, numbered(2, 100)));
    EXPECT_EQ(site.read("TKV_TS.Log"), numbered_run(1, 2, 100));
}

// The log's files from the oldest rotated one to the current one, one text.
std::string whole_log(const std::filesystem::path& path, int keep) {
    std::string text;
    for (int k = keep; k >= 1; --k) text += testsupport::read_file(rotated_log_path(path, k));
    return text + testsupport::read_file(path);
}

// Across the rotations each writer's lines come in the order written, and no file holds more
// than the bound unless it is one line alone.
void expect_order_and_bound(const std::filesystem::path& path, int keep, std::uint64_t bound) {
    std::map<int, int> last_of_writer;
    std::string text = whole_log(path, keep);
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        int w = 0, i = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + pos, "W%d-L%d:", &w, &i), 2);
        auto seen = last_of_writer.find(w);
        if (seen != last_of_writer.end()) {
            EXPECT_GT(i, seen->second) << "writer " << w;
        }
        last_of_writer[w] = i;
        pos = end + 2;
    }
    for (int k = 0; k <= keep; ++k) {
        auto file = k == 0 ? path : rotated_log_path(path, k);
        std::string f = testsupport::read_file(file);
        if (f.empty()) continue;
        bool one_line = f.find("\r\n") == f.size() - 2;
        EXPECT_TRUE(f.size() <= bound || one_line) << file << " holds " << f.size() << " bytes";
    }
}

// Room for every rotated file, so that each line can be found again.
constexpr LogLimits kSmallLimits{64 * 1024, 400};

TEST(LogWriter, ThreadsWritingAtOnceAcrossRotationsLoseNothing) {
    testsupport::TempSiteRoot site;
    LimitsForTest limits(kSmallLimits);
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
    ASSERT_TRUE(std::filesystem::exists(rotated_log_path(path, 10))) << "the test must rotate";
    expect_whole_lines(whole_log(path, kSmallLimits.keep), kThreads, kLines);
    expect_order_and_bound(path, kSmallLimits.keep, kSmallLimits.max_bytes);
}

TEST(LogWriter, ProcessesWritingAtOnceAcrossRotationsLoseNothing) {
    testsupport::TempSiteRoot site;
    LimitsForTest limits(kSmallLimits);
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
    ASSERT_TRUE(std::filesystem::exists(rotated_log_path(path, 5))) << "the test must rotate";
    expect_whole_lines(whole_log(path, kSmallLimits.keep), kProcesses, kLines);
    expect_order_and_bound(path, kSmallLimits.keep, kSmallLimits.max_bytes);
}

}  // namespace
}  // namespace pos::platform
