/*
 * Puts a replaceable hook between the item road's callers and the routines they use. A plain
 * function such as add_prepay_line looks up its hook in e.item_seams at the moment of the call,
 * and the constructor supplies the defaults. Some defaults only record the call in e.seams.log,
 * others record it and then run the built routine, and a few run the routine directly. Out
 * arguments pass by reference through both layers, so a value that the hook leaves alone is still
 * the one the caller set.
 */
#include "terminal/engine/items/item_road_seams.h"

#include <cstring>
#include <string>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/items/discount_groups.h"
#include "terminal/engine/items/discounts.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

namespace {

// Takes exactly n characters, spaces and zero bytes included, without looking for a terminator, so
// the buffer must hold at least n and n must not be negative. A null pointer gives an empty
// string.
std::string text_of(const char* text, int n) { return text ? std::string(text, static_cast<std::size_t>(n)) : std::string(); }

// Seams record amounts in cents, so that a test compares whole numbers.
long cents(double v) { return static_cast<long>(v * 100.0 + (v < 0 ? -0.5 : 0.5)); }

}  // namespace

// Each hook needs a default here, because calling an empty std::function throws
// std::bad_function_call. A hook added to the table has to be filled here as well.
ItemRoadSeams::ItemRoadSeams() {
    prompt_seat_or_note = [](Engine& e, char*, std::int16_t&) { e.seams.log.record("prompt_seat_or_note", {}); };
    // Just the mode is logged. The amount, field, length and status stay as they came in, so the
    // caller must set them before the call.
    enter_document_number = [](Engine& e, std::int16_t mode, double&, char*, std::int16_t&, std::int16_t&) {
        e.seams.log.record("enter_document_number", {mode});
    };
    add_delivery_charge = [](Engine& e, std::int16_t mode) { e.seams.log.record("add_delivery_charge", {mode}); };
    next_item_key_slot = [](Engine& e) {
        e.seams.log.record("next_item_key_slot", {});
        // The namespace is needed: inside this constructor the bare name means the hook member,
        // not the tender routine. The record comes first, so the log shows this call ahead of
        // anything the routine records itself.
        tender::next_item_key_slot(e);
    };
    store_item_key_entry = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("store_item_key_entry", {mode});
        tender::store_item_key_entry(e, mode);
    };
    // The text is logged at its full fixed width, so a shorter caption must be padded out to
    // PluIndexEntry::kKeyText characters by the caller.
    add_panel_button = [](Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text, std::int16_t count) {
        e.seams.log.record("add_panel_button", {kind, key_code, count}, text_of(text, PluIndexEntry::kKeyText));
    };
    show_button_panel = [](Engine& e) { e.seams.log.record("show_button_panel", {}); };
    // The page state is not answered here: a caller that starts out at 2 will read that the page
    // needs no building, and one that starts at 0 will not.
    check_preset_page = [](Engine& e, std::int16_t&) { e.seams.log.record("check_preset_page", {}); };
    // The routine runs without a log entry from this hook, and its result goes straight back to
    // the caller; commit_item_entry stops on a 1.
    edit_inventory_item = [](Engine& e, std::int16_t mode, std::int16_t& result) { edit_inventory_item_run(e, mode, result); };
    // Leaves handled alone, so commit_item_entry, which arrives here with a value other than 1,
    // carries on to the check line.
    toggle_item_code_list_entry = [](Engine& e, std::int16_t&) {
        e.seams.log.record("toggle_item_code_list_entry", {});
    };
    enter_items_by_seat = [](Engine& e) { e.seams.log.record("enter_items_by_seat", {}); };
    // The hook carries only the mode; the routine's last argument is null for calls made this way.
    choose_item_discount = [](Engine& e, std::int16_t mode) { choose_item_discount_for(e, mode, nullptr); };
    enter_item_modifiers = [](Engine& e, std::int16_t mode, std::int16_t&) {
        e.seams.log.record("enter_item_modifiers", {mode});
    };
    reorder_check_items = [](Engine& e) { e.seams.log.record("reorder_check_items", {}); };
    dispatch_line_action = [](Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out) {
        e.seams.log.record("dispatch_line_action", {action, line});
        dispatch_line_action_run(e, action, line, out);
    };
    show_check_line = [](Engine& e, const char* line) {
        e.seams.log.record("show_check_line", {}, text_of(line, CheckLine::kSize));
    };
    print_due_check_slips = [](Engine& e) {
        e.seams.log.record("print_due_check_slips", {});
        print_new_line_slips(e);
    };
    show_item_on_displays = [](Engine& e, const char* entry) {
        e.seams.log.record("show_item_on_displays", {}, text_of(entry, ItemEntryRecord::kSize));
    };
    add_prepay_line = [](Engine& e) {
        e.seams.log.record("add_prepay_line", {});
        tender::add_prepay_line(e);
    };
    prompt_age_check = [](Engine& e, std::int16_t line) { e.seams.log.record("prompt_age_check", {line}); };
    apply_discount_groups = [](Engine& e) { apply_discount_groups_run(e); };
    // The amount is rounded half away from zero to whole cents: 1.25 becomes 125.5 and is cut to
    // 125, and -1.25 becomes -125.5 and is cut to -125.
    accumulate_member_savings = [](Engine& e, std::int16_t line, double amount) {
        e.seams.log.record("accumulate_member_savings", {line, cents(amount)});
    };
    compute_coupon_savings = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("compute_coupon_savings", {mode});
    };
    // The message may carry an ID: the record keeps the kind and length only, and no answer
    // comes (length 0).
    exchange_card_terminal_message = [](Engine& e, std::int16_t kind, char*, std::int16_t& length) {
        // Logged before the reset below, so the record holds the length that was sent: kind 2 with
        // 12 characters gives 2 and 12, while the caller gets 0 back.
        e.seams.log.record("exchange_card_terminal_message", {kind, length});
        length = 0;
    };
}

