/*
 * Does date arithmetic on year, month and day alone, with days_in_month() giving the month lengths
 * for validity, day steps and month moves. Only local_date() and today() depend on the time zone,
 * and today() on the program's clock. The steps expect a valid date and do not check it.
 */
#include "common/calendar/calendar_date.h"

#include <algorithm>

#include "platform/clock.h"

namespace pos::calendar {

namespace {

constexpr int kMonthsInYear = 12;

}  // namespace

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[kMonthsInYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > kMonthsInYear) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool is_valid(const CalendarDate& d) {
    // A month outside 1-12 fails as well, because its length is 0. The year is not limited here.
    return d.day >= 1 && d.day <= days_in_month(d.year, d.month);
}

CalendarDate next_day(const CalendarDate& d) {
    CalendarDate n = d;
    if (++n.day <= days_in_month(n.year, n.month)) return n;
    n.day = 1;
    if (++n.month <= kMonthsInYear) return n;
    n.month = 1;
    ++n.year;
    return n;
}

CalendarDate previous_day(const CalendarDate& d) {
    CalendarDate p = d;
    if (--p.day >= 1) return p;
    if (--p.month < 1) {
        p.month = kMonthsInYear;
        --p.year;
    }
    p.day = days_in_month(p.year, p.month);
    return p;
}

CalendarDate add_months(const CalendarDate& d, int months) {
    // Counts months with January as 0, so years roll over by division: December 2005 plus 1 is
    // 24060 + 11 + 1 = 24072, giving year 2006, remainder 0, month 1.
    const int index = d.year * kMonthsInYear + (d.month - 1) + months;
    CalendarDate r;
    r.year = index / kMonthsInYear;
    r.month = index % kMonthsInYear + 1;
    r.day = std::min(d.day, days_in_month(r.year, r.month));
    return r;
}

CalendarDate local_date(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

CalendarDate today() {
    return local_date(platform::clock().now());
}

}  // namespace pos::calendar
