// Manual-reset events between the threads of one program: once set an event stays set (every
// waiter passes) until reset. Events made in one EventGroup can be waited on together, as a
// worker waits for "stop or work". Waits run on the monotonic clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace pos::shared {

class EventGroup {
  private:
    friend class ManualResetEvent;
    std::mutex mu_;
    std::condition_variable cv_;
};

class ManualResetEvent {
  public:
    ManualResetEvent() : group_(std::make_shared<EventGroup>()) {}
    explicit ManualResetEvent(std::shared_ptr<EventGroup> group) : group_(std::move(group)) {}

    void set();
    void reset();
    bool is_set() const;
    // True when the event is (or becomes) set within `ms` milliseconds.
    bool wait(std::int64_t ms) const;

    // Index of the first set event among `events`, waiting up to `ms` for one; -1 on time-out.
    // All events must belong to one group.
    static int wait_any(std::initializer_list<const ManualResetEvent*> events, std::int64_t ms);

  private:
    std::shared_ptr<EventGroup> group_;
    bool set_ = false;  // guarded by group_->mu_
};

}  // namespace pos::shared
