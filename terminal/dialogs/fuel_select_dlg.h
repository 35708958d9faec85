// CFuelSelectDlg: the recall of a finished fuel sale into the check (form 448). The window side
// has loaded the latest fuel sale lines of the server's order journal into record table 6 (records
// 1..n, newest first); the cashier touches one, sees its transaction number, pump and amount, and
// OK hands the transaction number to the engine in the bridge's text buffer. Cancel tells the
// engine (by the run's result) to ignore the buffer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "terminal/shell/core/bridge_text.h"
#include "common/records/record_table.h"
#include "terminal/shell/window/modal_run.h"

class QLineEdit;

namespace pos::shell {

class CReportListCtrl;

// A fuel sale line of the order journal as the loader puts it into table 6 (offsets from 0).
namespace fuel_lines {
inline constexpr int kTable = 6;
inline constexpr int kRecordSize = 128;
inline constexpr std::size_t kMarkAt = 79;
inline constexpr char kMark = 'F';

struct Column {
    std::size_t at;
    std::size_t chars;
    const char* heading;
};
// The list's columns in their order: transaction number, pump, product, gallons, amount, time.
inline constexpr std::array<Column, 6> kColumns{{
    {116, 5, "Trans # "},
    {36, 3, "Pump #"},
    {40, 5, "Product"},
    {45, 7, "Gallons"},
    {69, 8, "Amount"},
    {4, 4, "Time"},
}};
}  // namespace fuel_lines

class CFuelSelectDlg : public FormDialog {
  public:
    static constexpr int kFormId = 448;
    static constexpr int kListId = 1528;
    static constexpr int kTransactionId = 1530;
    static constexpr int kPumpId = 1529;
    static constexpr int kAmountId = 1344;
    // The most lines the list shows.
    static constexpr int kMaxLines = 100;

    CFuelSelectDlg(QWidget* parent, RecordTable& tables, BridgeText& buffer);

    void set_line_count(int count) { line_count_ = count; }
    // The answer set to ten blanks in the buffer, the list filled from table 6.
    void OnInitDialog();
    // A touch on the list: the selected row's number, pump and amount shown, its number the
    // answer in the buffer (no row: empty texts and an empty answer).
    void OnClickList();
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    CReportListCtrl* list() const { return list_; }
    QLineEdit* edit(int id) const;
    const std::string& answer() const { return transaction_; }
    int last_row() const { return last_row_; }
    int column_width(int column) const { return widths_.at(static_cast<std::size_t>(column)); }

  private:
    void put_answer();
    void fill();

    RecordTable& tables_;
    BridgeText& buffer_;
    int line_count_ = 0;
    int last_row_ = -1;
    std::string transaction_;
    std::string pump_;
    std::string amount_;
    std::array<int, fuel_lines::kColumns.size()> widths_{};
    CReportListCtrl* list_;
    QLineEdit* transaction_edit_;
    QLineEdit* pump_edit_;
    QLineEdit* amount_edit_;
};

}  // namespace pos::shell
