// The window loop of the program with windows: Qt's event loop. A task posted from any thread
// (the engine's requests among them) arrives as an event on the window thread, in the order
// posted; the shell's timers are single-shot QTimers; a wait that keeps the window side
// answering is a nested event loop.
//
// Watched sockets are polled with their own poll events every 20 ms on the window thread: the
// shell watches for events such as a peer's hang-up (POLLRDHUP) that Qt's socket notifiers do
// not report, and it must not be woken again and again by a reply that a request reads later.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

#include "terminal/shell/services/window_loop.h"

namespace pos::shell {

class QtWindowLoop : public QObject, public WindowLoop {
  public:
    static constexpr int kWatchPollMs = 20;

    explicit QtWindowLoop(QObject* parent = nullptr);
    ~QtWindowLoop() override;

    void post(Task task) override;
    int start_timer(int ms, Task task) override;
    void stop_timer(int id) override;
    int watch(int fd, short events, std::function<void(short)> on_event) override;
    void unwatch(int id) override;
    void keep_running_for(int ms) override;

    // The timers running now, by id, with their periods (for the views that show them).
    std::map<int, int> running_timers() const;

  protected:
    bool event(QEvent* e) override;

  private:
    struct Watch {
        int id;
        int fd;
        short events;
        std::function<void(short)> on_event;
        bool removed = false;
    };

    void poll_watches();

    std::map<int, QTimer*> timers_;
    std::vector<Watch> watches_;
    QTimer watch_timer_;
    int next_id_ = 1;
};

}  // namespace pos::shell
