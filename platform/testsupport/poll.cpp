/*
 * Tests the condition before the deadline, so it runs at least once even with a limit of 0, then
 * pauses 10 ms between tries.
 */
#include "platform/testsupport/poll.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace pos::testsupport {

bool poll_for(const std::function<bool()>& done, int limit_ms) {
    const auto deadline = platform::monotonic_ms() + limit_ms;
    while (!done()) {
        if (platform::monotonic_ms() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace pos::testsupport
