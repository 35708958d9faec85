#include "terminal/engine/loop/loop_seams.h"

#include <string>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/items/discount_groups.h"
#include "terminal/engine/items/discounts.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/reports/host_functions.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/remote_orders.h"
#include "terminal/engine/printing/reprint_order.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

namespace {

// Seams record amounts in cents, so that a test compares whole numbers.
long cents(double v) {
    return static_cast<long>(v * 100.0 + (v < 0 ? -0.5 : 0.5));
}

}  // namespace

LoopSeams::LoopSeams() {
    open_order_screen = [](Engine& e, std::int16_t mode, std::uint16_t& stop) {
        pos::engine::open_order_screen(e, mode, stop);
    };
    handle_order_key = [](Engine& e, std::int16_t mode, std::int16_t key) {
        pos::engine::handle_order_key(e, mode, key);
    };
    send_order_to_server = [](Engine& e, char mode, std::uint16_t& result) {
        pos::engine::send_order_to_server(e, mode, result);
    };
    enter_guest_count = [](Engine& e) { pos::engine::enter_guest_count(e); };
    tender_payment = [](Engine& e, std::uint16_t& status) { tender::tender_payment(e, status); };
    add_gratuity_line = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("add_gratuity_line", {mode});
        tender::add_gratuity_line(e, mode);
    };
    select_order_from_list = [](Engine& e) { record_unbuilt(e, "select_order_from_list", {}); };
    apply_order_type = [](Engine& e) { e.seams.log.record("apply_order_type", {}); };
    redisplay_check_lines = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("redisplay_check_lines", {mode});
    };
    reorder_last_round = [](Engine& e) {
        e.seams.log.record("reorder_last_round", {});
        reorder_last_send(e);
    };
    edit_check_lines = [](Engine& e) {
        e.seams.log.record("edit_check_lines", {});
        edit_check_lines_run(e);
    };
    edit_sent_check_lines = [](Engine& e) {
        e.seams.log.record("edit_sent_check_lines", {});
        edit_sent_check_lines_run(e);
    };
    toggle_tender_option = [](Engine& e, std::int16_t& result) { tender::toggle_tender_option(e, result); };
    show_tender_option_flags = [](Engine& e) {
        e.seams.log.record("show_tender_option_flags", {});
        tender::show_tender_option_flags(e);
    };
    card_tender_entry = [](Engine& e) { record_unbuilt(e, "card_tender_entry", {}); };
    authorize_fuel_pump = [](Engine& e, double& amount, std::int16_t&) {
        record_unbuilt(e, "authorize_fuel_pump", {cents(amount)});
    };
    post_room_charge = [](Engine& e, std::int16_t mode) { record_unbuilt(e, "post_room_charge", {mode}); };
    manager_sign_in = [](Engine& e) { pos::engine::manager_sign_in(e); };
    order_send_hook = [](Engine& e, std::int16_t mode) { e.seams.log.record("order_send_hook", {mode}); };
    enter_cot_sheet = [](Engine& e) { tender::enter_cot_sheet(e); };
    enter_cam_sheet = [](Engine& e, std::int16_t mode) { tender::enter_cam_sheet(e, mode); };
    refund_card_transaction = [](Engine& e) { record_unbuilt(e, "refund_card_transaction", {}); };
    loyalty_card_key = [](Engine& e, std::int16_t mode, double&) {
        record_unbuilt(e, "loyalty_card_key", {mode});
    };
    recall_previous_day_order = [](Engine& e, std::int16_t& outcome) {
        e.seams.log.record("recall_previous_day_order", {});
        recall_previous_day_order_run(e, outcome);
    };
    recall_fuel_order = [](Engine& e, std::int16_t& outcome) {
        e.seams.log.record("recall_fuel_order", {});
        recall_fuel_order_run(e, outcome);
    };
    gift_card_request = [](Engine& e, std::int16_t mode, std::int16_t& status) {
        tender::gift_card_request(e, mode, status);
    };
    reprint_previous_order = [](Engine& e, std::int16_t mode, std::int16_t& result) {
        pos::engine::reprint_previous_order(e, mode, result);
    };
    print_queued_remote_orders = [](Engine& e, std::int16_t mode) { pos::engine::print_queued_remote_orders(e, mode); };
    cut_paper_on_key = [](Engine& e) { pos::engine::cut_paper_on_key(e); };
    print_folio_check = [](Engine& e) { record_unbuilt(e, "print_folio_check", {}); };
    clock_in_out = [](Engine& e) { record_unbuilt(e, "clock_in_out", {}); };
    enter_item_lookup_code = [](Engine& e, std::int16_t&) {
        record_unbuilt(e, "enter_item_lookup_code", {});
    };
    add_items_by_seat = [](Engine& e) { record_unbuilt(e, "add_items_by_seat", {}); };
    change_items_by_seat = [](Engine& e) { record_unbuilt(e, "change_items_by_seat", {}); };
    discount_by_level = [](Engine& e) { discount_by_level_screen(e); };
    comp_items = [](Engine& e) { comp_items_screen(e); };
    percent_off_last_item = [](Engine& e) { percent_off_last_item_entry(e); };
    find_discount_definition = [](Engine& e, const char* number, std::int16_t& out) {
        find_discount_definition_run(e, number, out);
    };
    // Mode 0 is the soft keys' refresh of the exemption's state, not a key of the operator's.
    toggle_tax_exemption = [](Engine& e, std::int16_t mode) {
        if (mode == 0)
            e.seams.log.record("toggle_tax_exemption", {mode});
        else
            record_unbuilt(e, "toggle_tax_exemption", {mode});
    };
    enter_customer_id = [](Engine& e, std::int16_t&) { record_unbuilt(e, "enter_customer_id", {}); };
    run_age_verification = [](Engine& e) { record_unbuilt(e, "run_age_verification", {}); };
    run_split_checks_dialog = [](Engine& e) { record_unbuilt(e, "run_split_checks_dialog", {}); };
    interpret_scanned_code = [](Engine& e, std::int16_t kind, std::int16_t&) {
        record_unbuilt(e, "interpret_scanned_code", {kind});
    };
    check_line_edit = [](Engine& e, std::int16_t&) { e.seams.log.record("check_line_edit", {}); };
    check_pending_print = [](Engine& e, std::int16_t&) { e.seams.log.record("check_pending_print", {}); };
    print_host_answer = [](Engine& e) { print_host_answer_run(e); };
    show_split_check_totals = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("show_split_check_totals", {mode});
    };
    load_server_order_lines = [](Engine& e) { load_server_order_lines_run(e); };
    update_customer_history = [](Engine& e, std::int16_t mode) { update_customer_history_run(e, mode); };
    fetch_server_records = [](Engine& e) { e.seams.log.record("fetch_server_records", {}); };
    print_check_slips = [](Engine& e) {
        e.seams.log.record("print_check_slips", {});
        pos::engine::print_check_slips(e, 0);
    };
    exchange_card_tender_record = [](Engine& e, std::int16_t call_kind, std::int16_t&) {
        e.seams.log.record("exchange_card_tender_record", {call_kind});
    };
    post_room_charge_tender = [](Engine& e) { e.seams.log.record("post_room_charge_tender", {}); };
    send_loyalty_message = [](Engine& e, std::int16_t mode) { e.seams.log.record("send_loyalty_message", {mode}); };
    check_bank_funds = [](Engine& e, std::int16_t&) { e.seams.log.record("check_bank_funds", {}); };
}

