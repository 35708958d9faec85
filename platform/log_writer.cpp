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

std::mutex& log_mutex() {
    static std::mutex mu;
    return mu;
}

std::atomic<std::uint64_t> max_bytes{kDefaultLogLimits.max_bytes};
std::atomic<int> keep_files{kDefaultLogLimits.keep};

// The lock that the writers of every log in one folder take, whatever process they are in: the
// folder's own, since the log files themselves are renamed away under the writers by a rotation
// (a lock on a file that has just become NAME.1 would let a second writer rotate at the same
// time). Without the folder, or on a file system without flock(), the line is written unlocked.
class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& log) {
        std::filesystem::path folder = log.parent_path();
        if (folder.empty()) folder = ".";
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int rc;
        while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_ = -1;
};

int open_for_append(const std::filesystem::path& path, unsigned perms) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, perms);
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
    FolderLock folder(path);
    int fd = open_for_append(path, perms);
    if (fd < 0) return false;
    const LogLimits limits = log_limits();
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) + line.size() > limits.max_bytes &&
        rotate(path, limits.keep)) {
        // Should the new file not open, the line goes to the one just rotated rather than nowhere.
        int fresh = open_for_append(path, perms);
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
