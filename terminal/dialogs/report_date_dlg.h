// CReportDateDlg: "Select Report/Graph Date" (form 248), the date of a report or graph on a
// calendar and its time of day as hours 00-11 with AM or PM and the minutes as tens and units.
// The four time boxes are editable drop-down lists: a text that is none of their items stands
// in their edit field. OK takes the calendar's date and the boxes' texts back into the fields.
#pragma once

#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"
#include "terminal/shell/window/model/report_date_fields.h"

class QComboBox;
class QLabel;

namespace pos::calendar {
class CCalendar;
}

namespace pos::shell {

class CReportDateDlg : public FormDialog {
  public:
    static constexpr int kFormId = 248;
    static constexpr char kCaption[] = "Select Report/Graph Date";
    static constexpr int kCalendarId = 1083;
    static constexpr int kHoursId = 1084;
    static constexpr int kMinuteTensId = 1085;
    static constexpr int kMinuteUnitsId = 1086;
    static constexpr int kAmPmId = 1087;
    static constexpr int kTitleId = 1088;
    static constexpr int kSetDateId = 1089;
    static constexpr int kSetTimeId = 1090;
    // The calendar's light yellow.
    static constexpr unsigned kCalendarColour = 0xC3FFFF;

    explicit CReportDateDlg(QWidget* parent = nullptr);

    // What the dialog opens with: the fields' date on the calendar, their hour as two digits, the
    // AM or PM and the minute digits in their boxes, and the title.
    void OnInitDialog(const ReportDateFields& fields, std::string_view title);
    // The local date by the program's clock on the calendar.
    void OnSetCurrentDate();
    // The local time by the program's clock in the boxes.
    void OnSetCurrentTime();
    // The calendar's date and the boxes' texts as the fields; the dialog ends with OK.
    void OnOK();
    // Enter is OK.
    void accept() override { OnOK(); }

    // The fields as OK left them.
    const ReportDateFields& fields() const { return fields_; }
    calendar::CCalendar* calendar() const { return calendar_; }
    QComboBox* box(int id) const;
    std::string title() const;

  private:
    ReportDateFields fields_;
    calendar::CCalendar* calendar_;
    QComboBox* am_pm_;
    QComboBox* hours_;
    QComboBox* minute_units_;
    QComboBox* minute_tens_;
    QLabel* title_;
};

}  // namespace pos::shell
