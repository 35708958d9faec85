// Dates, times and waits of the engine.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// HHMM as "HH:MM" in 5 characters: the hour right-justified (blank when 0), minutes zero padded.
void format_time_hhmm(std::int16_t hhmm, char* destination);
// MMDD as "MM/DD" in 5 characters: the month right-justified, the day zero padded.
void format_date_mmdd(std::int16_t mmdd, char* destination);
// A day number of a 6-character MMDDYY date (years 00-77 are 2000-2077, 78-99 1978-1999);
// only differences of day numbers mean anything.
std::int32_t date_to_day_number(const char* mmddyy);

// The local time of day in seconds, read through the clock service.
void time_of_day_seconds(Engine& e, std::int32_t& seconds);

// Waits until more than n seconds have passed by the monotonic clock, sleeping meanwhile, so a
// wait ends across midnight too.
void wait_seconds(Engine& e, std::int16_t n);
// A short fixed pause.
void delay_loop(Engine& e);

}  // namespace pos::engine