void tender_payment(Engine& e, std::uint16_t& status) {
    e.loop_seams.tender_payment(e, status);
}
void add_gratuity_line(Engine& e, std::int16_t mode) {
    e.loop_seams.add_gratuity_line(e, mode);
}
void select_order_from_list(Engine& e) {
    e.loop_seams.select_order_from_list(e);
}
void apply_order_type(Engine& e) {
    e.loop_seams.apply_order_type(e);
}
void redisplay_check_lines(Engine& e, std::int16_t mode) {
    e.loop_seams.redisplay_check_lines(e, mode);
}
void reorder_last_round(Engine& e) {
    e.loop_seams.reorder_last_round(e);
}
void edit_check_lines(Engine& e) {
    e.loop_seams.edit_check_lines(e);
}
void edit_sent_check_lines(Engine& e) {
    e.loop_seams.edit_sent_check_lines(e);
}
void toggle_tender_option(Engine& e, std::int16_t& result) {
    e.loop_seams.toggle_tender_option(e, result);
}
void show_tender_option_flags(Engine& e) {
    e.loop_seams.show_tender_option_flags(e);
}
void card_tender_entry(Engine& e) {
    e.loop_seams.card_tender_entry(e);
}
void authorize_fuel_pump(Engine& e, double& amount, std::int16_t& status) {
    e.loop_seams.authorize_fuel_pump(e, amount, status);
}
void post_room_charge(Engine& e, std::int16_t mode) {
    e.loop_seams.post_room_charge(e, mode);
}
void order_send_hook(Engine& e, std::int16_t mode) {
    e.loop_seams.order_send_hook(e, mode);
}
void enter_cot_sheet(Engine& e) {
    e.loop_seams.enter_cot_sheet(e);
}
void enter_cam_sheet(Engine& e, std::int16_t mode) {
    e.loop_seams.enter_cam_sheet(e, mode);
}
void refund_card_transaction(Engine& e) {
    e.loop_seams.refund_card_transaction(e);
}
void loyalty_card_key(Engine& e, std::int16_t mode, double& amount) {
    e.loop_seams.loyalty_card_key(e, mode, amount);
}
void recall_previous_day_order(Engine& e, std::int16_t& outcome) {
    e.loop_seams.recall_previous_day_order(e, outcome);
}
void recall_fuel_order(Engine& e, std::int16_t& outcome) {
    e.loop_seams.recall_fuel_order(e, outcome);
}
void gift_card_request(Engine& e, std::int16_t mode, std::int16_t& status) {
    e.loop_seams.gift_card_request(e, mode, status);
}
void print_folio_check(Engine& e) {
    e.loop_seams.print_folio_check(e);
}
void clock_in_out(Engine& e) {
    e.loop_seams.clock_in_out(e);
}
void enter_item_lookup_code(Engine& e, std::int16_t& result) {
    e.loop_seams.enter_item_lookup_code(e, result);
}
void add_items_by_seat(Engine& e) {
    e.loop_seams.add_items_by_seat(e);
}
void change_items_by_seat(Engine& e) {
    e.loop_seams.change_items_by_seat(e);
}
void discount_by_level(Engine& e) {
    e.loop_seams.discount_by_level(e);
}
void comp_items(Engine& e) {
    e.loop_seams.comp_items(e);
}
void percent_off_last_item(Engine& e) {
    e.loop_seams.percent_off_last_item(e);
}
void find_discount_definition(Engine& e, const char* number, std::int16_t& out) {
    e.loop_seams.find_discount_definition(e, number, out);
}
void toggle_tax_exemption(Engine& e, std::int16_t mode) {
    e.loop_seams.toggle_tax_exemption(e, mode);
}
void enter_customer_id(Engine& e, std::int16_t& outcome) {
    e.loop_seams.enter_customer_id(e, outcome);
}
void run_age_verification(Engine& e) {
    e.loop_seams.run_age_verification(e);
}
void run_split_checks_dialog(Engine& e) {
    e.loop_seams.run_split_checks_dialog(e);
}
void interpret_scanned_code(Engine& e, std::int16_t kind, std::int16_t& out) {
    e.loop_seams.interpret_scanned_code(e, kind, out);
}
void check_line_edit(Engine& e, std::int16_t& out) {
    e.loop_seams.check_line_edit(e, out);
}
void check_pending_print(Engine& e, std::int16_t& out) {
    e.loop_seams.check_pending_print(e, out);
}
void print_host_answer(Engine& e) {
    e.loop_seams.print_host_answer(e);
}
void show_split_check_totals(Engine& e, std::int16_t mode) {
    e.loop_seams.show_split_check_totals(e, mode);
}
void load_server_order_lines(Engine& e) {
    e.loop_seams.load_server_order_lines(e);
}
void update_customer_history(Engine& e, std::int16_t mode) {
    e.loop_seams.update_customer_history(e, mode);
}
void fetch_server_records(Engine& e) { e.loop_seams.fetch_server_records(e); }
void print_check_slips(Engine& e) { e.loop_seams.print_check_slips(e); }
void exchange_card_tender_record(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    e.loop_seams.exchange_card_tender_record(e, call_kind, result);
}
void post_room_charge_tender(Engine& e) { e.loop_seams.post_room_charge_tender(e); }
void send_loyalty_message(Engine& e, std::int16_t mode) { e.loop_seams.send_loyalty_message(e, mode); }
void check_bank_funds(Engine& e, std::int16_t& result) { e.loop_seams.check_bank_funds(e, result); }

}  // namespace pos::engine
