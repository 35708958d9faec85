#include "terminal/engine/loop/seam_install.h"

#include <string>

#include "terminal/engine/accounts/client_accounts.h"
#include "terminal/engine/backoffice/back_office_menu.h"
#include "terminal/engine/backoffice/employee_maintenance.h"
#include "terminal/engine/backoffice/item_code_list.h"
#include "terminal/engine/backoffice/messages_menu.h"
#include "terminal/engine/backoffice/record_fields.h"
#include "terminal/engine/cards/card_authorize.h"
#include "terminal/engine/cards/card_record.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/cards/card_terminal.h"
#include "terminal/engine/cards/digit_option.h"
#include "terminal/engine/cards/frequent_shopper.h"
#include "terminal/engine/cards/room_charge.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/member_savings.h"
#include "terminal/engine/check/split_check_screen.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/fuel/fuel_pump.h"
#include "terminal/engine/items/discount_groups.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/labor/checkout_record.h"
#include "terminal/engine/labor/shift_clock.h"
#include "terminal/engine/labor/time_clock_actions.h"
#include "terminal/engine/load/load_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/soft_key_menu.h"
#include "terminal/engine/loyalty/loyalty_card_key.h"
#include "terminal/engine/loyalty/loyalty_messages.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/printing/customer_display.h"
#include "terminal/engine/printing/folio.h"
#include "terminal/engine/printing/line_chit.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/reprint_order.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/scanning/lookup_entry.h"
#include "terminal/engine/scanning/scanned_code.h"
#include "terminal/engine/scanning/scanner_input.h"
#include "terminal/engine/scanning/scanning_seams.h"
#include "terminal/engine/screen/screen_seams.h"
#include "terminal/engine/server/server_order_lines.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {

