/*
 * Drives the document from Qt's event loop. A readable descriptor and the due timer lead to Serve,
 * the view's tick to OnTick, and both finish in AfterDocument, which arms the next wake-up. A
 * signal crosses a pipe into Close, whose steps repeat until the document's close state is 2;
 * closed_ then stops further work.
 */
#include "termserver/console/console_loop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace pos::tsconsole {

namespace {
namespace console_loop {

// The write end of the signal pipe: the handler only writes a byte, the loop reads it.
int g_signal_pipe[2] = {-1, -1};

// Runs in signal context, where write is allowed but most library calls are not. errno is restored
// so the interrupted code still sees its own value.
void on_close_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

bool open_signal_pipe_once() {
    if (g_signal_pipe[0] >= 0) return true;
    // Non-blocking, so drain ends once the pipe is empty, and a full pipe cannot hang the handler.
    // The pipe must exist before the handlers that write to it are installed.
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = on_close_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    return true;
}

void drain(int fd) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

}  // namespace console_loop
}  // namespace

bool catch_close_signals() {
    return console_loop::open_signal_pipe_once();
}

ConsoleLoop::ConsoleLoop(ts::CVORKDoc& doc, tswindow::CStatusView& view) : doc_(doc), view_(view) {
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, [this] { Serve(); });
    close_.setInterval(kCloseStepMs);
    connect(&close_, &QTimer::timeout, this, [this] { CloseStep(); });
}

// The view is not owned and its tick captured this loop, so it must be cleared here.
ConsoleLoop::~ConsoleLoop() {
    view_.tick = nullptr;
}

void ConsoleLoop::Start() {
    if (doc_.io_fd() >= 0) {
        io_ = std::make_unique<QSocketNotifier>(doc_.io_fd(), QSocketNotifier::Read);
        connect(io_.get(), &QSocketNotifier::activated, this, [this] { Serve(); });
    }
    view_.tick = [this] { return OnTick(); };
    view_.StartTimer(kTimerId, ts::kTickMs);
    AfterDocument();
}

void ConsoleLoop::CloseOnSignals() {
    if (!catch_close_signals()) return;
    signals_ = std::make_unique<QSocketNotifier>(console_loop::g_signal_pipe[0], QSocketNotifier::Read);
    connect(signals_.get(), &QSocketNotifier::activated, this, [this] {
        console_loop::drain(console_loop::g_signal_pipe[0]);
        Close();
    });
}

void ConsoleLoop::Serve() {
    if (closed_) return;
    doc_.ServeIo(0);
    AfterDocument();
}

void ConsoleLoop::AfterDocument() {
    if (closed_) return;
    doc_.ArmIo();
    // A wait of 30 ms against a 100 ms tick starts the timer.
    const int wait = doc_.io_wait_ms(ts::kTickMs);
    // Nothing due before the next tick: the descriptor and the timer wake the loop.
    if (wait < ts::kTickMs)
        due_.start(wait);
    else
        due_.stop();
}

int ConsoleLoop::OnTick() {
    if (closed_) return 0;
    if (!doc_.Tick()) {
        // A terminal's shut-down request came due: the ticks stop and the document closes.
        Close();
        return 0;
    }
    AfterDocument();
    return 1;
}

void ConsoleLoop::Close() {
    if (closed_) return;
    closing_ = true;
    doc_.SaveModified();
    // A repeated Close leaves the running interval alone.
    if (!close_.isActive()) close_.start();
    CloseStep();
}

void ConsoleLoop::CloseStep() {
    if (closed_) return;
    doc_.CloseStep();
    if (doc_.close_state() != 2) {
        // The document is still served while it closes.
        AfterDocument();
        return;
    }
    // Set before on_closed, so a call back into the loop returns at once.
    closed_ = true;
    close_.stop();
    due_.stop();
    view_.StopTimer(kTimerId);
    if (io_) io_->setEnabled(false);
    if (on_closed) on_closed();
}

}  // namespace pos::tsconsole
