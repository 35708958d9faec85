// The day of business the manual closing works with: a local calendar date, compared and moved on
// by the calendar, never by seconds (a local day is 23 or 25 hours long when the clocks change).
#pragma once

#include <compare>
#include <ctime>

namespace pos::backoffice {

struct Day {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    friend auto operator<=>(const Day&, const Day&) = default;
};

// The local date of `t`.
Day local_day(std::time_t t);
// The calendar day after `d`; months and years roll over.
Day day_after(const Day& d);

}  // namespace pos::backoffice
