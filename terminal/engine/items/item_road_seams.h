// Engine routines that the item road calls and that other work builds: the modifier and seat
// loops, combining, discounts, document numbers, the age check,
// the discount groups and member savings, the panel buttons and the preset page check, the line
// actions, the check line display, the order stream and the printing. As in later_routines.h each is declared with its
// name and signature and runs through a hook; until a routine is built its hook only records
// the call in the seam log and leaves every out argument as the caller set it (a key's routine
// also posts the operator's notice, unbuilt_notice.h).
#pragma once

#include <cstdint>
#include <functional>

namespace pos::engine {

struct Engine;

struct ItemRoadSeams {
    ItemRoadSeams();

    // Item entry.
    std::function<void(Engine&, char* note, std::int16_t& length)> prompt_seat_or_note;
    std::function<void(Engine&, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                       std::int16_t& status)>
        enter_document_number;
    std::function<void(Engine&, std::int16_t mode)> add_delivery_charge;
    std::function<void(Engine&)> next_item_key_slot;
    std::function<void(Engine&, std::int16_t mode)> store_item_key_entry;
    // Panels.
    std::function<void(Engine&, std::int16_t kind, std::uint8_t key_code, const char* text, std::int16_t count)>
        add_panel_button;
    std::function<void(Engine&)> show_button_panel;
    std::function<void(Engine&, std::int16_t& out)> check_preset_page;
    // The main loop's commit.
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> edit_inventory_item;
    std::function<void(Engine&, std::int16_t& handled)> toggle_item_code_list_entry;
    std::function<void(Engine&)> enter_items_by_seat;
    std::function<void(Engine&, std::int16_t mode)> choose_item_discount;
    // The check-line writer.
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> enter_item_modifiers;
    std::function<void(Engine&)> reorder_check_items;
    std::function<void(Engine&, std::int16_t action, std::int16_t line, std::int16_t& out)> dispatch_line_action;
    std::function<void(Engine&, const char* line)> show_check_line;
    std::function<void(Engine&)> print_due_check_slips;
    std::function<void(Engine&, const char* entry)> show_item_on_displays;
    std::function<void(Engine&)> add_prepay_line;
    // The totals pass.
    std::function<void(Engine&, std::int16_t line)> prompt_age_check;
    std::function<void(Engine&)> apply_discount_groups;
    std::function<void(Engine&, std::int16_t line, double amount)> accumulate_member_savings;
    std::function<void(Engine&, std::int16_t mode)> compute_coupon_savings;
    // The ID key: the card terminal's exchange (kind 4 its state, 2 an ID request; the message
    // in and the answer out, length 0 when none came).
    std::function<void(Engine&, std::int16_t kind, char* message, std::int16_t& length)>
        exchange_card_terminal_message;
};

// Built in special_functions.cpp.
void dispatch_special_function(Engine& e, std::int16_t mode, double amount_in, double& amount_out,
                               std::int16_t& result);
// The note of a note item (24 characters); length 0 when nothing was entered.
void prompt_seat_or_note(Engine& e, char* note, std::int16_t& length);
void enter_document_number(Engine& e, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                           std::int16_t& status);
void add_delivery_charge(Engine& e, std::int16_t mode);
void next_item_key_slot(Engine& e);
void store_item_key_entry(Engine& e, std::int16_t mode);
// One button (14 characters of text) at the next free place of the preset panel.
void add_panel_button(Engine& e, std::int16_t kind, std::uint8_t key_code, const char* text, std::int16_t count);
void show_button_panel(Engine& e);
// out 2: the page shown needs no building.
void check_preset_page(Engine& e, std::int16_t& out);
// result 1: the inventory edit took the entry.
void edit_inventory_item(Engine& e, std::int16_t mode, std::int16_t& result);
// handled 1: the item code list took the entry.
void toggle_item_code_list_entry(Engine& e, std::int16_t& handled);
void enter_items_by_seat(Engine& e);
void choose_item_discount(Engine& e, std::int16_t mode);
// result 1: the line was absorbed or refused (the caller does not show it).
void enter_item_modifiers(Engine& e, std::int16_t mode, std::int16_t& result);
void reorder_check_items(Engine& e);
void dispatch_line_action(Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out);
void show_check_line(Engine& e, const char* line);
// send_order_stream_record: order_routines.h.
void print_due_check_slips(Engine& e);
void show_item_on_displays(Engine& e, const char* entry);
void add_prepay_line(Engine& e);
void prompt_age_check(Engine& e, std::int16_t line);
void apply_discount_groups(Engine& e);
void accumulate_member_savings(Engine& e, std::int16_t line, double amount);
void compute_coupon_savings(Engine& e, std::int16_t mode);
void exchange_card_terminal_message(Engine& e, std::int16_t kind, char* message, std::int16_t& length);

}  // namespace pos::engine
