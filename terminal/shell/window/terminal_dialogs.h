// The terminal's own dialogs that the key view runs for the engine (the date and time entry, the
// card dialogs, the order lists, the transfer selection, the manager's editors, ...). Their
// forms and handlers are the terminal dialogs' work, which plugs in here; the key view's runners
// (QtWindowSide) give each what it needs and read back what it answers. Until they are built,
// TerminalDialogsNotBuilt answers every one as a dialog closed with Cancel (the swipe dialog as
// no reader) and traces it as not available.
#pragma once

#include <QRect>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/core/request_codes.h"
#include "terminal/shell/services/window_side_funnel.h"
#include "terminal/shell/window/model/report_date_fields.h"

namespace pos::shell {

// What a card dialog request answers on a terminal without the card dialogs (65535 as the
// request's 16-bit result).
inline constexpr int kNoCardDialogs = -1;

struct SwipeCardAnswer {
    bool ok = false;         // the dialog ended with OK
    bool cancelled = false;  // its cancelled mark
    std::string text;        // its entry text
    bool unavailable = false;  // no swipe dialog on this terminal: the engine takes the card otherwise
};

class TerminalDialogs {
  public:
    virtual ~TerminalDialogs() = default;
    // CReportDateDlg (form 248) under the title: true on OK, the fields then as the operator left
    // them.
    virtual bool run_report_date(ReportDateFields& fields, std::string_view title) = 0;
    virtual bool run_age_verify() = 0;  // CAgeVerifyDlg (form 340)
    // CGuestEntryDlg (form 198) over the guest buffer: true on OK, the buffer then holding its
    // fields; on Cancel the buffer stays as it was.
    virtual bool run_guest_entry(BridgeText& buffer) = 0;
    // CGiftCardDlg, CDebitCardDlg, CCreditCardDlg, CCheckVerifyDlg (forms 454, 456, 459, 460) for
    // requests 544 to 547, with the buffer's text as their request; the buffer for their record.
    virtual bool run_card_dialog(RequestCode code, std::string_view request, BridgeText& buffer) = 0;
    // Whether the card dialog of the request is there at all (else the request answers
    // kNoCardDialogs).
    virtual bool has_card_dialog(RequestCode) const { return true; }
    virtual void run_table_map() = 0;                                    // CTableMapDlg (form 242), modal
    virtual void run_closed_orders(BridgeText& buffer) = 0;              // CClosedOrdersDlg (form 359)
    // CDriveUpOrdersDlg (form 364): the buffer receives the touched order's table number.
    virtual void run_drive_up_orders(int count, BridgeText& buffer) = 0;
    virtual void run_split_checks(int mode, std::string_view text) = 0;  // CSplitCheckDlg (421)
    // COpenOrdersDlg (form 366): the buffer receives the chosen order's number.
    virtual void run_open_orders(std::string_view text, int count, int value, BridgeText& buffer) = 0;
    // CFuelSelectDlg (form 448) over the count of fuel sale lines in record table 6: true on OK;
    // the buffer receives the touched sale's transaction number.
    virtual bool run_fuel_select(int count, BridgeText& buffer) = 0;
    virtual int run_card_help() = 0;              // CCardHelpDlg (form 387): its answer
    // CDeliveryHistoryDlg (form 395): its answer; the buffer receives its text answer.
    virtual int run_delivery_history(std::string_view text, BridgeText& buffer, int count, int value) = 0;
    virtual SwipeCardAnswer run_swipe_card() = 0;     // CSwipeCardDlg (form 356), modal, entry emptied
    virtual int run_transfer() = 0;                   // CTransferDlg (form 380): its answer
    virtual void run_preset_editor() = 0;             // CPresetMaskDlg (form 426)
    // The running preset editor's EditPresetButton: the grid's touched cell (row 0-4, column 0-9).
    virtual void edit_preset_button(int row, int column) = 0;
    virtual void run_plu_maintenance(int value) = 0;  // CPluMaintDlg (form 428)
    virtual void run_employee_editor() = 0;           // CEmployeeEditDlg (form 449)

    // The table map panel (CTableMapDlg, modeless): created, shown or hidden, its tables' status
    // and server label, and the status report it reads (which needs no panel). Their answer, or
    // none (false) when the dialogs have no table map: the key view then traces them as not built.
    virtual std::optional<int> table_map_panel(PanelCommand) { return std::nullopt; }
    virtual bool table_set_status(int, int) { return false; }
    virtual bool table_set_server(int, std::string_view) { return false; }
    virtual bool table_status_report(int) { return false; }

    // The record editors, with their 14 fields in the order of the engine's text (the inventory
    // item: long name, index, short name, PLU reference, QOH, PQI, QOS, CPQ, MOQ, ROQ, ROP,
    // department, new purchase, new physical count; the SKU/UPC record: long and short
    // description, price, prices 2-4, tax code, reference code, department, category, LINK,
    // quantities 2-4) and the Rental flag: true on OK with the fields as the operator left them,
    // false on Cancel; none when the dialogs have no such editor.
    virtual std::optional<bool> run_inventory_item(std::array<std::string, 14>&) { return std::nullopt; }
    virtual std::optional<bool> run_sku_edit(std::array<std::string, 14>&, bool&) { return std::nullopt; }

