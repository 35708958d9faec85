#include "platform/log_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace pos::platform {
namespace {

std::mutex& log_mutex() {
    static std::mutex mu;
    return mu;
}

}  // namespace

bool append_log_line(const std::filesystem::path& path, std::string_view line, unsigned perms) {
    std::lock_guard<std::mutex> lock(log_mutex());
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, perms);
    if (fd < 0) return false;
    // One write is the normal case; the loop only finishes a write that a signal or a nearly
    // full disk cut short.
    const char* p = line.data();
    std::size_t left = line.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace pos::platform
