// An engine clock pinned to a local time. Sleeps move the wall clock and the monotonic clock
// together and are only counted, so a wait of seconds runs in no time.
#pragma once

#include <cstdint>
#include <ctime>

#include "terminal/engine/core/engine_clock.h"

namespace pos::engine::testing {

class FakeEngineClock : public EngineClock {
  public:
    FakeEngineClock(int year, int month, int day, int hour, int minute, int second);

    std::tm local_time() override;
    std::int64_t monotonic_ms() override { return monotonic_ms_; }
    void sleep_ms(int ms) override;

    // Pinned at this moment's local time (tests whose files the servers name after their day).
    static FakeEngineClock now();

    void advance_ms(std::int64_t ms);
    // Sleeps also pass on the wall clock while set (the clock still moves by what was slept).
    bool really_sleep = false;
    std::int64_t slept_ms() const { return slept_ms_; }
    int sleeps() const { return sleeps_; }

  private:
    std::int64_t wall_ms_;
    std::int64_t monotonic_ms_ = 1000;
    std::int64_t slept_ms_ = 0;
    int sleeps_ = 0;
};

}  // namespace pos::engine::testing
