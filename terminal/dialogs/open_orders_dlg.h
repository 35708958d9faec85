// COpenOrdersDlg: "List OPEN Orders by Server" (form 366). One server's open orders from the file
// server's report 68, with the customer name, the server, the start time, how long each has been
// open and its number of transactions; a double click answers the order's number in the bridge
// text buffer. The server's open-order names file ("Srvr%4.0d.Opn") gives the names it knows and
// is written anew with the listed orders, so that orders no longer open leave it.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "terminal/dialogs/order_list_text.h"
#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/window/modal_run.h"

namespace pos::shell {

class CReportListCtrl;

struct OpenOrdersSite {
    ReportSite report;
    std::string server_name;  // the server's computer, whose share holds the names file
};

class COpenOrdersDlg : public FormDialog {
  public:
    static constexpr int kFormId = 366;
    static constexpr char kCaption[] = "List OPEN Orders by Server";
    static constexpr int kListId = 1303;
    static constexpr int kColumns = 6;
    static constexpr int kMostRows = 100;
    static constexpr std::size_t kRequestEntries = 25;
    static constexpr std::size_t kEntryBytes = 14;

    // `buffer` receives the answer.
    COpenOrdersDlg(QWidget* parent, BridgeText& buffer, OpenOrdersSite site);

    // The engine's request: its text (25 entries of order number and customer name), the server
    // number and the request's value. The list set up and loaded.
    void OnInitDialog(std::string_view request, int server, int value);

    // A double click on a row (none: the list is empty).
    void OnDoubleClick(int row);

    CReportListCtrl* list() const { return list_; }
    // The names file of the server, as this terminal reaches it.
    std::string names_file() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LoadOrders();
    std::string request_name(std::string_view order) const;

    BridgeText& buffer_;
    OpenOrdersSite site_;
    std::string request_;
    int server_ = 0;
    int value_ = 0;
    std::array<int, kColumns> widths_{};
    std::tm loaded_{};
    CReportListCtrl* list_;
};

}  // namespace pos::shell
