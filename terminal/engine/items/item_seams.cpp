/*
 * Routes the calls of item entry and the special functions through one table of hooks, so that a
 * routine can be swapped without changing its callers. A plain function such as comp_items fetches
 * the engine's ItemSeams table with item_seams(e) and calls the hook of the same name with the
 * arguments it was given. The constructor's defaults fall into groups: some record the call in
 * e.seams.log, some go through record_unbuilt, and some hand over to a built routine. Where a
 * default sets no out argument, the caller's starting value becomes the answer.
 */
#include "terminal/engine/items/item_seams.h"

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/discount_groups.h"
#include "terminal/engine/items/discounts.h"
#include "terminal/engine/items/inventory_item_edit.h"

namespace pos::engine {


// The lambdas capture nothing and get the engine as an argument on each call. A replacement should
// likewise work on the engine passed in, as one that captures a reference must not outlive what it
// refers to.
ItemSeams::ItemSeams() {
    // The employee number is kept out of the log and the result is left unset. Since 0 means a
    // manager, a caller that starts at 0 would take this default as approval, so the starting
    // value matters.
    verify_manager_number = [](Engine& e, const char*, std::int16_t&) {
        e.seams.log.record("verify_manager_number", {});
    };
    // Neither the amount nor the field reaches the log, and the four out arguments keep the values
    // they came with.
    enter_document_number = [](Engine& e, std::int16_t mode, double&, char*, std::int16_t&, std::int16_t&) {
        e.seams.log.record("enter_document_number", {mode});
    };
    add_delivery_charge = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("add_delivery_charge", {mode});
    };
    // Runs the built inventory edit, which receives the caller's own result variable, so a 1 set
    // there reaches the caller directly.
    edit_inventory_item = [](Engine& e, std::int16_t mode, std::int16_t& result) {
        edit_inventory_item_run(e, mode, result);
    };
    // handled is not touched, so the entry counts as taken only if the caller already had 1 there.
    toggle_item_code_list_entry = [](Engine& e, std::int16_t&) {
        e.seams.log.record("toggle_item_code_list_entry", {});
    };
    choose_item_discount = [](Engine& e, std::int16_t mode) { choose_item_discount_for(e, mode, nullptr); };
    // The message may carry an ID: the record keeps the mode and count only, and no reply
    // comes (count 0, result 1).
    exchange_card_terminal_message = [](Engine& e, std::int16_t mode, char*, std::int16_t& count,
                                        std::int16_t& result) {
        // Must come before the count is cleared, or the log would show 0 instead of the size of
        // the request.
        e.seams.log.record("exchange_card_terminal_message", {mode, count});
        count = 0;
        // Unlike the hooks that leave their out arguments alone, this one reports that no framed
        // reply came, so a caller need not preset the result to learn that.
        result = 1;
    };
    // The record is made before the editor starts, so the log holds the call even while the editor
    // is still running.
    edit_check_lines = [](Engine& e) {
        e.seams.log.record("edit_check_lines", {});
        edit_check_lines_run(e);
    };
    // The amount goes into the log through seam_cents and is not changed for the caller; the
    // status is neither logged nor set.
    authorize_fuel_pump = [](Engine& e, double& amount, std::int16_t&) {
        record_unbuilt(e, "authorize_fuel_pump", {seam_cents(amount)});
    };
    // A result of 0 means posted, so the caller has to come in with 1 for the tender line to stay
    // unposted here.
    post_room_charge = [](Engine& e, std::int16_t mode, std::int16_t&) {
        record_unbuilt(e, "post_room_charge", {mode});
    };
    manager_sign_in = [](Engine& e) { e.seams.log.record("manager_sign_in", {}); };
    order_send_hook = [](Engine& e, std::int16_t mode) { e.seams.log.record("order_send_hook", {mode}); };
    enter_cot_sheet = [](Engine& e) { e.seams.log.record("enter_cot_sheet", {}); };
    // The mode is dropped from the record, so calls with different modes look the same in the log.
    enter_cam_sheet = [](Engine& e, std::int16_t) { e.seams.log.record("enter_cam_sheet", {}); };
    refund_card_transaction = [](Engine& e) { record_unbuilt(e, "refund_card_transaction", {}); };
    loyalty_card_key = [](Engine& e, std::int16_t mode, double&) {
        record_unbuilt(e, "loyalty_card_key", {mode});
    };
    // No order is loaded and the outcome stays as it was. A caller that arrives with 17 would go
    // on as if an order with lines were there.
    recall_previous_day_order = [](Engine& e, std::int16_t&) {
        e.seams.log.record("recall_previous_day_order", {});
    };
    recall_fuel_order = [](Engine& e, std::int16_t&) { e.seams.log.record("recall_fuel_order", {}); };
    // Both the mode and the status are left out of the record, and the status goes back unchanged.
    gift_card_request = [](Engine& e, std::int16_t, std::int16_t&) {
        e.seams.log.record("gift_card_request", {});
    };
    reprint_previous_order = [](Engine& e, std::int16_t, std::int16_t&) {
        e.seams.log.record("reprint_previous_order", {});
    };
    cut_paper_on_key = [](Engine& e) { e.seams.log.record("cut_paper_on_key", {}); };
    print_folio_check = [](Engine& e) { record_unbuilt(e, "print_folio_check", {}); };
    clock_in_out = [](Engine& e) { record_unbuilt(e, "clock_in_out", {}); };
    enter_item_lookup_code = [](Engine& e, std::int16_t&) {
        record_unbuilt(e, "enter_item_lookup_code", {});
    };
    add_items_by_seat = [](Engine& e) { record_unbuilt(e, "add_items_by_seat", {}); };
    change_items_by_seat = [](Engine& e) { record_unbuilt(e, "change_items_by_seat", {}); };
    // The one hook with a return value: the screen's bool must be passed on, as false tells the
    // caller that it was left without a discount.
    discount_by_level = [](Engine& e) { return discount_by_level_screen(e); };
    comp_items = [](Engine& e) { comp_items_screen(e); };
    percent_off_last_item = [](Engine& e) { percent_off_last_item_entry(e); };
    // number has no length passed with it, so the caller must supply the 3 digits that the routine
    // expects.
    find_discount_definition = [](Engine& e, const char* number, std::int16_t& out) {
        find_discount_definition_run(e, number, out);
    };
    // Mode 0 is the soft keys' refresh of the exemption's state, not a key of the operator's.
    toggle_tax_exemption = [](Engine& e, std::int16_t mode) {
        // A refresh with mode 0 is only logged, while any other mode, such as 1, goes through
        // record_unbuilt and so also posts the operator's notice.
        if (mode == 0)
            e.seams.log.record("toggle_tax_exemption", {mode});
        else
            record_unbuilt(e, "toggle_tax_exemption", {mode});
    };
    enter_customer_id = [](Engine& e, std::int16_t&) { record_unbuilt(e, "enter_customer_id", {}); };
    run_age_verification = [](Engine& e) { record_unbuilt(e, "run_age_verification", {}); };
    // Only the call kind is logged. The result is left as set by the caller, who must not start
    // from a value that reads as an approval.
    authorize_card_key = [](Engine& e, std::int16_t kind, std::int16_t&) {
        e.seams.log.record("authorize_card_key", {kind});
    };
}

