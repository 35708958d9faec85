/*
 * Runs posted tasks, one-shot timers and socket watches on Qt's event loop. Posted tasks travel as
 * TaskEvents and run in event(), while a shared repeating timer drives poll_watches for as long as
 * there are watches. Timers and watches take their ids from one counter, so an id names only one
 * of them. Callbacks may start or stop timers and watches, so entries are looked up again by id
 * instead of being held across a call.
 */
#include "terminal/shell/window/qt_window_loop.h"

#include <poll.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <algorithm>

namespace pos::shell {

namespace {

// A posted task: the event that stands for the window message the engine's bridge posted.
const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::User + 200);

class TaskEvent : public QEvent {
  public:
    explicit TaskEvent(WindowLoop::Task task) : QEvent(kTaskEvent), task_(std::move(task)) {}
    void run() { task_(); }

  private:
    WindowLoop::Task task_;
};

}  // namespace

QtWindowLoop::QtWindowLoop(QObject* parent) : QObject(parent) {
    watch_timer_.setInterval(kWatchPollMs);
    connect(&watch_timer_, &QTimer::timeout, this, [this] { poll_watches(); });
}

QtWindowLoop::~QtWindowLoop() {
    for (auto& [id, timer] : timers_) delete timer;
}

// postEvent may be called from any thread and takes ownership of the event, which Qt deletes after
// delivery.
void QtWindowLoop::post(Task task) { QCoreApplication::postEvent(this, new TaskEvent(std::move(task))); }

bool QtWindowLoop::event(QEvent* e) {
    if (e->type() == kTaskEvent) {
        static_cast<TaskEvent*>(e)->run();
        return true;
    }
    return QObject::event(e);
}

int QtWindowLoop::start_timer(int ms, Task task) {
    const int id = next_id_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, [this, id, task = std::move(task)] {
        // The entry goes before the task runs, so the task can start new timers, and stopping its
        // own id does nothing. deleteLater is needed because the timer is still emitting timeout.
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->deleteLater();
        timers_.erase(it);
        task();
    });
    timers_[id] = timer;
    timer->start();
    return id;
}

void QtWindowLoop::stop_timer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

std::map<int, int> QtWindowLoop::running_timers() const {
    std::map<int, int> running;
    for (const auto& [id, timer] : timers_) running[id] = timer->interval();
    return running;
}

int QtWindowLoop::watch(int fd, short events, std::function<void(short)> on_event) {
    const int id = next_id_++;
    watches_.push_back({id, fd, events, std::move(on_event)});
    if (!watch_timer_.isActive()) watch_timer_.start();
    return id;
}

void QtWindowLoop::unwatch(int id) {
    for (auto& w : watches_) {
        // Only marked here: poll_watches may be going through its snapshot, and it erases marked
        // entries at its next round.
        if (w.id == id) w.removed = true;
    }
}

void QtWindowLoop::poll_watches() {
    std::erase_if(watches_, [](const Watch& w) { return w.removed; });
    if (watches_.empty()) {
        watch_timer_.stop();
        return;
    }
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& w : watches_) {
        fds.push_back({w.fd, w.events, 0});
        ids.push_back(w.id);
    }
    // A timeout of 0 keeps the window thread from blocking; with nothing ready, or on an error,
    // the next tick tries again.
    if (::poll(fds.data(), fds.size(), 0) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        auto w = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& x) { return x.id == ids[i]; });
        // An earlier callback of this round may have removed this watch.
        if (w == watches_.end() || w->removed) continue;
        // The callback may add or remove watches: call a copy.
        auto callback = w->on_event;
        callback(fds[i].revents);
    }
}

void QtWindowLoop::keep_running_for(int ms) {
    QEventLoop nested;
    // Posted tasks, timers and watches go on running inside this wait, so the caller's state can
    // change before it returns.
    QTimer::singleShot(ms, &nested, &QEventLoop::quit);
    nested.exec();
}

}  // namespace pos::shell
