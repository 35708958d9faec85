// The one source of local time for every program. Tests pin it with an injected clock;
// whole programs are pinned with POS_FAKE_TIME ("YYYY-MM-DD HH:MM:SS", local time), from which
// the clock then runs on at the real pace so that timers still fire.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace pos::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the epoch.
    virtual std::time_t now() const = 0;
};

// A clock that stands still until told to move.
class FixedClock : public Clock {
public:
    explicit FixedClock(std::time_t t) : t_(t) {}
    std::time_t now() const override { return t_; }
    void set(std::time_t t) { t_ = t; }
    void advance(std::time_t seconds) { t_ += seconds; }

private:
    std::time_t t_;
};

// The process clock: the injected one if any, else POS_FAKE_TIME, else the system clock.
const Clock& clock();
// Injects a clock (nullptr restores the default). Not thread-safe: set it before threads start.
void set_clock(const Clock* c);

// now() broken down in local time.
std::tm local_now();
// Builds a local time_t from its fields (month 1-12); -1 when the fields are not a time.
std::time_t make_local_time(int year, int month, int day, int hour, int minute, int second);

// Milliseconds of the monotonic clock, for waits and time-outs (never the wall clock).
std::int64_t monotonic_ms();

}  // namespace pos::platform
