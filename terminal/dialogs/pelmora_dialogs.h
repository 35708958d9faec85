// The terminal dialogs that Pelmora runs for the engine: those built here over the key view's
// windows, the rest answered as not built yet.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "terminal/dialogs/card_request_exchange.h"
#include "terminal/shell/window/qt_window_side.h"
#include "terminal/shell/window/terminal_dialogs.h"

namespace pos::shell {

class CCardStatusDlg;
class CFuelPumpDlg;
class CInventoryItemDlg;
class CLoyaltyCardDlg;
class CSkuEditDlg;
class CSwipeCardDlg;
class CTableMapDlg;
class CTotalsDlg;
struct FuelPumpHost;
struct TableMapHost;

class PelmoraDialogs : public TerminalDialogsNotBuilt {
  public:
    explicit PelmoraDialogs(QtWindowSide& window);
    ~PelmoraDialogs() override;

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
    void run_table_map() override;

    std::optional<int> table_map_panel(PanelCommand command) override;
    bool table_set_status(int table, int status) override;
    bool table_set_server(int table, std::string_view text) override;
    bool table_status_report(int report) override;
    // The key view's table map panel, once an engine request made it.
    CTableMapDlg* table_map() const { return table_map_.get(); }

    // The card swipe, the age check and the fuel sale recall.
    SwipeCardAnswer run_swipe_card() override;
    bool run_age_verify() override;
    bool run_fuel_select(int count, BridgeText& buffer) override;
    std::optional<int> swipe_panel(PanelCommand command) override;
    std::optional<PanelAnswer> swipe_panel_read() override;
    // The key view's swipe panel (CSwipeCardDlg), once an engine request made it; the key view
    // owns it.
    CSwipeCardDlg* swipe_card_panel() const;

    // The loyalty account panel.
    std::optional<int> loyalty_panel(PanelCommand command) override;
    std::optional<int> loyalty_show_account(BridgeText& buffer) override;
    // What the program's assembly knows for the loyalty panel: the bridge's printer, which its
    // status printouts go to (none: the bridge's default), and the engine's discount definitions
    // (record n from 1 into a 128-byte buffer; false: none), read while the engine waits on its
    // request.
    void set_loyalty_sources(std::function<int()> printer,
                             std::function<bool(int, void*)> discount_definition);
    // The key view's loyalty panel, once an engine request made it.
    CLoyaltyCardDlg* loyalty_card() const { return loyalty_card_.get(); }

    // The count sheet and the record editors.
    std::optional<int> count_sheet_panel(PanelCommand command) override;
    std::optional<QRect> count_sheet_place() const override;
    std::optional<int> count_sheet_message(RequestCode code, std::span<const std::uint8_t> message) override;
    std::optional<bool> run_inventory_item(std::array<std::string, 14>& fields) override;
    std::optional<bool> run_sku_edit(std::array<std::string, 14>& fields, bool& rental) override;
    std::optional<int> inventory_panel(PanelCommand command) override;
    std::optional<int> sku_panel(PanelCommand command) override;
    // The key view's count sheet panel while the engine has one open, its inventory item object
    // (which has no window) and its SKU panel, once the engine's requests made them.
    CTotalsDlg* count_sheet() const;
    CInventoryItemDlg* inventory_object() const;
    CSkuEditDlg* sku_form() const;

    // The fuel pump panel.
    std::optional<int> fuel_panel(PanelCommand command) override;
    std::optional<PanelAnswer> fuel_panel_start() override;
    bool stop_fuel_panel() override;
    // The key view's pump panel, once a create or a start made it.
    CFuelPumpDlg* fuel_pump() const;

    // The card status panel and the card entry choice.
    int run_card_help() override;
    std::optional<int> card_status_panel(PanelCommand command) override;
    bool card_status_show_type(int type) override;
    std::optional<int> card_status_text(int operation, int line, std::string_view text) override;
    // The key view's card status panel, once an engine request made it.
    CCardStatusDlg* card_status() const;

    // The card tender forms (gift card, debit, credit card, check), authorized on line.
    bool run_card_dialog(RequestCode code, std::string_view request, BridgeText& buffer) override;
    // The four card forms (gift card, debit, credit card, check).
    bool has_card_dialog(RequestCode code) const override;
    // The forms' waits between their polls (none: the real clock, the windows repainting
    // meanwhile and taking no input).
    void set_card_wait(std::function<void(int ms)> wait) { card_wait_ = std::move(wait); }
    // The clock that bounds the forms' wait for an answer (none: the monotonic clock).
    void set_card_clock(std::function<std::int64_t()> now) { card_clock_ = std::move(now); }

  private:
    TableMapHost table_map_host();

    QtWindowSide& window_;
    PresetEditor* preset_editor_ = nullptr;  // the preset editor while it runs
    std::unique_ptr<CTableMapDlg> table_map_;

    QPointer<CSwipeCardDlg> swipe_panel_;

    CLoyaltyCardDlg& loyalty_card_panel();
    std::unique_ptr<CLoyaltyCardDlg> loyalty_card_;
    std::function<int()> loyalty_printer_;
    std::function<bool(int, void*)> discount_definition_;

    std::unique_ptr<CTotalsDlg> count_sheet_;
    std::unique_ptr<CInventoryItemDlg> inventory_object_;
    std::unique_ptr<CSkuEditDlg> sku_form_;

    FuelPumpHost fuel_pump_host();
    CFuelPumpDlg& make_fuel_pump();
    std::unique_ptr<CFuelPumpDlg> fuel_pump_;

    CCardStatusDlg& make_card_status();
    std::unique_ptr<CCardStatusDlg> card_status_;

    // Each card form runs modally over the request's buffer and answers through it.
    CardHost card_host(BridgeText& buffer);
    void run_credit_card(std::string_view request, CardHost host);   // pelmora_dialogs_credit.cpp
    void run_check_verify(std::string_view request, CardHost host);  // pelmora_dialogs_check.cpp
    void run_debit_card(std::string_view request, CardHost host);    // pelmora_dialogs_debit.cpp
    void run_gift_card(std::string_view request, CardHost host);     // pelmora_dialogs_gift.cpp
    std::function<void(int)> card_wait_;
    std::function<std::int64_t()> card_clock_;
};

}  // namespace pos::shell
