/*
 * Keeps a pinned time in milliseconds that moves only when a test advances it or the engine
 * sleeps, and counts those sleeps.
 */
#include "terminal/engine/testsupport/fake_engine_clock.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace pos::engine::testing {

FakeEngineClock::FakeEngineClock(int year, int month, int day, int hour, int minute, int second)
    : wall_ms_(static_cast<std::int64_t>(platform::make_local_time(year, month, day, hour, minute, second)) * 1000) {}

std::tm FakeEngineClock::local_time() {
    // Whole seconds only: 999 ms past 10:00:00 still reads 10:00:00.
    std::time_t t = static_cast<std::time_t>(wall_ms_ / 1000);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void FakeEngineClock::sleep_ms(int ms) {
    // A negative wait moves nothing back but still counts as one sleep.
    if (ms < 0) ms = 0;
    advance_ms(ms);
    // A peer program that answers in its own time (the credit program) needs the waits to last.
    if (really_sleep) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    slept_ms_ += ms;
    ++sleeps_;
}

// Time passed this way is not added to slept_ms_ or sleeps_.
void FakeEngineClock::advance_ms(std::int64_t ms) {
    wall_ms_ += ms;
    monotonic_ms_ += ms;
}

FakeEngineClock FakeEngineClock::now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return FakeEngineClock(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace pos::engine::testing
