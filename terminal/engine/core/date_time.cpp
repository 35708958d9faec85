/*
 * Formats HHMM and MMDD numbers into five-character fields, numbers days for date differences, and
 * provides the engine's waits. Time of day comes from the clock fields, which are refreshed on the
 * way, whereas waits use the monotonic clock and so are unaffected when the PC's time is set.
 */
#include "terminal/engine/core/date_time.h"

#include <cstring>

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFirstYear = 1978;
constexpr int kSleepStepMs = 50;
constexpr int kShortPauseMs = 1;

// The plain rule is enough for 1978-2077: the only century year in that span is 2000, which is a
// leap year.
bool leap(int year) { return year % 4 == 0; }

}  // namespace

void format_time_hhmm(std::int16_t hhmm, char* destination) {
    std::memcpy(destination, "  :MM", 5);
    auto hour = static_cast<std::int16_t>(hhmm / 100);
    if (hour != 0) shell::int_to_field(hour, destination, 2);
    shell::short_to_field(static_cast<std::int16_t>(hhmm % 100), destination + 3, 2);
}

void format_date_mmdd(std::int16_t mmdd, char* destination) {
    std::memcpy(destination, "MM/DD", 5);
    shell::int_to_field(static_cast<std::int16_t>(mmdd / 100), destination, 2);
    shell::short_to_field(static_cast<std::int16_t>(mmdd % 100), destination + 3, 2);
}

std::int32_t date_to_day_number(const char* mmddyy) {
    int month = shell::field_to_int(mmddyy, 2);
    int day = shell::field_to_int(mmddyy + 2, 2);
    int yy = shell::field_to_int(mmddyy + 4, 2);
    int year = yy <= 77 ? 2000 + yy : 1900 + yy;
    // Counted from 1978, the earliest year two digits can give here: 123178 is day 365 and 010179
    // is day 366, one apart.
    std::int32_t days = 0;
    for (int y = kFirstYear; y < year; ++y) days += leap(y) ? 366 : 365;
    for (int m = 1; m < month && m <= 12; ++m) days += kMonthLengths[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    return days + day;
}

void time_of_day_seconds(Engine& e, std::int32_t& seconds) {
    std::int16_t unused = 0;
    clock_service(e, kClockRead, unused);
    const ClockState& c = e.state.clock;
    seconds = shell::field_to_int(c.hour, 2) * 3600 + shell::field_to_int(c.minute, 2) * 60 +
              shell::field_to_int(c.second, 2);
}

void wait_seconds(Engine& e, std::int16_t n) {
    std::int64_t deadline = e.clock.monotonic_ms() + std::int64_t{n < 0 ? 0 : n} * 1000;
    for (std::int64_t now = e.clock.monotonic_ms(); now <= deadline; now = e.clock.monotonic_ms()) {
        // The 1 added keeps the sleep above 0 when now equals the deadline, where the loop still
        // runs once more; without it that last millisecond would be spent spinning.
        std::int64_t left = deadline - now + 1;
        e.clock.sleep_ms(static_cast<int>(left < kSleepStepMs ? left : kSleepStepMs));
    }
}

void delay_loop(Engine& e) { e.clock.sleep_ms(kShortPauseMs); }

}  // namespace pos::engine
