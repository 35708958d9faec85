// The terminal dialogs that Pelmora runs for the engine: those built here over the key view's
// windows, the rest answered as not built yet.
#pragma once

#include <memory>

#include "terminal/shell/window/qt_window_side.h"
#include "terminal/shell/window/terminal_dialogs.h"

namespace pos::shell {

class CTableMapDlg;
struct TableMapHost;

class PelmoraDialogs : public TerminalDialogsNotBuilt {
  public:
    explicit PelmoraDialogs(QtWindowSide& window);
    ~PelmoraDialogs() override;

    bool run_report_date(ReportDateFields& fields, std::string_view title) override;
    int run_transfer() override;
    void run_employee_editor() override;
    void run_table_map() override;

    std::optional<int> table_map_panel(PanelCommand command) override;
    bool table_set_status(int table, int status) override;
    bool table_set_server(int table, std::string_view text) override;
    bool table_status_report(int report) override;
    // The key view's table map panel, once an engine request made it.
    CTableMapDlg* table_map() const { return table_map_.get(); }

  private:
    TableMapHost table_map_host();

    QtWindowSide& window_;
    std::unique_ptr<CTableMapDlg> table_map_;
};

}  // namespace pos::shell
