// SIGTERM and SIGINT end Pelmora as a close of its main window does: the engine stopped at its
// request, the links closed, the files closed, the single-instance lock given back. The handler
// only writes a byte into a pipe; the window thread reads it and runs the close. A program that
// waits outside its window's loop (a connection tried before the window shows, a reply awaited)
// watches stopped_fd(), which the handler makes readable too and nobody drains, so that such a wait
// ends at the signal and what follows it sees the stop.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace pos::shell {

class CloseOnSignal {
  public:
    // Window thread, after the QApplication is made. `close` runs on the window thread, once.
    explicit CloseOnSignal(std::function<void()> close);
    ~CloseOnSignal();
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then end the
    // program as before).
    bool installed() const { return installed_; }
    // Readable from the first SIGTERM or SIGINT on, and for good (-1 when not installed): poll it
    // beside a wait, or with no timeout to ask whether a stop came.
    int stopped_fd() const { return stopped_read_; }
    // Whether a stop has come.
    bool stopped() const;

  private:
    std::function<void()> close_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int stopped_read_ = -1;
    bool installed_ = false;
    bool closed_ = false;
};

}  // namespace pos::shell
