// CClosedOrdersDlg: "Display on request -- CLOSED  Orders" (form 359). The order files that the
// terminal keeps of its recent orders in a list with their file times; the chosen order as
// readable text (also written to OrderList.LST beside the order files). Its answer, left in the
// bridge text buffer: the chosen file's name, followed by "01" (display or print) or "02"
// (re-open) when one of those buttons closed it.
#pragma once

#include <string>
#include <vector>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/window/modal_run.h"

class QPlainTextEdit;

namespace pos::shell {

class CBtnEnh;
class COrderLog;
class CReportListCtrl;

// The order log's file names in its order, taken one by one from its first position.
std::vector<std::string> order_log_names(COrderLog& log);

class CClosedOrdersDlg : public FormDialog {
  public:
    static constexpr int kFormId = 359;
    static constexpr char kCaption[] = "Display on request -- CLOSED  Orders";
    static constexpr int kTextId = 1297;
    static constexpr int kListId = 1298;
    static constexpr int kUpId = 1295;
    static constexpr int kDownId = 1296;
    static constexpr int kUseSelectedId = 1299;
    static constexpr int kDisplayId = 1304;
    static constexpr int kReOpenId = 1305;
    static constexpr int kExitId = 1156;
    static constexpr int kClosedByButton = 2;

    // `buffer` receives the answer.
    CClosedOrdersDlg(QWidget* parent, BridgeText& buffer);

    // The list of the order files (name, creation, modification and access time); position 0.
    void OnInitDialog(const std::vector<std::string>& order_files);

    // The handlers of the form's list and buttons.
    void TakeSelectedOrder();
    void OnDown();
    void OnUp();
    void OnDisplay() { Answer("01"); }
    void OnReOpen() { Answer("02"); }

    CReportListCtrl* list() const { return list_; }
    CBtnEnh* button(int id) const;
    // The order text shown, its lines ended with CR LF.
    std::string shown_text() const;
    const std::string& current_file() const { return current_; }
    int position() const { return position_; }

  private:
    void ShowOrder();
    void Answer(const char* code);
    void take_row(int row);
    void select_row(int row);

    BridgeText& buffer_;
    std::string current_;
    int position_ = 0;
    int rows_ = 0;
    CReportListCtrl* list_;
    QPlainTextEdit* text_;
};

}  // namespace pos::shell
