// CDriveUpOrdersDlg: "Driveup Orders" (form 364), the drive-up lanes' dialog. Its order view
// shows up to six waiting drive-up orders of the lane selector as buttons, from the file
// server's report 67, refreshed every 3 seconds; a touch on one answers its table number in the
// bridge text buffer. Its bump view shows the four oldest orders of the terminal's bump list with
// their text; BUMP takes an order off the list and tells the order host on the text-feed link.
#pragma once

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "terminal/dialogs/order_list_text.h"
#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/files/order_file_log.h"
#include "terminal/shell/window/modal_run.h"

class QPlainTextEdit;

namespace pos::shell {

class CBtnEnh;
class CReportListCtrl;

struct DriveUpSite {
    ReportSite report;
    COrderLog::RecentOrders* bump_list = nullptr;  // the terminal's bump list (none: empty)
    // Sends a record to the order host; empty when there is no link to it.
    std::function<void(const std::string&)> send_to_host;
};

// The record that tells the order host an order was bumped: "0X", the six-character order
// number, 41 '!', 16 '1' and '<'.
std::string bump_record(const std::string& order_number);

class CDriveUpOrdersDlg : public FormDialog {
  public:
    static constexpr int kFormId = 364;
    static constexpr char kCaption[] = "Driveup Orders";
    static constexpr int kTimerId = 11;
    static constexpr int kRefreshMs = 3000;
    static constexpr int kListId = 1298;
    static constexpr int kBumpListId = 1300;
    static constexpr int kClearId = 1110;
    static constexpr int kOrders = 6;
    static constexpr int kSlots = 4;
    static constexpr int kBumpEntries = 10;
    static constexpr std::size_t kEntryBytes = 20;
    // The six order buttons in their order.
    static constexpr std::array<int, kOrders> kOrderIds = {1098, 1099, 1106, 1107, 1108, 1112};
    // Slots 1 to 4: their edit box and BUMP button.
    static constexpr std::array<int, kSlots> kSlotEditIds = {1287, 1288, 1289, 1290};
    static constexpr std::array<int, kSlots> kSlotButtonIds = {1002, 1005, 1008, 1001};

    // `buffer` receives the answer.
    CDriveUpOrdersDlg(QWidget* parent, BridgeText& buffer, DriveUpSite site);

    // The waiting orders of the lane selector (the request's count) loaded and refreshed every
    // 3 seconds; the order view; the list filled from the bump list.
    void OnInitDialog(int lane_selector);

    // The handlers of the form's buttons and its timer.
    void LoadWaitingOrders();
    void OnTimer();
    void OnOrder(int index);  // 0 to 5
    void OnClear() { done(kIdOk); }
    void OnBumpListToggle();
    void OnBump(int slot);  // 1 to 4

    void done(int result) override;

    CReportListCtrl* list() const { return list_; }
    CBtnEnh* button(int id) const;
    // The text an edit box shows, its lines ended with CR LF.
    std::string slot_text(int slot) const;
    bool bump_view() const { return bump_view_; }
    bool timer_running() const { return timer_.isActive(); }
    int timer_interval() const { return timer_.interval(); }

  private:
    void FillList();
    void RebuildSlot(int slot);
    void RebuildSlots();
    std::string entry(int n) const;  // bump-list entry n (1 to 10), 20 characters

    BridgeText& buffer_;
    DriveUpSite site_;
    bool bump_view_ = false;
    int lane_selector_ = 0;
    std::uint16_t unused_ = 0;
    QTimer timer_;
    CReportListCtrl* list_;
    std::array<QPlainTextEdit*, kSlots> edits_{};
};

}  // namespace pos::shell
