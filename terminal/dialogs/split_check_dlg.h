// CSplitCheckDlg: the split checks dialog (form 421). The server divides the current check's
// lines among up to nine split checks by touch: a line touched in one check's list, then another
// check's button, moves it there. The dialog works on the engine's own copies in record table 6
// while the engine waits: the check's lines (records 1..n) and the order header (record 796,
// saved to 797 as the dialog opens). "Assign # Of Checks" then a check button stores the number of
// checks in the header at once; Accept writes each line's check; Ignore puts the header back.
// Enter and Escape act as Ignore, so a half-made division is never left behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/records/record_table.h"
#include "terminal/shell/window/modal_run.h"

namespace pos::shell {

class CBtnEnh;
class CReportListCtrl;

// The check's lines and order header in record table 6, as the dialog reads and writes them
// (offsets from 0).
namespace split_records {
inline constexpr int kTable = 6;
inline constexpr int kRecordSize = 128;
inline constexpr int kHeaderRecord = 796;
inline constexpr int kSavedHeaderRecord = 797;

// A check line.
inline constexpr std::size_t kSplitDigit = 26;
inline constexpr std::size_t kState = 29;  // 'V' void
inline constexpr std::size_t kItemFirstDigit = 30;
inline constexpr std::size_t kItemText = 36;
inline constexpr std::size_t kItemTextChars = 8;
inline constexpr std::size_t kAmountText = 71;
inline constexpr std::size_t kAmountTextChars = 6;
inline constexpr std::size_t kKind = 79;  // 'm' modifier
inline constexpr std::size_t kDivided = 81;

// The order header.
inline constexpr std::size_t kOrderNumber = 20;
inline constexpr std::size_t kOrderNumberChars = 6;
inline constexpr std::size_t kCheckCount = 26;
inline constexpr std::size_t kCheckReference = 29;
inline constexpr std::size_t kCheckReferenceChars = 6;
inline constexpr std::size_t kCheckCountStored = 43;

using Record = std::array<char, kRecordSize>;
}  // namespace split_records

// A list row: "%s %s%s  %3d" of the line's check digit, item text, amount text and line number,
// cut or blank-padded to 23 characters; the line number stands at characters 19-21.
std::string split_row_text(const split_records::Record& line, int line_number);
// The line number a row names (0 when none).
int split_row_line(std::string_view row);

class CSplitCheckDlg : public FormDialog {
  public:
    static constexpr int kFormId = 421;
    static constexpr int kChecks = 9;
    static constexpr int kStatusId = 1423;
    static constexpr std::array<int, kChecks> kListIds{1424, 1425, 1428, 1440, 1442, 1441, 1439, 1443, 1438};
    static constexpr std::array<int, kChecks> kButtonIds{1426, 1427, 1429, 1431, 1432,
                                                         1433, 1434, 1435, 1436};
    static constexpr int kAssignId = 1437;
    static constexpr int kAcceptId = 1398;
    static constexpr int kIgnoreId = 1430;
    static constexpr int kHelpId = 1406;
    static constexpr int kFlagChars = 18;
    // The run's result on Accept and on Ignore.
    static constexpr int kClosed = 2;

    CSplitCheckDlg(QWidget* parent, RecordTable& tables);

    // `line_count` lines on the check; `flags`: for check k (1-9) character k is '1' while it
    // has a balance to pay, character 9 + k '1' when it carries any amount.
    void OnInitDialog(int line_count, std::string_view flags);
    void OnListClick(int list);
    void OnCheckButton(int check);
    void OnAssignChecks();
    void OnAccept();
    void OnIgnore();
    void OnHelp();
    // Enter, Escape and the window's close are Ignore.
    void accept() override { OnIgnore(); }
    void reject() override { OnIgnore(); }

    CReportListCtrl* list(int check) const { return lists_.at(static_cast<std::size_t>(check - 1)); }
    CBtnEnh* check_button(int check) const { return buttons_.at(static_cast<std::size_t>(check - 1)); }
    CBtnEnh* button(int id) const;
    std::string status() const;
    int check_count() const { return checks_; }
    // The lines that a list holds (0: lines with no check).
    int lines_in(int check) const { return counts_.at(static_cast<std::size_t>(check)); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    enum class Mode { kMoving, kChoosing };

    void LoadCheckLines();
    void StoreCheckCount(int checks);
    void ArrangeControls();
    void ShowOrderLabel(const split_records::Record& header);
    void set_status(std::string_view text);
    split_records::Record read(int record);
    void write(int record, const split_records::Record& r);
    bool pays(int check) const { return flags_[static_cast<std::size_t>(check - 1)] == '1'; }
    bool carries(int check) const { return flags_[static_cast<std::size_t>(kChecks + check - 1)] == '1'; }
    bool settled(int check) const { return !pays(check) && carries(check); }

    RecordTable& tables_;
    int lines_ = 0;
    std::string flags_;
    std::array<int, kChecks + 1> counts_{};
    int checks_ = 0;
    Mode mode_ = Mode::kMoving;
    int selected_list_ = 0;
    int selected_index_ = 0;
    std::string selected_text_;

    CBtnEnh* status_;
    std::array<CReportListCtrl*, kChecks> lists_{};
    std::array<CBtnEnh*, kChecks> buttons_{};
};

}  // namespace pos::shell
