// Hours and minutes held as HHMM numbers (1730 = 17:30) and dates as MMDD (1224 = December 24),
// as the time clock, the timed items and the schedules count them.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Time worked from (date_in, time_in) to (date_out, time_out), as HHMM. With both dates set the
// days between count (a 25-hour shift is 25:00): the date out in `year` (4 digits), the date in in
// the same year, or the year before when it is later in the year. Without both dates an end before
// the start runs past midnight (2300 to 0100 is 02:00).
std::int32_t elapsed_hhmm(std::int16_t date_in, std::int16_t time_in, std::int16_t date_out, std::int16_t time_out,
                          int year);
// The same in the engine clock's year.
std::int32_t elapsed_hhmm(const Engine& e, std::int16_t date_in, std::int16_t time_in, std::int16_t date_out,
                          std::int16_t time_out);
// Adds a signed HHMM value to a signed HHMM total in place (-0130 is minus 1 hour 30); the value is
// left as its absolute value.
void add_hhmm(std::int32_t& total, std::int32_t& value);

// The largest HHMM a 16-bit record field holds: 327:59. A longer time (a shift left open for
// weeks) is stored as that, not wrapped round to a small or negative one.
inline constexpr std::int16_t kLargestHhmmField = 32759;
// The HHMM value as a 16-bit record field holds it: capped at +-327:59.
std::int16_t hhmm_field(std::int32_t hhmm);

// The day number of an MMDD date in a 4-digit year (only differences of day numbers mean
// anything).
std::int32_t mmdd_day_number(std::int16_t mmdd, int year);

// Hours as "HH:MM" in the 5 characters at `at` (the hour blank when 0); hours past 99 (a week's
// hours in a long week) take the column before as well.
void format_hours_hhmm(char* at, std::int32_t hhmm);

// The engine clock's time (HHMM), date (MMDD) and weekday (1 Monday - 7 Sunday), read fresh.
struct ClockNow {
    std::int16_t time = 0;
    std::int16_t date = 0;
    std::int16_t weekday = 1;
    int year = 2000;
};
ClockNow read_clock_now(Engine& e);

}  // namespace pos::engine
