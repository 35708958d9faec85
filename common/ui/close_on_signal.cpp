/*
 * Carries SIGTERM and SIGINT out of the signal handler through two pipes. A byte in the first
 * wakes the notifier on the window thread, which empties the pipe and runs the close once; a byte
 * in the second is left unread, so stopped() stays true from then on. The handler can reach
 * globals only, so the two write ends live there and one object at a time can use them.
 */
#include "common/ui/close_on_signal.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace pos::shell {

namespace {

// One program, one close: the write ends the handler uses (the window's pipe, and the one that
// stays readable once a stop came).
int g_signal_pipe_write = -1;
int g_stopped_pipe_write = -1;

void on_close_signal(int) {
    // The signal may land between a failed call and the code that reads its errno.
    const int saved = errno;
    const char b = 1;
    // A full pipe already holds a close.
    for (const int fd : {g_signal_pipe_write, g_stopped_pipe_write}) {
        if (fd < 0) continue;
        // The pipes are non-blocking, so a full one makes this write fail instead of hanging the
        // handler.
        [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
    }
    errno = saved;
}

}  // namespace

CloseOnSignal::CloseOnSignal(std::function<void()> close) : close_(std::move(close)) {
    int stopped[2];
    if (::pipe2(stopped, O_CLOEXEC | O_NONBLOCK) != 0) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(stopped[0]);
        ::close(stopped[1]);
        return;
    }
    // The write ends are in place before sigaction below, so that the first signal already finds
    // them.
    stopped_read_ = stopped[0];
    g_stopped_pipe_write = stopped[1];
    g_signal_pipe_write = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    const int read_end = fds[0];
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, read_end] {
        char buf[16];
        while (::read(read_end, buf, sizeof buf) > 0) {
        }
        // A second signal, say SIGINT after SIGTERM, wakes the notifier again but must not close
        // twice.
        if (closed_) return;
        closed_ = true;
        if (close_) close_();
    });
    struct sigaction sa = {};
    sa.sa_handler = on_close_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    installed_ = ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}

CloseOnSignal::~CloseOnSignal() {
    struct sigaction sa = {};
    // The handler goes first, so that no later signal writes to a descriptor closed below.
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    if (notifier_) {
        // The notifier holds the sole record of this descriptor, and has to be gone before the
        // descriptor is closed.
        const int read_end = static_cast<int>(notifier_->socket());
        notifier_.reset();
        ::close(read_end);
    }
    if (g_signal_pipe_write >= 0) ::close(g_signal_pipe_write);
    g_signal_pipe_write = -1;
    if (g_stopped_pipe_write >= 0) ::close(g_stopped_pipe_write);
    g_stopped_pipe_write = -1;
    if (stopped_read_ >= 0) ::close(stopped_read_);
}

bool CloseOnSignal::stopped() const {
    if (stopped_read_ < 0) return false;
    pollfd p{stopped_read_, POLLIN, 0};
    // A timeout of 0 asks without waiting, and poll leaves the byte in the pipe for the next
    // question.
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace pos::shell