void install_engine_seams(Engine& e) {
    // The core's: the soft-key menu (the loop's).
    e.seams.run_soft_key_menu = [](Engine& en, std::int16_t kind, std::int16_t& out) {
        en.seams.log.record("run_soft_key_menu", {kind});
        run_soft_key_menu_run(en, kind, out);
    };
    // The server's: the operator's open-order list (the orders').
    server_seams(e).update_server_open_orders = [](Engine& en, std::int16_t mode, const char* order_number,
                                                   std::int16_t value) {
        update_server_open_orders_run(en, mode, order_number, value);
    };
    // The orders': the option menu's reload of the parameters (the program load's).
    order_seams(e).reload_facility_parameters = [](Engine& en) {
        en.seams.log.record("reload_facility_parameters", {});
        load_facility_parameters(en);
    };
    // The load's: item entry (the preset loader's silent look-ups).
    load_seams(e).enter_plu_item = [](Engine& en, std::int16_t kind, std::uint8_t key,
                                      std::int16_t& outcome) { enter_plu_item_run(en, kind, key, outcome); };
    // The items': the manager's check (the orders' sign-on).
    item_seams(e).verify_manager_number = [](Engine& en, const char* number, std::int16_t& result) {
        verify_manager_number_run(en, number, result);
    };
    // The receipt's server line transfer (the server's sequence reader) and the slip body.
    // The queued orders come as a report's lines: the report request with the printer's number.
    e.state.receipt.read_server_sequence = [](Engine& en, std::int16_t kind, std::int16_t report,
                                              std::int16_t argument, std::int16_t& out) {
        ServerReportState& s = en.state.reports;
        s.number = report;
        s.sub_code = argument;
        s.line_count = 0;
        pos::engine::read_server_sequence(en, kind, out);
    };
    e.state.receipt.check_slip_body = print_check_slip_body;
    // The rest as each room's table declares them: the item key list's slots and the prepay line
    // (the tender's), the check's slips (printing), discount groups (items), and the special
    // functions' sign-in, count sheets, recalls, gift cards, reprints and paper cut, the order
    // keys' tender screen.
    screen_seams(e).next_item_key_slot = [](Engine& en) {
        en.seams.log.record("next_item_key_slot", {});
        tender::next_item_key_slot(en);
    };
    screen_seams(e).store_item_key_entry = [](Engine& en, std::int16_t mode) {
        en.seams.log.record("store_item_key_entry", {mode});
        tender::store_item_key_entry(en, mode);
    };
    check_seams(e).print_due_check_slips = [](Engine& en) {
        en.seams.log.record("print_due_check_slips", {});
        print_new_line_slips(en);
    };
    check_seams(e).add_prepay_line = [](Engine& en) {
        en.seams.log.record("add_prepay_line", {});
        tender::add_prepay_line(en);
    };
    check_seams(e).apply_discount_groups = [](Engine& en) { apply_discount_groups_run(en); };
    check_seams(e).print_line_chit = [](Engine& en, const char* line) { print_line_chit_run(en, line); };
    // The member savings promotions (the check's own, below every caller).
    check_seams(e).accumulate_member_savings = accumulate_member_savings_run;
    check_seams(e).compute_coupon_savings = [](Engine& en, std::int16_t mode) {
        en.seams.log.record("compute_coupon_savings", {mode});
        compute_coupon_savings_run(en, mode);
    };
    item_seams(e).manager_sign_in = [](Engine& en) { pos::engine::manager_sign_in(en); };
    item_seams(e).add_delivery_charge = [](Engine& en, std::int16_t mode) {
        en.seams.log.record("add_delivery_charge", {mode});
        add_delivery_charge_run(en, mode);
    };
    item_seams(e).enter_cot_sheet = [](Engine& en) { tender::enter_cot_sheet(en); };
    item_seams(e).enter_cam_sheet = [](Engine& en, std::int16_t mode) { tender::enter_cam_sheet(en, mode); };
    item_seams(e).recall_previous_day_order = [](Engine& en, std::int16_t& outcome) {
        en.seams.log.record("recall_previous_day_order", {});
        recall_previous_day_order_run(en, outcome);
    };
    item_seams(e).recall_fuel_order = [](Engine& en, std::int16_t& outcome) {
        en.seams.log.record("recall_fuel_order", {});
        recall_fuel_order_run(en, outcome);
    };
    // The fuel room's: the fuel pump key of the special functions, and the hook the order send
    // and the function keys call.
    item_seams(e).authorize_fuel_pump = [](Engine& en, double& amount, std::int16_t& status) {
        en.seams.log.record("authorize_fuel_pump", {seam_cents(amount)});
        authorize_fuel_pump_run(en, amount, status);
    };
    item_seams(e).order_send_hook = [](Engine& en, std::int16_t mode) {
        en.seams.log.record("order_send_hook", {mode});
        order_send_hook_run(en, mode);
    };
    item_seams(e).gift_card_request = [](Engine& en, std::int16_t mode, std::int16_t& status) {
        tender::gift_card_request(en, mode, status);
    };
    item_seams(e).reprint_previous_order = [](Engine& en, std::int16_t mode, std::int16_t& result) {
        pos::engine::reprint_previous_order(en, mode, result);
    };
    item_seams(e).cut_paper_on_key = [](Engine& en) { pos::engine::cut_paper_on_key(en); };
    order_seams(e).tender_payment = [](Engine& en, std::uint16_t& status) {
        tender::tender_payment(en, status);
    };
    // The orders': a scanned or keyed product code (the scanning room's).
    order_seams(e).interpret_scanned_code = [](Engine& en, std::int16_t kind, std::int16_t& out) {
        en.seams.log.record("interpret_scanned_code", {kind});
        interpret_scanned_code_run(en, kind, out);
    };
    // The client accounts' (the accounts room's): the charge account of the order and tender
    // screens, and the client's history after a check charged to it.
    order_seams(e).select_charge_account = [](Engine& en, std::int16_t mode, std::int16_t& result) {
        en.seams.log.record("select_charge_account", {mode});
        select_charge_account_run(en, mode, result);
    };
    tender_seams(e).update_client_account = [](Engine& en) { update_client_account_run(en); };
    // The time clock's (the labor room's): the order-open screen's clock-in and clock-out.
    order_seams(e).run_tip_declaration = [](Engine& en, std::int16_t kind, std::int16_t& result) {
        en.seams.log.record("run_tip_declaration", {kind});
        run_tip_declaration_run(en, kind, result);
    };
    // The scanner, the key macros and the look-up prompt (the scanning room's). The scanner's
    // calls are recorded as its polls were before a scanner was read.
    e.seams.read_scanner_code = [](Engine& en, std::int16_t kind, std::int16_t& out) {
        en.seams.log.record("read_scanner_code", {kind});
        read_scanner_code_run(en, kind, out);
    };
    e.seams.play_key_macro = [](Engine& en, std::int16_t kind, std::int16_t& out, std::int16_t& key) {
        play_key_macro_run(en, kind, out, key);
    };
    item_seams(e).enter_item_lookup_code = [](Engine& en, std::int16_t& result) {
        en.seams.log.record("enter_item_lookup_code", {});
        enter_item_lookup_code_run(en, result);
    };
    // The cards' room charges: the room-charge key (sub-kind 1) and the tender screen's
    // room-charge tenders. The tender variant's seam carries no sub-kind: it is the tender's
    // own, as its media item gave it.
    item_seams(e).post_room_charge = [](Engine& en, std::int16_t sub_kind, std::int16_t& result) {
        en.seams.log.record("post_room_charge", {sub_kind});
        post_room_charge_run(en, sub_kind, result);
    };
    tender_seams(e).post_room_charge_tender = [](Engine& en, std::int16_t& result) {
        en.seams.log.record("post_room_charge_tender", {});
        post_room_charge_tender_run(en, en.state.tender.entry.sub_kind, result);
    };
    // The cards room's: the card dialogs' record exchange (the tender screen's), the *CCr card
    // refund (the special functions') and the nine-way option panel (the core's guest count and
    // entry step).
    tender_seams(e).exchange_card_tender_record = [](Engine& en, std::int16_t call_kind,
                                                     std::int16_t& result) {
        en.seams.log.record("exchange_card_tender_record", {call_kind});
        exchange_card_tender_record_run(en, call_kind, result);
    };
    item_seams(e).refund_card_transaction = [](Engine& en) {
        en.seams.log.record("refund_card_transaction", {});
        refund_card_transaction_run(en);
    };
    e.seams.choose_digit_option = [](Engine& en, char* digit) { choose_digit_option_run(en, digit); };
    // The printing room's: the lines of a customer display of kind 4.
    e.seams.compose_customer_display_text = [](Engine& en, std::int16_t code, const char* text) {
        en.seams.log.record("compose_customer_display_text", {code});
        compose_customer_display_text_run(en, code, text);
    };
    // The card room's card terminal: the ID key's exchange and the frequent-shopper account step
    // before the receipt's funds lines.
    item_seams(e).exchange_card_terminal_message = [](Engine& en, std::int16_t mode, char* reply,
                                                      std::int16_t& count, std::int16_t& result) {
        en.seams.log.record("exchange_card_terminal_message", {mode, count});
        exchange_card_terminal_message_run(en, mode, reply, count, result);
    };
    check_seams(e).authorize_deposit_account = [](Engine& en) {
        en.seams.log.record("authorize_deposit_account", {});
        authorize_deposit_account_run(en);
    };
    // The card room's: the main loop's card tender key, the card keys, and the terminal's credit
    // record for the host functions. The host answer has written its own request: the wait only
    // polls for the answer of its kind (mode 1, no write).
    loop_seams(e).card_tender_entry = [](Engine& en) {
        en.seams.log.record("card_tender_entry", {});
        std::int16_t result = 1;
        card_tender_entry_run(en, result);
    };
    item_seams(e).authorize_card_key = [](Engine& en, std::int16_t kind, std::int16_t& result) {
        en.seams.log.record("authorize_card_key", {kind});
        authorize_card_key_run(en, kind, result);
    };
    report_seams(e).post_terminal_request = [](Engine& en, char kind, const char* data, std::int16_t& out) {
        en.seams.log.record("post_terminal_request", {}, std::string(1, kind) + std::string(data, 128));
        post_terminal_request_run(en, kind, data, out);
    };
    report_seams(e).await_authorization = [](Engine& en, std::int16_t report, std::int16_t& status) {
        en.seams.log.record("await_authorization", {report});
        std::uint8_t key = 0;
        await_authorization(en, 1, report, key, status);
        // CLEAR ends the caller's waits too, not only this one.
        if (status != 0 && key == kClearWhileWaiting) status = kWaitCleared;
    };
    // The loyalty room's: the *Loy key, the check's messages to the loyalty host at the close, and
    // the stored-value limit of the customer's funds.
    item_seams(e).loyalty_card_key = [](Engine& en, std::int16_t mode, double& amount) {
        en.seams.log.record("loyalty_card_key", {mode});
        loyalty_card_key_run(en, mode, amount);
    };
    tender_seams(e).send_loyalty_message = [](Engine& en, std::int16_t kind, std::int16_t& result) {
        en.seams.log.record("send_loyalty_message", {kind});
        send_loyalty_message_run(en, kind, result);
    };
    tender_seams(e).check_bank_funds = [](Engine& en, std::int16_t& result) {
        en.seams.log.record("check_bank_funds", {});
        check_bank_funds_run(en, result);
    };
    // The printing room's folio: the *Mxc key asks for the client account first and prints the
    // form for it unless the operator left the choice.
    item_seams(e).print_folio_check = [](Engine& en) {
        en.seams.log.record("print_folio_check", {});
        std::int16_t answer = 0;
        select_charge_account(en, 1, answer);
        if (answer == 1) return;
        print_folio_form(en);
    };
    // The check room's split-check screens, two choices of the menu after an order's lines came
    // in: the lines grouped by split check (the menu's "print" choice: nothing is printed), and
    // the line screen that moves lines between split checks.
    server_seams(e).print_split_check = [](Engine& en) {
        en.seams.log.record("print_split_check", {});
        show_split_check_groups_run(en);
    };
    server_seams(e).edit_split_checks = [](Engine& en) {
        en.seams.log.record("edit_split_checks", {});
        edit_split_checks_run(en);
    };
    // The labor room's tip summary after a tips report came in.
    report_seams(e).summarize_tips_report = [](Engine& en, std::int16_t report) {
        en.seams.log.record("summarize_tips_report", {report});
        summarize_tips_report_run(en, report);
    };
    // The back office's (the back-office room's): its menu and the employee report.
    order_seams(e).run_back_office_menu = [](Engine& en, std::int16_t& loaded) {
        en.seams.log.record("run_back_office_menu", {});
        run_back_office_menu_run(en, loaded);
    };
    // The order-open screen's messages and lists menu (the back-office room's) and the report
    // viewer (the program load's).
    order_seams(e).run_messages_menu = [](Engine& en, std::int16_t& result) {
        en.seams.log.record("run_messages_menu", {});
        run_messages_menu_run(en, result);
    };
    order_seams(e).open_report_viewer = [](Engine& en) {
        en.seams.log.record("open_report_viewer", {});
        pos::engine::open_report_viewer_run(en);
    };
    order_seams(e).print_employee_report = [](Engine& en) {
        en.seams.log.record("print_employee_report", {});
        print_employee_report_run(en);
    };
    // The tender room's drive-up orders dialog, which the order-open screen offers.
    order_seams(e).choose_drive_up_order = [](Engine& en, char* order_field, std::int16_t& result) {
        en.seams.log.record("choose_drive_up_order", {});
        pos::engine::choose_drive_up_order(en, order_field, result);
    };
    // The back office's out-of-stock list: an item rung in the `*E86` mode on an empty check goes
    // on the list or comes off it instead of onto the check.
    item_seams(e).toggle_item_code_list_entry = [](Engine& en, std::int16_t& handled) {
        en.seams.log.record("toggle_item_code_list_entry", {});
        toggle_item_code_list_entry_run(en, handled);
    };
    // The back office's field form, which the SKU record's edit also fills when the terminal has
    // no SKU editor window.
    scanning_seams(e).edit_record_fields = [](Engine& en, std::int16_t mode, const RecordField* fields,
                                              std::int16_t count, std::uint8_t* record,
                                              std::int16_t& result) {
        en.seams.log.record("edit_record_fields", {mode, count});
        edit_record_fields_run(en, mode, fields, count, record, result);
    };
    // The labor room's `*Tim`: the signed-on operator clocked in or out under a manager's approval.
    item_seams(e).clock_in_out = [](Engine& en) {
        en.seams.log.record("clock_in_out", {});
        clock_in_out_run(en);
    };
}

}  // namespace pos::engine
