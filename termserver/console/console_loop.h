// The window's loop for the terminal server's document: the sockets are served as soon as the
// document's descriptor is readable (a socket notifier, never a polling timer), frames that wait
// for a file are served when they are due, the status view's 100 ms timer ticks the document, and
// SIGTERM or SIGINT closes it as File > Exit does. Modal dialogs and boxes run this same loop, so
// the relay and the timer go on while one is open.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "termserver/server/ts_document.h"
#include "termserver/window/status_view.h"

namespace pos::tsconsole {

// The view's timer id.
inline constexpr int kTimerId = 1;
// How often the close looks whether the server programs have ended.
inline constexpr int kCloseStepMs = 50;

// From here on SIGTERM and SIGINT are only noted (in a pipe), to be taken by a loop's
// CloseOnSignals: a signal during the start-up closes the program once its loop runs.
bool catch_close_signals();

class ConsoleLoop : public QObject {
  public:
    ConsoleLoop(ts::CVORKDoc& doc, tswindow::CStatusView& view);
    ~ConsoleLoop() override;

    // Starts serving the sockets and the view's timer.
    void Start();
    // SIGTERM and SIGINT (caught by catch_close_signals) close the document; at most one loop at
    // a time takes them.
    void CloseOnSignals();
    // The close of the system: the document is told to close (the server programs are told to
    // stop) and its close steps run until it may close; then `on_closed`.
    void Close();
    bool closing() const { return closing_; }
    bool closed() const { return closed_; }
    std::function<void()> on_closed;

    // After anything done to the document outside the loop (a command queued from the menu): the
    // sockets it now wants are watched and a due frame is served on time.
    void AfterDocument();

  private:
    void Serve();
    int OnTick();
    void CloseStep();

    ts::CVORKDoc& doc_;
    tswindow::CStatusView& view_;
    std::unique_ptr<QSocketNotifier> io_;
    std::unique_ptr<QSocketNotifier> signals_;
    QTimer due_;    // a queued frame due again, or frames read that now have room
    QTimer close_;  // the close's steps
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace pos::tsconsole
