/*
 * Implements set, reset and waiting on top of the one mutex and condition variable that an
 * EventGroup's events share. A waiter tests the flags under that mutex, so a set between its test
 * and its sleep is not lost.
 */
#include "common/services/worker_event.h"

#include <cassert>
#include <chrono>

namespace pos::shared {

void ManualResetEvent::set() {
    {
        std::lock_guard<std::mutex> lock(group_->mu_);
        set_ = true;
    }
    // Waiters on different events share this condition variable, so waking just one could pick a
    // thread whose event is still unset.
    group_->cv_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard<std::mutex> lock(group_->mu_);
    set_ = false;
}

bool ManualResetEvent::is_set() const {
    std::lock_guard<std::mutex> lock(group_->mu_);
    return set_;
}

bool ManualResetEvent::wait(std::int64_t ms) const {
    return wait_any({this}, ms) == 0;
}

int ManualResetEvent::wait_any(std::initializer_list<const ManualResetEvent*> events, std::int64_t ms) {
    if (events.size() == 0) return -1;
    EventGroup& group = *(*events.begin())->group_;
    for ([[maybe_unused]] const ManualResetEvent* e : events) assert(e->group_.get() == &group);

    // Call with the group's mutex held. List order is priority: for {stop, work} with both set it
    // returns 0, the stop event.
    auto first_set = [&] {
        int i = 0;
        for (const ManualResetEvent* e : events) {
            if (e->set_) return i;
            ++i;
        }
        return -1;
    };
    std::unique_lock<std::mutex> lock(group.mu_);
    int found = first_set();
    if (found >= 0 || ms <= 0) return found;
    group.cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return (found = first_set()) >= 0; });
    return found;
}

}  // namespace pos::shared
