/*
 * Keeps a date in two places, date_ and the calendar control, and moves it between them at two
 * moments: DoModal copies it out to the control, accept copies it back.
 */
#include "termserver/window/calendar_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::tswindow {

CCalendarDlg::CCalendarDlg(QWidget* parent) : QDialog(parent), calendar_(new calendar::CCalendar(this)) {
    setWindowTitle(QStringLiteral("Calendar"));
    setObjectName(QString::number(kResource));
    calendar_->setObjectName(QString::number(kCalendarId));
    calendar_->setMinimumSize(360, 240);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The standard buttons carry their dialog ids as object names, like the calendar: 1 for OK, 2
    // for Cancel.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Set the date before this call: a later change to date_ is not shown, and OK overwrites it.
int CCalendarDlg::DoModal(const DialogRunner& run) {
    date_.ShowOn(*calendar_);
    return run(*this);
}

void CCalendarDlg::accept() {
    // Taken before the base accept ends the run, since the caller reads date_ right after it.
    date_.TakeFrom(*calendar_);
    QDialog::accept();
}

backoffice::Answer QtClosingUi::box(std::string_view text, backoffice::Buttons buttons) {
    return boxes_.box(owner_, text, buttons);
}

std::optional<calendar::CalendarDate> QtClosingUi::calendar(const calendar::CalendarDate& preset) {
    CCalendarDlg dialog(owner_);
    // Replaces the date the dialog was constructed with.
    dialog.date().year = preset.year;
    dialog.date().month = preset.month;
    dialog.date().day = preset.day;
    if (dialog.DoModal(run_) != QDialog::Accepted) return std::nullopt;
    return dialog.date().date();
}

}  // namespace pos::tswindow
