// The terminal dialogs that Pelmora runs for the engine: those built here over the key view's
// windows, the rest answered as not built yet.
#pragma once

#include "terminal/shell/window/qt_window_side.h"
#include "terminal/shell/window/terminal_dialogs.h"

namespace pos::shell {

class PelmoraDialogs : public TerminalDialogsNotBuilt {
  public:
    explicit PelmoraDialogs(QtWindowSide& window) : TerminalDialogsNotBuilt(window), window_(window) {}

    bool run_report_date(ReportDateFields& fields, std::string_view title) override;
    int run_transfer() override;
    bool run_guest_entry(BridgeText& buffer) override;
    void run_split_checks(int mode, std::string_view text) override;
    int run_delivery_history(std::string_view text, BridgeText& buffer, int count, int value) override;
    void run_employee_editor() override;
    void run_plu_maintenance(int value) override;
    void run_preset_editor() override;
    void edit_preset_button(int row, int column) override;
    void run_closed_orders(BridgeText& buffer) override;
    void run_drive_up_orders(int count, BridgeText& buffer) override;
    void run_open_orders(std::string_view text, int count, int value, BridgeText& buffer) override;

  private:
    QtWindowSide& window_;
    PresetEditor* preset_editor_ = nullptr;  // the preset editor while it runs
};

}  // namespace pos::shell
