// The check room's seams: the routines that the check's line writer, totals, editors and split checks
// call and that the rooms above build or later work builds: the modifier and seat loops, combining, the
// line actions and display, the item displays, the prepay line, the age check, the discount groups,
// savings, the split-check dialogs and the stop bit.
// Each routine is declared with its name and signature and runs through a hook of this table;
// until a routine is built its hook only records the call in the seam log and leaves every out
// argument as the caller set it (a routine that a person asks for with a key also posts the
// operator's notice, unbuilt_notice.h). A hook whose routine a room above builds is filled by
// install_engine_seams (loop/seam_install.h).
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct CheckSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kCheck;
    CheckSeams();

    // The seat and note prompt, the seat loop of the line editor.
    std::function<void(Engine&, char* note, std::int16_t& length)> prompt_seat_or_note;
    std::function<void(Engine&)> enter_items_by_seat;
    // The check-line writer.
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> enter_item_modifiers;
    std::function<void(Engine&)> reorder_check_items;
    std::function<void(Engine&, std::int16_t action, std::int16_t line, std::int16_t& out)>
        dispatch_line_action;
    std::function<void(Engine&, const char* line)> show_check_line;
    std::function<void(Engine&)> print_due_check_slips;
    std::function<void(Engine&, const char* entry)> show_item_on_displays;
    std::function<void(Engine&)> add_prepay_line;
    // The totals pass.
    std::function<void(Engine&, std::int16_t line)> prompt_age_check;
    std::function<void(Engine&)> apply_discount_groups;
    std::function<void(Engine&, std::int16_t line, double amount)> accumulate_member_savings;
    std::function<void(Engine&, std::int16_t mode)> compute_coupon_savings;
    // The funds-on-deposit exchange with the card terminal, before the receipt's funds lines.
    std::function<void(Engine&)> authorize_deposit_account;
    // The split-checks dialog.
    std::function<void(Engine&)> run_split_checks_dialog;
    // The split checks' summary and the chooser of open orders.
    std::function<void(Engine&, std::int16_t mode)> show_split_check_totals;
    std::function<void(Engine&, std::int16_t& chosen)> choose_open_order;
    // The chit of a check line on the receipt printer (a void or a split check's chit), the line
    // as it is to be printed (the editor's chit of a void carries '1' in its column 108 and no
    // void mark). Filled by the printing room; unfilled, the call is recorded as
    // "print_receipt_line".
    std::function<void(Engine&, const char* line)> print_line_chit;
    // The window side's stop bit, seen while the order-open screen waits for keys.
    std::function<bool(Engine&)> stop_requested;
};

inline CheckSeams& check_seams(Engine& e) {
    return e.seams_of<CheckSeams>();
}

// The note of a note item (24 characters); length 0 when nothing was entered.
void prompt_seat_or_note(Engine& e, char* note, std::int16_t& length);
void enter_items_by_seat(Engine& e);
// result 1: the line was absorbed or refused (the caller does not show it).
void enter_item_modifiers(Engine& e, std::int16_t mode, std::int16_t& result);
void reorder_check_items(Engine& e);
void dispatch_line_action(Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out);
void show_check_line(Engine& e, const char* line);
// send_order_stream_record: core/order_stream.h.
void print_due_check_slips(Engine& e);
void show_item_on_displays(Engine& e, const char* entry);
void add_prepay_line(Engine& e);
void prompt_age_check(Engine& e, std::int16_t line);
void apply_discount_groups(Engine& e);
void accumulate_member_savings(Engine& e, std::int16_t line, double amount);
void compute_coupon_savings(Engine& e, std::int16_t mode);
void authorize_deposit_account(Engine& e);
void run_split_checks_dialog(Engine& e);
void show_split_check_totals(Engine& e, std::int16_t mode);
void choose_open_order(Engine& e, std::int16_t& chosen);
void print_line_chit(Engine& e, const char* line);
bool stop_requested(Engine& e);

}  // namespace pos::engine
