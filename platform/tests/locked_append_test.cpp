/*
 * Tests append_locked() against other writers, played by a LockHolder in this process or by forked
 * children. The tests with one writer cover creating a file, keeping its old text and failing to
 * open it. Those with a LockHolder steer the call through the lock: refused while it is held,
 * completed after release. The last test lets four processes fill one log, then checks the text
 * against the full set of lines they meant to write.
 */
#include "platform/locked_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::platform {
namespace {

using testsupport::read_file;

// Another writer: its own open of the file, holding the exclusive lock until released.
class LockHolder {
  public:
    // LOCK_NB makes a lock that is already taken show as locked() false instead of hanging the
    // test.
    explicit LockHolder(const std::filesystem::path& p)
        : fd_(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    // Closing the only descriptor of this open drops its flock. Setting fd_ to -1 lets the
    // destructor call this again after an explicit release.
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    bool locked_ = false;
};

// How many descriptors of this process are open on `p`.
int opens_of_file(const std::filesystem::path& p) {
    // Compares link targets, so `p` must be absolute and free of symbolic links. A link that
    // cannot be read gives an empty path and is not counted; an unreadable folder gives 0.
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ec2;
        if (std::filesystem::read_symlink(e.path(), ec2) == p) ++n;
    }
    return n;
}

TEST(LockedAppend, CreatesMissingFileAndNeverTruncates) {
    testsupport::TempSiteRoot site;
    const auto log = site.path() / "Cmn.Log";
    ASSERT_TRUE(append_locked(log, "one\r\n", 0));
    ASSERT_TRUE(append_locked(log, "two\r\n", 0));
    EXPECT_EQ(read_file(log), "one\r\ntwo\r\n");

    const auto old = site.write("Old.Log", "kept line\r\n");
    ASSERT_TRUE(append_locked(old, "new\r\n", 0));
    EXPECT_EQ(read_file(old), "kept line\r\nnew\r\n");
}

TEST(LockedAppend, FailsWithoutAFileToWrite) {
    testsupport::TempSiteRoot site;
    EXPECT_FALSE(append_locked(site.path() / "missing" / "Cmn.Log", "x\r\n", 0));
    const auto folder = site.mkdir("Cmn.Log");
    EXPECT_FALSE(append_locked(folder, "x\r\n", 0));
}

// A second open in this same process counts as another writer: the lock is the open file's.
TEST(LockedAppend, GivesUpAfterTheWaitWhileAnotherWriterHoldsTheLock) {
    testsupport::TempSiteRoot site;
    const auto log = site.write("Cmn.Log", "before\r\n");
    LockHolder holder(log);
    ASSERT_TRUE(holder.locked());

    const std::int64_t start = monotonic_ms();
    EXPECT_FALSE(append_locked(log, "dropped\r\n", 80));
    EXPECT_GE(monotonic_ms() - start, 80);
    EXPECT_EQ(read_file(log), "before\r\n");

    holder.release();
    EXPECT_TRUE(append_locked(log, "after\r\n", 0));
    EXPECT_EQ(read_file(log), "before\r\nafter\r\n");
}

TEST(LockedAppend, WritesOnceTheLockIsLetGoDuringTheWait) {
    testsupport::TempSiteRoot site;
    const auto log = site.write("Cmn.Log", "before\r\n");
    LockHolder holder(log);
    ASSERT_TRUE(holder.locked());

    // -1 while the call runs, then 1 for written or 0 for failed.
    std::atomic<int> result{-1};
    std::thread writer([&] { result = append_locked(log, "waited\r\n", 60'000) ? 1 : 0; });
    // Let go only once the writer has the file open, so that it meets the lock.
    const std::int64_t deadline = monotonic_ms() + 30'000;
    // The holder's descriptor is the first, the writer's the second. The 30 s deadline lies below
    // the writer's 60 s wait, so the release comes before the writer would give up.
    while (opens_of_file(log) < 2 && result == -1 && monotonic_ms() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, -1) << "written while the lock was held";
    EXPECT_EQ(read_file(log), "before\r\n");
    holder.release();
    writer.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(read_file(log), "before\r\nwaited\r\n");
}

// Line i of writer w: long enough (up to several kilobytes) that a line written in pieces, or
// two writers at one end of the file, would show.
std::string appended_line(int writer, int i) {
    const std::string tag = "W" + std::to_string(writer) + "-L" + std::to_string(i) + ":";
    const auto body = static_cast<std::size_t>((i * 977 + writer * 131) % 7000);
    return tag + std::string(body, static_cast<char>('a' + writer)) + "\r\n";
}

TEST(LockedAppend, WritersInSeveralProcessesNeverInterleave) {
    testsupport::TempSiteRoot site;
    const auto log = site.path() / "Cmn.Log";
    // At most ten writers: the check below takes the writer from the single digit after the W.
    constexpr int kWriters = 4;
    constexpr int kLines = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child ends through _exit, so it runs neither the rest of the test nor exit
            // handlers inherited from the parent; its status carries the outcome.
            int failures = 0;
            for (int i = 0; i < kLines; ++i) failures += !append_locked(log, appended_line(w, i), 60'000);
            ::_exit(failures > 0 ? 1 : 0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> expected;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kLines; ++i) expected.insert(appended_line(w, i));
    const std::string text = read_file(log);
    std::vector<int> next_of_writer(kWriters, 0);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "a line without its end at " << pos;
        const std::string line = text.substr(pos, end + 2 - pos);
        // A line that is found leaves the set, so a second copy erases nothing, and what remains
        // at the end was never written.
        ASSERT_EQ(expected.erase(line), 1u) << "torn or repeated line at byte " << pos;
        // Each writer's own lines stay in the order it wrote them.
        const int w = line[1] - '0';
        EXPECT_EQ(line.substr(0, line.find(':') + 1),
                  "W" + std::to_string(w) + "-L" + std::to_string(next_of_writer[w]++) + ":");
        pos = end + 2;
    }
    EXPECT_TRUE(expected.empty()) << expected.size() << " lines missing";
}

}  // namespace
}  // namespace pos::platform
