/*
 * Runs posted tasks, one-shot timers and descriptor callbacks from one pass, run_once, which the
 * other run calls repeat. Only the posted queue is locked, so timers and watches belong to the
 * loop's thread. Tasks and callbacks run with no lock held and may post, start timers or run the
 * loop again, so each is moved out of its container or copied before the call.
 */
#include "terminal/shell/services/window_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/clock.h"

namespace pos::shell {

PollLoop::PollLoop() : wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PollLoop::~PollLoop() {
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void PollLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    // The task is queued before the wake-up is written, so a poll that wakes finds it; the eventfd
    // stays readable if poll has not started yet.
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
}

int PollLoop::start_timer(int ms, Task task) {
    int id = next_id_++;
    timers_.push_back({id, platform::monotonic_ms() + ms, std::move(task)});
    return id;
}

void PollLoop::stop_timer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

int PollLoop::watch(int fd, short events, std::function<void(short)> on_event) {
    int id = next_id_++;
    watches_.push_back({id, fd, events, std::move(on_event)});
    return id;
}

void PollLoop::unwatch(int id) {
    for (auto& w : watches_) {
        // Only marked here, because run_once may still hold poll results for this watch; it erases
        // the entry after the callbacks.
        if (w.id == id) w.removed = true;
    }
}

bool PollLoop::run_posted() {
    bool ran = false;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) break;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
        ran = true;
    }
    return ran;
}

bool PollLoop::run_due_timers() {
    bool ran = false;
    for (;;) {
        const std::int64_t now = platform::monotonic_ms();
        auto due = std::find_if(timers_.begin(), timers_.end(), [now](const Timer& t) { return t.due_ms <= now; });
        if (due == timers_.end()) break;
        // Moved out and erased before the call, since the task may start or stop timers and so
        // invalidate the iterator.
        Task task = std::move(due->task);
        timers_.erase(due);
        task();
        ran = true;
    }
    return ran;
}

int PollLoop::next_timeout(int limit_ms) const {
    if (timers_.empty()) return limit_ms;
    std::int64_t first = timers_.front().due_ms;
    for (const auto& t : timers_) first = std::min(first, t.due_ms);
    // With 30 ms left, a limit of 100 or of -1 gives 30; an overdue timer gives 0, so poll does
    // not block.
    std::int64_t left = std::max<std::int64_t>(0, first - platform::monotonic_ms());
    if (limit_ms < 0) return static_cast<int>(left);
    return static_cast<int>(std::min<std::int64_t>(left, limit_ms));
}

bool PollLoop::run_once(int timeout_ms) {
    // Both run on every pass: a posted call never holds back a timer that is due.
    const bool posted = run_posted();
    const bool timed = run_due_timers();
    if (posted || timed) return true;
    std::vector<pollfd> fds;
    std::vector<int> ids;
    fds.push_back({wake_fd_, POLLIN, 0});
    // Id 0 keeps ids in step with fds; watch ids start at 1.
    ids.push_back(0);
    for (const auto& w : watches_) {
        if (w.removed) continue;
        fds.push_back({w.fd, w.events, 0});
        ids.push_back(w.id);
    }
    int r = ::poll(fds.data(), fds.size(), next_timeout(timeout_ms));
    if (r < 0 && errno != EINTR) return false;
    bool ran = false;
    if (r > 0 && (fds[0].revents & POLLIN)) {
        // One read resets the counter, however many posts raised it.
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(wake_fd_, &count, sizeof count);
    }
    for (std::size_t i = 1; r > 0 && i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // Looked up by id again because an earlier callback, or a loop run inside it, may have
        // removed the watch or moved the entries.
        auto w = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& x) { return x.id == ids[i]; });
        if (w == watches_.end() || w->removed) continue;
        // The callback may add or remove watches: call a copy.
        auto callback = w->on_event;
        callback(fds[i].revents);
        ran = true;
    }
    std::erase_if(watches_, [](const Watch& w) { return w.removed; });
    ran |= run_posted();
    ran |= run_due_timers();
    return ran;
}

void PollLoop::run_until(const std::function<bool()>& done) {
    while (!done()) run_once(100);
}

void PollLoop::run_for(int ms) {
    const std::int64_t end = platform::monotonic_ms() + ms;
    for (;;) {
        std::int64_t left = end - platform::monotonic_ms();
        if (left <= 0) break;
        run_once(static_cast<int>(left));
    }
}

}  // namespace pos::shell
