/*
 * Keeps the selected date in the Qt widget itself rather than in a member of its own. The setters
 * and moves work on a copy of it from date() and pass the result to select(), which changes the
 * selection and the page together or not at all. They ignore its answer, so a move past either end
 * of the range leaves the date where it was.
 */
#include "common/calendar/calendar.h"

#include <QDate>
#include <QPalette>
#include <algorithm>

namespace pos::calendar {

namespace {

constexpr int kDaysInWeek = 7;
constexpr int kMonthsInYear = 12;

// Red is the low byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor screen_colour(ColourValue c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

CCalendar::CCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setMinimumDate(QDate(kFirstYear, 1, 1));
    setMaximumDate(QDate(kLastYear, kMonthsInYear, 31));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    SetBackColor(kWhite);
    select(today());
}

// A parent deletes the control along with itself; with a null parent the caller has to delete it.
CCalendar* CCalendar::Create(QWidget* parent, const QRect& rect, int id) {
    auto* c = new CCalendar(parent);
    c->setGeometry(rect);
    c->id_ = id;
    c->show();
    return c;
}

void CCalendar::SetBackColor(ColourValue colour) {
    back_colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Base, screen_colour(colour));
    p.setColor(QPalette::Window, screen_colour(colour));
    setPalette(p);
    setAutoFillBackground(true);
}

CalendarDate CCalendar::date() const {
    const QDate d = selectedDate();
    return {d.year(), d.month(), d.day()};
}

bool CCalendar::select(const CalendarDate& d) {
    if (!is_valid(d) || d.year < kFirstYear || d.year > kLastYear) return false;
    setSelectedDate(QDate(d.year, d.month, d.day));
    setCurrentPage(d.year, d.month);
    return true;
}

std::int16_t CCalendar::GetDay() const {
    return static_cast<std::int16_t>(date().day);
}
std::int16_t CCalendar::GetMonth() const {
    return static_cast<std::int16_t>(date().month);
}
std::int16_t CCalendar::GetYear() const {
    return static_cast<std::int16_t>(date().year);
}

void CCalendar::SetDay(std::int16_t day) {
    CalendarDate d = date();
    d.day = day;
    select(d);
}

void CCalendar::SetMonth(std::int16_t month) {
    if (month < 1 || month > kMonthsInYear) return;
    CalendarDate d = date();
    d.month = month;
    d.day = std::min(d.day, days_in_month(d.year, d.month));
    select(d);
}

// 29 February 2024 set to 2023 becomes the 28th. A year out of range is left to select(), which
// drops the cut day with it.
void CCalendar::SetYear(std::int16_t year) {
    CalendarDate d = date();
    d.year = year;
    d.day = std::min(d.day, days_in_month(d.year, d.month));
    select(d);
}

void CCalendar::NextDay() {
    select(next_day(date()));
}
void CCalendar::PreviousDay() {
    select(previous_day(date()));
}

// The seven steps run on a copy that is selected once, so a week reaching past the last year is
// refused whole instead of stopping partway.
void CCalendar::NextWeek() {
    CalendarDate d = date();
    for (int i = 0; i < kDaysInWeek; ++i) d = next_day(d);
    select(d);
}

void CCalendar::PreviousWeek() {
    CalendarDate d = date();
    for (int i = 0; i < kDaysInWeek; ++i) d = previous_day(d);
    select(d);
}

// A day once cut is not restored: 31 January 2023 goes to 28 February, and PreviousMonth() then
// gives 28 January.
void CCalendar::NextMonth() {
    select(add_months(date(), 1));
}
void CCalendar::PreviousMonth() {
    select(add_months(date(), -1));
}
void CCalendar::NextYear() {
    select(add_months(date(), kMonthsInYear));
}
void CCalendar::PreviousYear() {
    select(add_months(date(), -kMonthsInYear));
}
void CCalendar::Today() {
    select(today());
}

}  // namespace pos::calendar
