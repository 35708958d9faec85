// CCalendar: the calendar control, a QCalendarWidget that offers the control's operations under
// their names (GetDay, SetDay, NextDay, ...). The system uses the background colour and the year,
// month and day; the moves (next and previous day, week, month, year, today) are the control's
// methods and move the selection. The fonts, grid and title settings of the old control are
// Qt's own here and have no operations.
#pragma once

#include <QCalendarWidget>
#include <QRect>

#include "common/calendar/calendar_control.h"
#include "common/calendar/calendar_date.h"

namespace pos::calendar {

class CCalendar : public QCalendarWidget, public CalendarControl {
  public:
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;

    // Opens on today's date by the program's clock, white.
    explicit CCalendar(QWidget* parent = nullptr);

    // A control of the id at the rectangle (parent's coordinates).
    static CCalendar* Create(QWidget* parent, const QRect& rect, int id);
    int control_id() const { return id_; }

    ColourValue GetBackColor() const override { return back_colour_; }
    void SetBackColor(ColourValue colour) override;
    std::int16_t GetDay() const override;
    void SetDay(std::int16_t day) override;
    std::int16_t GetMonth() const override;
    void SetMonth(std::int16_t month) override;
    std::int16_t GetYear() const override;
    void SetYear(std::int16_t year) override;

    void NextDay();
    void NextWeek();
    void NextMonth();
    void NextYear();
    void PreviousDay();
    void PreviousWeek();
    void PreviousMonth();
    void PreviousYear();
    void Today();
    void Refresh() { update(); }

    CalendarDate date() const;

  private:
    // Selects the date and shows its month; false (nothing changes) outside the control's range.
    bool select(const CalendarDate& d);

    ColourValue back_colour_ = kWhite;
    int id_ = 0;
};

}  // namespace pos::calendar
