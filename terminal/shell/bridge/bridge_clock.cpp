/*
 * Blocks the calling thread in real time: on the caller's condition variable, in a plain sleep, or
 * on the key arrivals.
 */
#include "terminal/shell/bridge/bridge_clock.h"

#include <chrono>
#include <thread>

namespace pos::shell {

bool SteadyBridgeClock::wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             std::optional<std::int64_t> timeout_ms, const std::function<bool()>& done) {
    if (!timeout_ms) {
        cv.wait(lock, done);
        return true;
    }
    // At the timeout done() is checked once more with the lock held, so a completion whose notify
    // came late still returns true.
    return cv.wait_for(lock, std::chrono::milliseconds(*timeout_ms), done);
}

void SteadyBridgeClock::pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SteadyBridgeClock::wait_for_key(const KeyArrival& keys, std::uint64_t seen, int ms) { keys.wait_after(seen, ms); }

}  // namespace pos::shell
