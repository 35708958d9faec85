/*
 * Waits for a byte count by raising the socket's receive low-water mark to that count and then
 * polling, so one wake-up can cover the whole amount. FIONREAD decides whether the wait succeeded;
 * poll only tells when to count again. The mark goes back to 1 after each poll, so that later
 * waits on the socket wake at the first byte.
 */
#include "common/hostlink/socket_wait.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"

namespace pos::shell {

namespace {

// The kernel reports the socket readable only once this many bytes wait (or the peer closes),
// so waiting for the rest of a frame does not wake for every segment.
void set_low_water(int fd, int bytes) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes);
}

}  // namespace

long bytes_waiting(int fd) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) < 0) return -1;
    return n;
}

bool peer_has_closed(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    int r = ::poll(&p, 1, 0);
    return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

PendingWait wait_for_pending(int fd, long count, int timeout_ms, int stop_fd) {
    if (count < 1) count = 1;
    const std::int64_t deadline = platform::monotonic_ms() + timeout_ms;
    for (;;) {
        long pending = bytes_waiting(fd);
        if (pending < 0) return PendingWait::kError;
        if (pending >= count) return PendingWait::kReady;
        std::int64_t left = deadline - platform::monotonic_ms();
        if (left <= 0) return PendingWait::kTimedOut;
        set_low_water(fd, static_cast<int>(count));
        pollfd p[2] = {{fd, static_cast<short>(POLLIN | POLLRDHUP), 0}, {stop_fd, POLLIN, 0}};
        int r = ::poll(p, stop_fd >= 0 ? 2 : 1, static_cast<int>(left));
        // Saved first, since the setsockopt call in the next line may overwrite errno.
        int poll_errno = errno;
        set_low_water(fd, 1);
        if (r < 0) {
            if (poll_errno == EINTR) continue;
            return PendingWait::kError;
        }
        if (r > 0 && stop_fd >= 0 && p[1].revents != 0) return PendingWait::kStopped;
        if (r > 0 && (p[0].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) {
            // Counted again because the last bytes can arrive together with the close.
            pending = bytes_waiting(fd);
            return pending >= count ? PendingWait::kReady : PendingWait::kClosed;
        }
    }
}

}  // namespace pos::shell