    // The key view's panels that the dialogs make (none: the dialogs have no such panel, and the
    // key view answers as it does without one): the panel's answer to a create, hide, show or
    // close.
    virtual std::optional<int> swipe_panel(PanelCommand) { return std::nullopt; }        // CSwipeCardDlg
    virtual std::optional<int> loyalty_panel(PanelCommand) { return std::nullopt; }      // CLoyaltyCardDlg
    virtual std::optional<int> count_sheet_panel(PanelCommand) { return std::nullopt; }  // CTotalsDlg
    // Where the count sheet stands on the screen while it is open.
    virtual std::optional<QRect> count_sheet_place() const { return std::nullopt; }
    virtual std::optional<int> fuel_panel(PanelCommand) { return std::nullopt; }         // CFuelPumpDlg
    virtual std::optional<int> sku_panel(PanelCommand) { return std::nullopt; }          // CSkuEditDlg
    virtual std::optional<int> inventory_panel(PanelCommand) { return std::nullopt; }    // CInventoryItemDlg
    virtual std::optional<int> card_status_panel(PanelCommand) { return std::nullopt; }  // CCardStatusDlg
    // The card status panel emptied and showing the lines of a transaction type (false: no such
    // panel), and one of its lines set or emptied (operation 1 sets, 2-9 empty): the answer.
    virtual bool card_status_show_type(int) { return false; }
    virtual std::optional<int> card_status_text(int, int, std::string_view) { return std::nullopt; }
    // The swipe panel activated: -1 after Manual Entry, else 1 and the last entry's text.
    virtual std::optional<PanelAnswer> swipe_panel_read() { return std::nullopt; }
    // The loyalty panel shows the account reply in the buffer and puts its summary record there.
    virtual std::optional<int> loyalty_show_account(BridgeText&) { return std::nullopt; }
    // The count sheet's header, values, mark and item messages (requests 513, 514, 518, 519).
    virtual std::optional<int> count_sheet_message(RequestCode, std::span<const std::uint8_t>) {
        return std::nullopt;
    }
    // The fuel pump panel started (its last code and amount text) and stopped (false: none).
    virtual std::optional<PanelAnswer> fuel_panel_start() { return std::nullopt; }
    virtual bool stop_fuel_panel() { return false; }
};

class TerminalDialogsNotBuilt : public TerminalDialogs {
  public:
    // `side` traces each call as its services not yet built are traced.
    explicit TerminalDialogsNotBuilt(WindowSideFunnel& side) : side_(side) {}

    bool run_report_date(ReportDateFields&, std::string_view) override { return not_built("CReportDateDlg"); }
    bool run_age_verify() override { return not_built("CAgeVerifyDlg"); }
    bool run_guest_entry(BridgeText&) override { return not_built("CGuestEntryDlg"); }
    bool run_card_dialog(RequestCode, std::string_view, BridgeText&) override {
        return not_built("card dialog");
    }
    bool has_card_dialog(RequestCode) const override { return false; }
    void run_table_map() override { not_built("CTableMapDlg"); }
    void run_closed_orders(BridgeText&) override { not_built("CClosedOrdersDlg"); }
    void run_drive_up_orders(int, BridgeText&) override { not_built("CDriveUpOrdersDlg"); }
    void run_split_checks(int, std::string_view) override { not_built("CSplitCheckDlg"); }
    void run_open_orders(std::string_view, int, int, BridgeText&) override { not_built("COpenOrdersDlg"); }
    bool run_fuel_select(int, BridgeText&) override { return not_built("CFuelSelectDlg"); }
    int run_card_help() override { return not_built("CCardHelpDlg"); }
    int run_delivery_history(std::string_view, BridgeText&, int, int) override {
        return not_built("CDeliveryHistoryDlg");
    }
    // Without the dialog the terminal has no card reader of its own: the engine then asks how the
    // card is given and takes it keyed (or swiped through a keyboard reader) at its prompt.
    SwipeCardAnswer run_swipe_card() override {
        not_built("CSwipeCardDlg");
        SwipeCardAnswer none;
        none.unavailable = true;
        return none;
    }
    int run_transfer() override { return not_built("CTransferDlg"); }
    void run_preset_editor() override { not_built("CPresetMaskDlg"); }
    void edit_preset_button(int row, int column) override {
        side_.seam(SeamCall{"CPresetMaskDlg.EditPresetButton", {row, column}, {}});
    }
    void run_plu_maintenance(int) override { not_built("CPluMaintDlg"); }
    void run_employee_editor() override { not_built("CEmployeeEditDlg"); }

  private:
    bool not_built(const char* dialog) {
        side_.seam(SeamCall{dialog, {}, {}});
        return false;
    }

    WindowSideFunnel& side_;
};

}  // namespace pos::shell
