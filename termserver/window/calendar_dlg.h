// The business-day dialog: the calendar control over OK and Cancel, editing a day, month and year.
// Opening puts the date on the control (white, then year, month, day); OK takes the control's date
// back; Cancel leaves the date as it was set before opening. The manual closing reaches it, and
// its boxes, through QtClosingUi.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

#include "termserver/backoffice/manual_closing.h"
#include "common/calendar/business_day.h"
#include "common/calendar/calendar.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

class CCalendarDlg : public QDialog {
  public:
    static constexpr int kResource = 163;
    static constexpr int kCalendarId = 1134;

    // Opens on today's date by the program's clock.
    explicit CCalendarDlg(QWidget* parent = nullptr);

    void SetDate(std::time_t t) { date_.SetDate(t); }
    void NextDay() { date_.NextDay(); }
    calendar::BusinessDayDate& date() { return date_; }
    calendar::CCalendar& control() { return *calendar_; }

    // Puts the date on the control and runs the dialog; QDialog::Accepted after OK.
    int DoModal(const DialogRunner& run = run_modally);
    void accept() override;

  private:
    calendar::BusinessDayDate date_;
    calendar::CCalendar* calendar_;
};

class QtClosingUi : public backoffice::ClosingUi {
  public:
    QtClosingUi(QWidget* owner, MessageBoxes& boxes, DialogRunner run = run_modally)
        : owner_(owner), boxes_(boxes), run_(std::move(run)) {}

    backoffice::Answer box(std::string_view text, backoffice::Buttons buttons) override;
    std::optional<calendar::CalendarDate> calendar(const calendar::CalendarDate& preset) override;

  private:
    QWidget* owner_;
    MessageBoxes& boxes_;
    DialogRunner run_;
};

}  // namespace pos::tswindow