// From here on each function passes its arguments to the hook unchanged, references included. The
// table is fetched again on every call, so a hook replaced between two calls is used by the
// second.
void enter_document_number(Engine& e, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                           std::int16_t& status) {
    item_seams(e).enter_document_number(e, mode, amount, field, length, status);
}
void add_delivery_charge(Engine& e, std::int16_t mode) {
    item_seams(e).add_delivery_charge(e, mode);
}
void edit_inventory_item(Engine& e, std::int16_t mode, std::int16_t& result) {
    item_seams(e).edit_inventory_item(e, mode, result);
}
void toggle_item_code_list_entry(Engine& e, std::int16_t& handled) {
    item_seams(e).toggle_item_code_list_entry(e, handled);
}
void choose_item_discount(Engine& e, std::int16_t mode) {
    item_seams(e).choose_item_discount(e, mode);
}
void exchange_card_terminal_message(Engine& e, std::int16_t mode, char* reply, std::int16_t& count,
                                    std::int16_t& result) {
    item_seams(e).exchange_card_terminal_message(e, mode, reply, count, result);
}
void edit_check_lines(Engine& e) {
    item_seams(e).edit_check_lines(e);
}
void authorize_fuel_pump(Engine& e, double& amount, std::int16_t& status) {
    item_seams(e).authorize_fuel_pump(e, amount, status);
}
void post_room_charge(Engine& e, std::int16_t mode, std::int16_t& result) {
    item_seams(e).post_room_charge(e, mode, result);
}
void order_send_hook(Engine& e, std::int16_t mode) {
    item_seams(e).order_send_hook(e, mode);
}
void enter_cot_sheet(Engine& e) {
    item_seams(e).enter_cot_sheet(e);
}
void enter_cam_sheet(Engine& e, std::int16_t mode) {
    item_seams(e).enter_cam_sheet(e, mode);
}
void refund_card_transaction(Engine& e) {
    item_seams(e).refund_card_transaction(e);
}
void loyalty_card_key(Engine& e, std::int16_t mode, double& amount) {
    item_seams(e).loyalty_card_key(e, mode, amount);
}
void recall_previous_day_order(Engine& e, std::int16_t& outcome) {
    item_seams(e).recall_previous_day_order(e, outcome);
}
void recall_fuel_order(Engine& e, std::int16_t& outcome) {
    item_seams(e).recall_fuel_order(e, outcome);
}
void gift_card_request(Engine& e, std::int16_t mode, std::int16_t& status) {
    item_seams(e).gift_card_request(e, mode, status);
}
void print_folio_check(Engine& e) {
    item_seams(e).print_folio_check(e);
}
void clock_in_out(Engine& e) {
    item_seams(e).clock_in_out(e);
}
void enter_item_lookup_code(Engine& e, std::int16_t& result) {
    item_seams(e).enter_item_lookup_code(e, result);
}
void add_items_by_seat(Engine& e) {
    item_seams(e).add_items_by_seat(e);
}
void change_items_by_seat(Engine& e) {
    item_seams(e).change_items_by_seat(e);
}
// The hook's answer is returned as it is, so a replacement hook must also keep false for leaving
// without a discount.
bool discount_by_level(Engine& e) {
    return item_seams(e).discount_by_level(e);
}
void comp_items(Engine& e) {
    item_seams(e).comp_items(e);
}
void percent_off_last_item(Engine& e) {
    item_seams(e).percent_off_last_item(e);
}
void find_discount_definition(Engine& e, const char* number, std::int16_t& out) {
    item_seams(e).find_discount_definition(e, number, out);
}
void toggle_tax_exemption(Engine& e, std::int16_t mode) {
    item_seams(e).toggle_tax_exemption(e, mode);
}
void enter_customer_id(Engine& e, std::int16_t& outcome) {
    item_seams(e).enter_customer_id(e, outcome);
}
void run_age_verification(Engine& e) {
    item_seams(e).run_age_verification(e);
}
void authorize_card_key(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    item_seams(e).authorize_card_key(e, call_kind, result);
}
void verify_manager_number(Engine& e, const char* number, std::int16_t& result) {
    item_seams(e).verify_manager_number(e, number, result);
}

}  // namespace pos::engine
