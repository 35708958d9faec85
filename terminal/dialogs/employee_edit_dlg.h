// CEmployeeEditDlg: "Edit Employee Accounting and Time records" (form 449). The employees on file
// (the server's accountability report, written to a file of its C:\POS folder) in a list; a
// touched row's accounting record ("19nnnn            0002") in the form's fields and its time
// record ("19nnnn" and 16 blanks) kept for the schedule dialog. Add, Delete and Accept Changes
// read and write the two records on the file server over the terminal's main link.
//
// A field is written back only when the operator typed or toggled it, so the bytes that the
// engine keeps in the same places (the sign-on list mark, the chooser's level, the pending mode)
// stay as they are. The drawer access code is a PIN: it shows as "****", and only a typed value
// replaces it.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include "terminal/shell/window/modal_run.h"

class QComboBox;
class QLineEdit;

namespace pos::shell {

class CBtnEnh;
class CReportListCtrl;
class CTSock;

// The server side of the editor: the link (none: every request fails) and where the file server
// writes its report files as this terminal reaches them.
struct EmployeeServer {
    CTSock* link = nullptr;
    std::string server_name;    // the document's server computer name
    std::string computer_name;  // this PC's name
};

// The employee list's report file for the local date: "C:\POS\RP04MMDD" on the server's own
// computer (the names equal exactly), else "\\SERVER\C\POS\RP04MMDD".
std::string employee_report_path(const EmployeeServer& server, const std::tm& local);

// The on-shift time of a schedule row: time off minus time in (both HHMM), a day on when off is
// earlier, as "HH:MM".
std::string on_shift_text(int time_in, int time_off);

class CEmployeeScheduleDlg : public FormDialog {
  public:
    static constexpr int kFormId = 453;
    static constexpr int kNameId = 1585;
    static constexpr int kTimeInId = 1586;
    static constexpr int kTimeOffId = 1587;
    static constexpr int kJobId = 1588;
    static constexpr int kOnShiftId = 1589;
    static constexpr int kProgressId = 1591;

    explicit CEmployeeScheduleDlg(QWidget* parent = nullptr);

    QLineEdit* edit(int id) const;
    std::string text(int id) const;
    void set_text(int id, std::string_view text);
};

class CEmployeeEditDlg : public FormDialog {
  public:
    static constexpr int kFormId = 449;
    static constexpr char kCaption[] = "Edit Employee Accounting and Time records";
    static constexpr std::size_t kRecordSize = 258;

    static constexpr int kListId = 1547;
    static constexpr int kCardId = 1548;
    static constexpr int kShortNameId = 1465;
    static constexpr int kLongNameId = 1466;
    static constexpr int kClassComboId = 1552;
    static constexpr int kClassId = 1574;
    static constexpr int kDrawerCodeId = 1553;
    static constexpr int kCopiesId = 1559;
    static constexpr int kLocationId = 1581;
    static constexpr int kTaxOverrideId = 1582;
    static constexpr int kMessageId = 1445;
    static constexpr int kScheduleButtonId = 1402;
    static constexpr int kAddButtonId = 1401;
    static constexpr int kDeleteButtonId = 1408;
    static constexpr int kAcceptButtonId = 1398;
    static constexpr int kExitButtonId = 1156;

    using Record = std::array<std::uint8_t, kRecordSize>;

    CEmployeeEditDlg(QWidget* parent, EmployeeServer server);

    // The list filled from the report; no employee loaded; the message panel hidden.
    void OnInitDialog();

    // The handlers of the form's buttons and fields.
    void LoadEmployee(int row);
    void OnAddEmployee();
    void OnDeleteEmployee();
    void OnAcceptChanges();
    void OnTimeAndAttendance();
    void OnCardNumberKillFocus();
    void OnClassificationChosen(int entry);
    void OnYesNoFocus(int id);

    CReportListCtrl* list() const { return list_; }
    CBtnEnh* button(int id) const;
    CBtnEnh* message_panel() const { return message_; }
    QComboBox* classification_box() const { return combo_; }
    QLineEdit* edit(int id) const;
    std::string text(int id) const;
    void set_text(int id, std::string_view text);
    bool loaded() const { return loaded_; }
    bool adding() const { return adding_; }
    const Record& sales_record() const { return sales_; }
    const Record& time_record() const { return time_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void LoadEmployeeList();
    void ShowEmployee();
    void CollectFields();
    bool SaveEmployee();
    void ClearForm();
    void clear_images();
    void show_message(std::string_view text);
    // A record read into the image: its number when a whole record came back, else none.
    bool read_record(Record& image, std::uint16_t& number);
    // Writes the image; false when the server did not answer at all.
    bool write_record(const Record& image);
    bool on_file(std::string_view card);
    void set_card(std::string_view card);
    static std::string padded_card(std::string_view text);
    // The text shown (or put there) for the field: what tells a typed or toggled field.
    bool changed(int id) const;

    EmployeeServer server_;
    Record sales_{};
    Record time_{};
    std::uint16_t sales_number_ = 0;
    std::uint16_t time_number_ = 0;
    bool loaded_ = false;
    bool adding_ = false;
    int row_ = -1;
    std::map<int, std::string> shown_;

    CReportListCtrl* list_;
    CBtnEnh* message_;
    QComboBox* combo_;
    QLineEdit* short_name_ = nullptr;
};

}  // namespace pos::shell