// This and the functions below hold no logic of their own. Call them rather than a built routine
// directly, or a replaced hook is bypassed.
void prompt_seat_or_note(Engine& e, char* note, std::int16_t& length) { e.item_seams.prompt_seat_or_note(e, note, length); }
void enter_document_number(Engine& e, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                           std::int16_t& status) {
    e.item_seams.enter_document_number(e, mode, amount, field, length, status);
}
void add_delivery_charge(Engine& e, std::int16_t mode) { e.item_seams.add_delivery_charge(e, mode); }
void next_item_key_slot(Engine& e) { e.item_seams.next_item_key_slot(e); }
void store_item_key_entry(Engine& e, std::int16_t mode) { e.item_seams.store_item_key_entry(e, mode); }
void add_panel_button(Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text, std::int16_t count) {
    e.item_seams.add_panel_button(e, kind, key_code, text, count);
}
void show_button_panel(Engine& e) { e.item_seams.show_button_panel(e); }
void check_preset_page(Engine& e, std::int16_t& out) { e.item_seams.check_preset_page(e, out); }
void edit_inventory_item(Engine& e, std::int16_t mode, std::int16_t& result) {
    e.item_seams.edit_inventory_item(e, mode, result);
}
void toggle_item_code_list_entry(Engine& e, std::int16_t& handled) { e.item_seams.toggle_item_code_list_entry(e, handled); }
void enter_items_by_seat(Engine& e) { e.item_seams.enter_items_by_seat(e); }
void choose_item_discount(Engine& e, std::int16_t mode) { e.item_seams.choose_item_discount(e, mode); }
void enter_item_modifiers(Engine& e, std::int16_t mode, std::int16_t& result) {
    e.item_seams.enter_item_modifiers(e, mode, result);
}
void reorder_check_items(Engine& e) { e.item_seams.reorder_check_items(e); }
void dispatch_line_action(Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out) {
    e.item_seams.dispatch_line_action(e, action, line, out);
}
void show_check_line(Engine& e, const char* line) { e.item_seams.show_check_line(e, line); }
void print_due_check_slips(Engine& e) { e.item_seams.print_due_check_slips(e); }
void show_item_on_displays(Engine& e, const char* entry) { e.item_seams.show_item_on_displays(e, entry); }
void add_prepay_line(Engine& e) { e.item_seams.add_prepay_line(e); }
void prompt_age_check(Engine& e, std::int16_t line) { e.item_seams.prompt_age_check(e, line); }
void apply_discount_groups(Engine& e) { e.item_seams.apply_discount_groups(e); }
void accumulate_member_savings(Engine& e, std::int16_t line, double amount) {
    e.item_seams.accumulate_member_savings(e, line, amount);
}
void compute_coupon_savings(Engine& e, std::int16_t mode) { e.item_seams.compute_coupon_savings(e, mode); }
void exchange_card_terminal_message(Engine& e, std::int16_t kind, char* message, std::int16_t& length) {
    e.item_seams.exchange_card_terminal_message(e, kind, message, length);
}

}  // namespace pos::engine
