// Dates of the calendar: year, month 1-12 and day of the month, and the day-by-day arithmetic
// the dialogs do on them. The arithmetic is on the calendar, never on seconds: a local day is 23
// or 25 hours long when the clocks change, so "midnight plus 24 hours" is not always the next day.
#pragma once

#include <compare>
#include <ctime>

namespace pos::calendar {

struct CalendarDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
    // Earlier dates first: by year, then month, then day.
    friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

bool is_leap_year(int year);
// 0 for a month outside 1-12.
int days_in_month(int year, int month);
bool is_valid(const CalendarDate& d);

// One calendar day on or back; months and years roll over.
CalendarDate next_day(const CalendarDate& d);
CalendarDate previous_day(const CalendarDate& d);
// The same day of the next or previous month or year, the day cut to the length of that month.
CalendarDate add_months(const CalendarDate& d, int months);

// The date of `t` in local time.
CalendarDate local_date(std::time_t t);
// Today's local date by the program's clock.
CalendarDate today();

}  // namespace pos::calendar
