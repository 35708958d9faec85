/*
 * Both clock readings come from the platform layer; the sleep blocks the calling thread, and zero
 * or less returns at once.
 */
#include "terminal/engine/core/engine_clock.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace pos::engine {

std::tm SystemEngineClock::local_time() { return platform::local_now(); }

std::int64_t SystemEngineClock::monotonic_ms() { return platform::monotonic_ms(); }

void SystemEngineClock::sleep_ms(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace pos::engine
