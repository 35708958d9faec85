/*
 * Gives each hook of the check room's table a default and routes calls through it. The constructor
 * fills the table with small lambdas which, but for the stop bit, record the call and its inputs.
 * Callers use the free functions below: each one fetches the table with check_seams and passes its
 * arguments on unchanged. The table is looked up at each call, so a hook replaced after
 * construction takes effect from the next call.
 */
#include "terminal/engine/check/check_seams.h"

#include <cstring>
#include <string>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {


// Every hook gets a callable here, because calling an empty std::function throws
// std::bad_function_call and the forwarding functions do not test for one. A hook added to the
// table needs its default here too.
CheckSeams::CheckSeams() {
    print_line_chit = [](Engine& e, const char* line) {
        e.seams.log.record("print_receipt_line", {}, seam_text(line, CheckLine::kSize));
    };
    // Neither note nor length is written, so a caller that reads length afterwards sees its own
    // starting value and must set it to 0 beforehand to read "nothing entered".
    prompt_seat_or_note = [](Engine& e, char*, std::int16_t&) {
        e.seams.log.record("prompt_seat_or_note", {});
    };
    enter_items_by_seat = [](Engine& e) { e.seams.log.record("enter_items_by_seat", {}); };
    enter_item_modifiers = [](Engine& e, std::int16_t mode, std::int16_t&) {
        e.seams.log.record("enter_item_modifiers", {mode});
    };
    reorder_check_items = [](Engine& e) { e.seams.log.record("reorder_check_items", {}); };
    // Unlike the other defaults, this one also does the work. The record comes first, so the log
    // shows the call ahead of anything the run itself records, and out is whatever
    // dispatch_line_action_run leaves in it.
    dispatch_line_action = [](Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out) {
        e.seams.log.record("dispatch_line_action", {action, line});
        dispatch_line_action_run(e, action, line, out);
    };
    show_check_line = [](Engine& e, const char* line) {
        e.seams.log.record("show_check_line", {}, seam_text(line, CheckLine::kSize));
    };
    print_due_check_slips = [](Engine& e) { e.seams.log.record("print_due_check_slips", {}); };
    show_item_on_displays = [](Engine& e, const char* entry) {
        e.seams.log.record("show_item_on_displays", {}, seam_text(entry, ItemEntryRecord::kSize));
    };
    add_prepay_line = [](Engine& e) { e.seams.log.record("add_prepay_line", {}); };
    prompt_age_check = [](Engine& e, std::int16_t line) { e.seams.log.record("prompt_age_check", {line}); };
    apply_discount_groups = [](Engine& e) { e.seams.log.record("apply_discount_groups", {}); };
    accumulate_member_savings = [](Engine& e, std::int16_t line, double amount) {
        e.seams.log.record("accumulate_member_savings", {line, seam_cents(amount)});
    };
    compute_coupon_savings = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("compute_coupon_savings", {mode});
    };
    authorize_deposit_account = [](Engine& e) { e.seams.log.record("authorize_deposit_account", {}); };
    run_split_checks_dialog = [](Engine& e) { record_unbuilt(e, "run_split_checks_dialog", {}); };
    show_split_check_totals = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("show_split_check_totals", {mode});
    };
    // The chosen argument is neither recorded nor changed, so the caller's starting value stands
    // as the answer.
    choose_open_order = [](Engine& e, std::int16_t&) { record_unbuilt(e, "choose_open_order", {}); };
    // Nothing is recorded here, and the answer false lets a loop that polls it go on waiting.
    stop_requested = [](Engine&) { return false; };
}

void prompt_seat_or_note(Engine& e, char* note, std::int16_t& length) {
    check_seams(e).prompt_seat_or_note(e, note, length);
}
void enter_items_by_seat(Engine& e) {
    check_seams(e).enter_items_by_seat(e);
}
void enter_item_modifiers(Engine& e, std::int16_t mode, std::int16_t& result) {
    check_seams(e).enter_item_modifiers(e, mode, result);
}
void reorder_check_items(Engine& e) {
    check_seams(e).reorder_check_items(e);
}
void dispatch_line_action(Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out) {
    check_seams(e).dispatch_line_action(e, action, line, out);
}
void show_check_line(Engine& e, const char* line) {
    check_seams(e).show_check_line(e, line);
}
void print_due_check_slips(Engine& e) {
    check_seams(e).print_due_check_slips(e);
}
void show_item_on_displays(Engine& e, const char* entry) {
    check_seams(e).show_item_on_displays(e, entry);
}
void add_prepay_line(Engine& e) {
    check_seams(e).add_prepay_line(e);
}
void prompt_age_check(Engine& e, std::int16_t line) {
    check_seams(e).prompt_age_check(e, line);
}
void apply_discount_groups(Engine& e) {
    check_seams(e).apply_discount_groups(e);
}
void accumulate_member_savings(Engine& e, std::int16_t line, double amount) {
    check_seams(e).accumulate_member_savings(e, line, amount);
}
void compute_coupon_savings(Engine& e, std::int16_t mode) {
    check_seams(e).compute_coupon_savings(e, mode);
}
void authorize_deposit_account(Engine& e) {
    check_seams(e).authorize_deposit_account(e);
}
void run_split_checks_dialog(Engine& e) {
    check_seams(e).run_split_checks_dialog(e);
}
void show_split_check_totals(Engine& e, std::int16_t mode) {
    check_seams(e).show_split_check_totals(e, mode);
}
void choose_open_order(Engine& e, std::int16_t& chosen) {
    check_seams(e).choose_open_order(e, chosen);
}
void print_line_chit(Engine& e, const char* line) { check_seams(e).print_line_chit(e, line); }
bool stop_requested(Engine& e) {
    return check_seams(e).stop_requested(e);
}

}  // namespace pos::engine
