#include "platform/log_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

namespace pos::platform {
namespace {

// Another process rotating the log between our open and our lock makes us open it again; this
// many times at most, then the line goes where the last open put it.
constexpr int kOpenTries = 20;

std::mutex& log_mutex() {
    static std::mutex mu;
    return mu;
}

std::atomic<std::uint64_t> max_bytes{kDefaultLogLimits.max_bytes};
std::atomic<int> keep_files{kDefaultLogLimits.keep};

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The log, open for appending and locked against the other processes that write it. The lock is
// taken on the file the name stands for once it is held, so that a writer never appends to a
// file another process has just rotated away. A file system without flock() is written unlocked.
int open_locked(const std::filesystem::path& path, unsigned perms) {
    int fd = -1;
    for (int tries = 0; tries < kOpenTries; ++tries) {
        if (fd >= 0) ::close(fd);
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, perms);
        if (fd < 0) return -1;
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) return fd;
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || same_file(held, named)) return fd;
    }
    return fd;
}

// NAME.keep-1 .. NAME.1 each move up one, NAME becomes NAME.1. False when NAME is still there.
bool rotate(const std::filesystem::path& path, int keep) {
    if (keep <= 0) return ::unlink(path.c_str()) == 0;
    for (int k = keep - 1; k >= 1; --k) {
        if (::rename(rotated_log_path(path, k).c_str(), rotated_log_path(path, k + 1).c_str()) != 0 &&
            errno != ENOENT) {
            return false;
        }
    }
    return ::rename(path.c_str(), rotated_log_path(path, 1).c_str()) == 0;
}

// One write is the normal case; the loop only finishes a write that a signal or a nearly full
// disk cut short.
bool write_all(int fd, std::string_view line) {
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void set_log_limits(LogLimits limits) {
    max_bytes = limits.max_bytes;
    keep_files = limits.keep;
}

LogLimits log_limits() {
    return {max_bytes.load(), keep_files.load()};
}

std::filesystem::path rotated_log_path(const std::filesystem::path& path, int k) {
    std::filesystem::path p = path;
    p += "." + std::to_string(k);
    return p;
}

bool append_log_line(const std::filesystem::path& path, std::string_view line, unsigned perms) {
    std::lock_guard<std::mutex> lock(log_mutex());
    int fd = open_locked(path, perms);
    if (fd < 0) return false;
    const LogLimits limits = log_limits();
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) + line.size() > limits.max_bytes &&
        rotate(path, limits.keep)) {
        // Should the new file not open, the line goes to the one just rotated rather than nowhere.
        int fresh = open_locked(path, perms);
        if (fresh >= 0) {
            ::close(fd);
            fd = fresh;
        }
    }
    bool ok = write_all(fd, line);
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace pos::platform
