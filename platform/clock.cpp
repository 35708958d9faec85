/*
 * Supplies wall time to the process, taken from the injected clock if there is one, else from a
 * pinned start, else from the system, and a separate monotonic counter for spans. local_now()
 * reads through clock() and so follows a pinned time, while monotonic_ms() does not.
 */
#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>

namespace pos::platform {
namespace {

class SystemClock : public Clock {
public:
    std::time_t now() const override { return std::time(nullptr); }
};

// Starts at the pinned time and runs on with the monotonic clock.
class FakeTimeClock : public Clock {
public:
    // 2500 ms after construction now() gives start_ + 2, as the division drops the part second.
    explicit FakeTimeClock(std::time_t start) : start_(start), base_ms_(monotonic_ms()) {}
    std::time_t now() const override {
        return start_ + static_cast<std::time_t>((monotonic_ms() - base_ms_) / 1000);
    }

private:
    std::time_t start_;
    std::int64_t base_ms_;
};

// Not owned: the injected clock must outlive its use here.
const Clock* injected = nullptr;

const Clock& default_clock() {
    // The environment is read once, at the first use; text without all six numbers falls back to
    // the system clock.
    static const Clock* c = [] () -> const Clock* {
        if (const char* s = std::getenv("POS_FAKE_TIME")) {
            int y, mo, d, h, mi, se;
            if (std::sscanf(s, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) == 6) {
                std::time_t t = make_local_time(y, mo, d, h, mi, se);
                if (t != -1) return new FakeTimeClock(t);
            }
        }
        return new SystemClock;
    }();
    return *c;
}

}  // namespace

const Clock& clock() { return injected ? *injected : default_clock(); }

void set_clock(const Clock* c) { injected = c; }

std::tm local_now() {
    std::time_t t = clock().now();
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::time_t make_local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime find out from the zone rules whether summer time applies.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::int64_t monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace pos::platform
