/*
 * Opens a pseudo-terminal master and moves bytes through it under time limits. The master is
 * non-blocking: each call tries the transfer first and only waits in wait_for() when nothing can
 * move, against one deadline fixed at its start, except that drain() sets a new one for each wait.
 * Once the master is closed or could not be made, writes fail and reads return empty.
 */
#include "platform/testsupport/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace pos::testsupport {
namespace {

// Waits for `events` on fd until the monotonic deadline; true when ready.
bool wait_for(int fd, short events, std::int64_t deadline) {
    for (;;) {
        // Worked out again on each turn, so a signal that interrupts poll does not lengthen the
        // wait. A deadline already past becomes 0, which still checks the descriptor once.
        std::int64_t left = deadline - platform::monotonic_ms();
        if (left < 0) left = 0;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("posix_openpt: ") + std::strerror(errno);
        if (master_ >= 0) close(master_);
        master_ = -1;
        return;
    }
    slave_path_ = name;
    // Held open because the raw mode set below could be lost, and master reads could fail with
    // EIO, once the last slave descriptor closes.
    slave_keep_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_keep_ >= 0 && tcgetattr(slave_keep_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave_keep_, TCSANOW, &t);
    }
    // Without this a read or write on the master could block past its deadline.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    if (slave_keep_ >= 0) close(slave_keep_);
    if (master_ >= 0) close(master_);
}

void PtyPair::close_master() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

bool PtyPair::write(std::string_view bytes, int timeout_ms) {
    if (master_ < 0) return false;
    std::int64_t deadline = platform::monotonic_ms() + timeout_ms;
    while (!bytes.empty()) {
        ssize_t r = ::write(master_, bytes.data(), bytes.size());
        if (r > 0) {
            // A write may take only part of the bytes; the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(r));
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (!wait_for(master_, POLLOUT, deadline)) return false;
    }
    return true;
}

std::string PtyPair::read(std::size_t n, int timeout_ms) {
    std::string out;
    if (master_ < 0) return out;
    std::int64_t deadline = platform::monotonic_ms() + timeout_ms;
    char buf[512];
    while (out.size() < n) {
        // Never asks for more than is still missing, so later bytes stay queued for the next call.
        ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
        if (r > 0) {
            out.append(buf, static_cast<std::size_t>(r));
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) break;  // EIO: no slave open now
        if (!wait_for(master_, POLLIN, deadline)) break;
    }
    return out;
}

std::string PtyPair::read_until(std::string_view end, int timeout_ms) {
    std::string out;
    std::int64_t deadline = platform::monotonic_ms() + timeout_ms;
    while (out.find(end) == std::string::npos) {
        std::int64_t left = deadline - platform::monotonic_ms();
        if (left <= 0) break;
        // One byte at a time, so nothing after `end` is taken from the terminal and lost to the
        // next read.
        std::string c = read(1, static_cast<int>(left));
        if (c.empty()) break;
        out += c;
    }
    return out;
}

std::string PtyPair::drain(int quiet_ms) {
    std::string out;
    char buf[512];
    while (master_ >= 0) {
        ssize_t r = ::read(master_, buf, sizeof buf);
        if (r > 0) {
            out.append(buf, static_cast<std::size_t>(r));
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) break;
        // The quiet time starts afresh after each burst, so a device that keeps sending keeps this
        // loop running.
        if (!wait_for(master_, POLLIN, platform::monotonic_ms() + quiet_ms)) break;
    }
    return out;
}

}  // namespace pos::testsupport
