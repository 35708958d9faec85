// The option dialogs of the back-office menu's report and batch commands. Each edits its members
// (termserver/backoffice/report_options.h) as OptionForm does: the command builds the members with
// their presets, runs the dialog and, after OK, starts its program with the arguments the members
// give.
#pragma once

#include "termserver/backoffice/report_options.h"
#include "termserver/window/option_form.h"

namespace pos::tswindow {

class CKeyboardMaskDlg : public OptionDialog<backoffice::KeyboardMaskOptions> {
  public:
    static constexpr int kResource = 132;
    CKeyboardMaskDlg(QWidget* parent, MessageBoxes& boxes, backoffice::KeyboardMaskOptions& options);
};

class CTransactionReportDlg : public OptionDialog<backoffice::TransactionReportOptions> {
  public:
    static constexpr int kResource = 133;
    CTransactionReportDlg(QWidget* parent, MessageBoxes& boxes,
                          backoffice::TransactionReportOptions& options);
};

// Both lists open on their fixed sorts, whatever the members held.
class CTimeAttendanceDlg : public OptionDialog<backoffice::TimeAttendanceOptions> {
  public:
    static constexpr int kResource = 134;
    CTimeAttendanceDlg(QWidget* parent, MessageBoxes& boxes, backoffice::TimeAttendanceOptions& options);
};

class CSpecialReportDlg : public OptionDialog<backoffice::SpecialReportOptions> {
  public:
    static constexpr int kResource = 135;
    CSpecialReportDlg(QWidget* parent, MessageBoxes& boxes, backoffice::SpecialReportOptions& options);
};

// The three fields are typed in upper case; the dialog lists the archived reports' names.
class CReprintReportsDlg : public OptionDialog<backoffice::ReprintReportsOptions> {
  public:
    static constexpr int kResource = 136;
    CReprintReportsDlg(QWidget* parent, MessageBoxes& boxes, backoffice::ReprintReportsOptions& options);
};

class CInventoryPostDlg : public OptionDialog<backoffice::InventoryPostOptions> {
  public:
    static constexpr int kResource = 137;
    CInventoryPostDlg(QWidget* parent, MessageBoxes& boxes, backoffice::InventoryPostOptions& options);
};

class CVoidBatchItemsDlg : public OptionDialog<backoffice::VoidBatchItemsOptions> {
  public:
    static constexpr int kResource = 139;
    CVoidBatchItemsDlg(QWidget* parent, MessageBoxes& boxes, backoffice::VoidBatchItemsOptions& options);
};

class CSelectBatchDlg : public OptionDialog<backoffice::SelectBatchOptions> {
  public:
    static constexpr int kResource = 140;
    CSelectBatchDlg(QWidget* parent, MessageBoxes& boxes, backoffice::SelectBatchOptions& options);
};

// Opens on Current; a click on either button makes its flag 1 and the other's 0.
class CReportTypeDlg : public OptionDialog<backoffice::ReportTypeOptions> {
  public:
    static constexpr int kResource = 147;
    CReportTypeDlg(QWidget* parent, MessageBoxes& boxes, backoffice::ReportTypeOptions& options);
};

}  // namespace pos::tswindow
