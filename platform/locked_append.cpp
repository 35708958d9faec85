#include "platform/locked_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace pos::platform {
namespace {

// A log holds no card data, so others may read it.
constexpr mode_t kLogMode = 0644;
constexpr std::int64_t kLockRetryMs = 10;

class AppendFd {
  public:
    explicit AppendFd(int fd) : fd_(fd) {}
    ~AppendFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    AppendFd(const AppendFd&) = delete;
    AppendFd& operator=(const AppendFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// flock() rather than fcntl() record locks: an flock belongs to the open file, so it also keeps
// out a second open of the same log in this very process (a POSIX record lock would not, and
// closing any descriptor of the file would drop it), and the trace log writer already uses it.
// 0 once locked, else the error (EWOULDBLOCK when the wait ran out).
int lock_within(int fd, std::int64_t wait_ms) {
    const std::int64_t deadline = monotonic_ms() + (wait_ms > 0 ? wait_ms : 0);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        const std::int64_t left = deadline - monotonic_ms();
        if (left <= 0) return EWOULDBLOCK;
        std::this_thread::sleep_for(std::chrono::milliseconds(left < kLockRetryMs ? left : kLockRetryMs));
    }
}

bool append_whole(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool append_locked(const std::filesystem::path& file, std::string_view bytes, std::int64_t wait_ms) {
    bool writing = false;
    return append_locked_error(file, bytes, wait_ms, &writing) == 0;
}

int append_locked_error(const std::filesystem::path& file, std::string_view bytes, std::int64_t wait_ms,
                        bool* writing) {
    *writing = false;
    AppendFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLogMode));
    if (fd.get() < 0) return errno;
    if (const int error = lock_within(fd.get(), wait_ms); error != 0) return error;
    *writing = true;
    // The end is taken under the lock: another writer may have grown the file since the open.
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0) return errno;
    if (append_whole(fd.get(), bytes)) return 0;
    const int error = errno != 0 ? errno : EIO;
    // A line cut short by a full disk would glue the next writer's line onto its remains.
    while (::ftruncate(fd.get(), end) != 0 && errno == EINTR) {
    }
    return error;
}

}  // namespace pos::platform
