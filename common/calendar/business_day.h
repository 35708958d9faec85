// The date that the business-day dialog edits: its day, month and year members, how they are put
// on the calendar control when the dialog opens and taken back from it on OK. A dialog that is
// cancelled takes nothing back, so the members keep what they held before it opened.
#pragma once

#include <ctime>

#include "common/calendar/calendar_control.h"
#include "common/calendar/calendar_date.h"

namespace pos::calendar {

class BusinessDayDate {
  public:
    // Today's local date by the program's clock.
    BusinessDayDate();

    // The local date of `t`.
    void SetDate(std::time_t t);
    // One calendar day on.
    void NextDay();

    // The control turns white and shows the members: year, month, then day.
    void ShowOn(CalendarControl& control) const;
    // The members become the control's month, day and year.
    void TakeFrom(const CalendarControl& control);

    CalendarDate date() const { return {year, month, day}; }

    int day = 0;
    int month = 0;
    int year = 0;

  private:
    void set(const CalendarDate& d);
};

}  // namespace pos::calendar
