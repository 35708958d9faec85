/*
 * Holds the edited date in three plain int members and moves it to and from a calendar control,
 * leaving day steps and time conversion to the calendar functions.
 */
#include "common/calendar/business_day.h"

namespace pos::calendar {

BusinessDayDate::BusinessDayDate() {
    set(today());
}

void BusinessDayDate::set(const CalendarDate& d) {
    day = d.day;
    month = d.month;
    year = d.year;
}

void BusinessDayDate::SetDate(std::time_t t) {
    set(local_date(t));
}

void BusinessDayDate::NextDay() {
    set(next_day(date()));
}

void BusinessDayDate::ShowOn(CalendarControl& control) const {
    control.SetBackColor(kWhite);
    // Year and month go on before the day, which the control refuses if its month lacks it: from
    // 15 February, putting 31 on first would lose it.
    control.SetYear(static_cast<std::int16_t>(year));
    control.SetMonth(static_cast<std::int16_t>(month));
    control.SetDay(static_cast<std::int16_t>(day));
}

void BusinessDayDate::TakeFrom(const CalendarControl& control) {
    month = control.GetMonth();
    day = control.GetDay();
    year = control.GetYear();
}

}  // namespace pos::calendar
