// SIGTERM and SIGINT end Pelmora as a close of its main window does: the engine stopped at its
// request, the links closed, the files closed, the single-instance lock given back. The handler
// only writes a byte into a pipe; the window thread reads it and runs the close.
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

  private:
    std::function<void()> close_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
    bool closed_ = false;
};

}  // namespace pos::shell
