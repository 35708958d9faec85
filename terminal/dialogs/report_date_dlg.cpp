/*
 * Lets the user choose a day on a calendar and a time of day from four editable boxes: hour, tens
 * of minutes, units of minutes, and the half of the day. OnInitDialog copies the caller's fields
 * in and shows them, the two "current" buttons overwrite the date or the time from the local
 * clock, and OnOK reads the controls back into the fields. Times pass between fields and boxes as
 * text, so an entry matching no item is kept as typed. The hour list runs from 00 to 11, so
 * midnight and noon both show as 00 and only the AM/PM box tells them apart.
 */
#include "terminal/dialogs/report_date_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "common/calendar/calendar.h"

namespace pos::shell {

namespace {
namespace report_date {

constexpr int kNoon = 12;
constexpr int kCalendarWidth = 320;
constexpr int kCalendarHeight = 220;

// The format must take exactly one int and yield at most seven characters. Its width matters to
// select_text, which compares from the first character.
QComboBox* make_box(QWidget* parent, int id, int first, int last, const char* format) {
    auto* box = new QComboBox(parent);
    set_control_id(box, id);
    box->setEditable(true);
    // Text typed by the user stays in the edit field and is not added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int i = first; i <= last; ++i) {
        char item[8];
        std::snprintf(item, sizeof item, format, i);
        box->addItem(QString::fromLatin1(item));
    }
    return box;
}

// The first item that begins with the text is selected; a text that begins none stands in the
// edit field.
void select_text(QComboBox* box, const std::string& text) {
    const QString wanted = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    for (int i = 0; i < box->count(); ++i) {
        // The match is a case-sensitive prefix test and the first hit wins: "1" against the hours
        // would pick "10", which is why OnInitDialog pads the hour first. An empty text begins
        // every item, so it picks the first one.
        if (box->itemText(i).startsWith(wanted)) {
            box->setCurrentIndex(i);
            box->setEditText(box->itemText(i));
            return;
        }
    }
    // The index goes first, because setting it also rewrites the edit field and would wipe the
    // wanted text.
    box->setCurrentIndex(-1);
    box->setEditText(wanted);
}

std::string text_of(const QComboBox* box) {
    return box->currentText().toStdString();
}

// The hour's box shows two digits ("01" for 1 PM); a text that is no hour stands as it is.
std::string two_digit_hour(const std::string& hour) {
    // Only one or two digits are converted, which also keeps the value within the three-byte
    // buffer below.
    if (hour.empty() || hour.size() > 2) return hour;
    int value = 0;
    for (char c : hour) {
        if (c < '0' || c > '9') return hour;
        value = value * 10 + (c - '0');
    }
    // Hours from 12 up are not folded into the 12-hour list: "7" becomes "07", but "15" stays
    // "15", matches no item and is shown as plain text.
    if (value >= kNoon) return hour;
    char text[3];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace report_date
}  // namespace

CReportDateDlg::CReportDateDlg(QWidget* parent) : FormDialog(parent, kFormId, "CReportDateDlg", kCaption) {
    title_ = new QLabel(this);
    set_control_id(title_, kTitleId);
    title_->setAlignment(Qt::AlignCenter);

    calendar_ = calendar::CCalendar::Create(
        this, QRect(0, 0, report_date::kCalendarWidth, report_date::kCalendarHeight), kCalendarId);
    // The layout decides the final size, so the minimum keeps the calendar from being squeezed
    // below the size it was created with.
    calendar_->setMinimumSize(report_date::kCalendarWidth, report_date::kCalendarHeight);

    am_pm_ = new QComboBox(this);
    set_control_id(am_pm_, kAmPmId);
    am_pm_->setEditable(true);
    am_pm_->setInsertPolicy(QComboBox::NoInsert);
    am_pm_->addItem(QString::fromLatin1(kAm));
    am_pm_->addItem(QString::fromLatin1(kPm));
    hours_ = report_date::make_box(this, kHoursId, 0, 11, "%02d");
    minute_tens_ = report_date::make_box(this, kMinuteTensId, 0, 5, "%d");
    minute_units_ = report_date::make_box(this, kMinuteUnitsId, 0, 9, "%d");
    // All texts start empty.
    for (QComboBox* box : {am_pm_, hours_, minute_tens_, minute_units_}) {
        // A combo box makes its first added item current, so the selection has to be taken back
        // explicitly.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }

    auto* time = new QGridLayout;
    time->addWidget(new QLabel(QStringLiteral("Hours"), this), 0, 0);
    time->addWidget(new QLabel(QStringLiteral("Minutes"), this), 0, 1, 1, 2);
    time->addWidget(new QLabel(QStringLiteral("AM/PM"), this), 0, 3);
    time->addWidget(hours_, 1, 0);
    time->addWidget(minute_tens_, 1, 1);
    time->addWidget(minute_units_, 1, 2);
    time->addWidget(am_pm_, 1, 3);

    auto* set_date = new QPushButton(QStringLiteral("Set Current Date"), this);
    set_control_id(set_date, kSetDateId);
    connect(set_date, &QPushButton::clicked, this, [this] { OnSetCurrentDate(); });
    auto* set_time = new QPushButton(QStringLiteral("Set Current Time"), this);
    set_control_id(set_time, kSetTimeId);
    connect(set_time, &QPushButton::clicked, this, [this] { OnSetCurrentTime(); });
    const auto [ok, cancel] = make_ok_cancel([this] { OnOK(); });

    auto* sets = new QHBoxLayout;
    sets->addWidget(set_date);
    sets->addWidget(set_time);
    auto* ends = new QHBoxLayout;
    ends->addStretch();
    ends->addWidget(ok);
    ends->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(calendar_);
    layout->addLayout(time);
    layout->addLayout(sets);
    layout->addLayout(ends);
}

void CReportDateDlg::OnInitDialog(const ReportDateFields& fields, std::string_view title) {
    // The whole set is kept, as OnOK later replaces the date and time members in this copy.
    fields_ = fields;
    report_date::select_text(am_pm_, fields.am_pm);
    report_date::select_text(hours_, report_date::two_digit_hour(fields.hour));
    report_date::select_text(minute_tens_, fields.minute1);
    report_date::select_text(minute_units_, fields.minute2);
    title_->setText(screen_text(title));
    calendar_->SetBackColor(kCalendarColour);
    calendar_->SetMonth(static_cast<std::int16_t>(fields.month));
    calendar_->SetDay(static_cast<std::int16_t>(fields.day));
    calendar_->SetYear(static_cast<std::int16_t>(fields.year));
}

void CReportDateDlg::OnSetCurrentDate() {
    const std::tm now = platform::local_now();
    fields_.day = now.tm_mday;
    // std::tm counts months from 0 and years from 1900, while the fields and the calendar take the
    // month as 1-12 and the full year.
    fields_.month = now.tm_mon + 1;
    fields_.year = now.tm_year + 1900;
    calendar_->SetMonth(static_cast<std::int16_t>(fields_.month));
    calendar_->SetDay(static_cast<std::int16_t>(fields_.day));
    calendar_->SetYear(static_cast<std::int16_t>(fields_.year));
}

void CReportDateDlg::OnSetCurrentTime() {
    const std::tm now = platform::local_now();
    const int h = now.tm_hour;
    const int m = now.tm_min;
    char hours[12];
    // For 15:47 the boxes get "03", PM, "4" and "7"; for 00:05 they get "00", AM, "0" and "5".
    // Unlike the date button, this changes only the boxes, and the fields follow in OnOK.
    std::snprintf(hours, sizeof hours, "%02d", h < report_date::kNoon ? h : h - report_date::kNoon);
    report_date::select_text(am_pm_, h < report_date::kNoon ? kAm : kPm);
    report_date::select_text(hours_, hours);
    report_date::select_text(minute_tens_, std::to_string(m / 10));
    report_date::select_text(minute_units_, std::to_string(m % 10));
}

// The box texts are taken as they stand, without a range check, so a caller may receive typed text
// that is no list item.
void CReportDateDlg::OnOK() {
    fields_.month = calendar_->GetMonth();
    fields_.day = calendar_->GetDay();
    fields_.year = calendar_->GetYear();
    fields_.am_pm = report_date::text_of(am_pm_);
    fields_.hour = report_date::text_of(hours_);
    fields_.minute1 = report_date::text_of(minute_tens_);
    fields_.minute2 = report_date::text_of(minute_units_);
    done(kIdOk);
}

// Gives null for an id that is not one of the four time boxes.
QComboBox* CReportDateDlg::box(int id) const {
    switch (id) {
        case kAmPmId:
            return am_pm_;
        case kHoursId:
            return hours_;
        case kMinuteTensId:
            return minute_tens_;
        case kMinuteUnitsId:
            return minute_units_;
        default:
            return nullptr;
    }
}

std::string CReportDateDlg::title() const {
    return system_text(title_->text());
}

}  // namespace pos::shell
