/*
 * Counts arrivals under a mutex and wakes waiters once the lock is free; comparing with a
 * remembered count lets an arrival from before the wait end it.
 */
#include "terminal/shell/bridge/key_arrival.h"

#include <chrono>

namespace pos::shell {

void KeyArrival::notify() {
    {
        std::lock_guard lock(mutex_);
        ++arrivals_;
    }
    cv_.notify_all();
}

std::uint64_t KeyArrival::arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
}

bool KeyArrival::wait_after(std::uint64_t seen, int ms) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return arrivals_ != seen; });
}

}  // namespace pos::shell
