#include "tools/printersim/sim_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pos::tools {

SimPty::SimPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("posix_openpt: ") + std::strerror(errno);
        if (master_ >= 0) ::close(master_);
        master_ = -1;
        return;
    }
    slave_path_ = name;
    slave_keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_keep_ >= 0 && tcgetattr(slave_keep_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave_keep_, TCSANOW, &t);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

SimPty::~SimPty() {
    if (slave_keep_ >= 0) ::close(slave_keep_);
    if (master_ >= 0) ::close(master_);
}

void SimPty::close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    // The kernel hangs the slave side up after the close, not at once: wait for it, so that the
    // port's next write fails.
    pollfd p{slave_keep_, POLLHUP, 0};
    if (slave_keep_ >= 0) ::poll(&p, 1, 2000);
}

std::size_t SimPty::take(std::string* out) {
    // A read of the master finishes the kernel's hand-over of what the slave wrote before it, so
    // everything written before this call is taken by it.
    std::size_t n = 0;
    char buf[4096];
    while (master_ >= 0) {
        ssize_t r = ::read(master_, buf, sizeof buf);
        if (r > 0) {
            out->append(buf, static_cast<std::size_t>(r));
            n += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        break;
    }
    return n;
}

std::size_t SimPty::unread_by_port() const {
    int n = 0;
    if (slave_keep_ < 0 || ::ioctl(slave_keep_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

}  // namespace pos::tools
