// The items room's seams: the routines that item entry and the special-function dispatch call and that
// the rooms above build or later work builds: documents and delivery, the inventory edit, discounts and
// comps, the labor, tender, recall, printing and card keys of the special functions, the ID and age
// keys, the manager's check.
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

struct ItemSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kItems;
    ItemSeams();

    // Item entry: a document item's number and the delivery charge.
    std::function<void(Engine&, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                       std::int16_t& status)>
        enter_document_number;
    std::function<void(Engine&, std::int16_t mode)> add_delivery_charge;
    // The main loop's commit.
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> edit_inventory_item;
    std::function<void(Engine&, std::int16_t& handled)> toggle_item_code_list_entry;
    std::function<void(Engine&, std::int16_t mode)> choose_item_discount;
    // The ID key: the card terminal's exchange (mode 4 its state, 2 a framed ID request of
    // `count` characters in `reply`; the reply out in `reply`, `count` its characters, result 0
    // when a framed reply came, 1 otherwise).
    std::function<void(Engine&, std::int16_t mode, char* reply, std::int16_t& count, std::int16_t& result)>
        exchange_card_terminal_message;
    // The special functions: the line editor, the fuel pump, room charges, the manager's sign-in,
    // the order send hook, count sheets, card refunds and loyalty, recalls and gift cards.
    std::function<void(Engine&)> edit_check_lines;
    std::function<void(Engine&, double& amount, std::int16_t& status)> authorize_fuel_pump;
    // result 0 posted, 1 not (the tender line stays unposted).
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> post_room_charge;
    std::function<void(Engine&)> manager_sign_in;
    std::function<void(Engine&, std::int16_t mode)> order_send_hook;
    std::function<void(Engine&)> enter_cot_sheet;
    std::function<void(Engine&, std::int16_t mode)> enter_cam_sheet;
    std::function<void(Engine&)> refund_card_transaction;
    std::function<void(Engine&, std::int16_t mode, double& amount)> loyalty_card_key;
    // outcome 17: a recalled order with lines is loaded; 19 or 7: none.
    std::function<void(Engine&, std::int16_t& outcome)> recall_previous_day_order;
    std::function<void(Engine&, std::int16_t& outcome)> recall_fuel_order;
    std::function<void(Engine&, std::int16_t mode, std::int16_t& status)> gift_card_request;
    // Printing and labor.
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> reprint_previous_order;
    std::function<void(Engine&)> cut_paper_on_key;
    std::function<void(Engine&)> print_folio_check;
    std::function<void(Engine&)> clock_in_out;
    // Look-up entry, seat loops, discounts, tax exemption, ID and age, split checks.
    std::function<void(Engine&, std::int16_t& result)> enter_item_lookup_code;
    std::function<void(Engine&)> add_items_by_seat;
    std::function<void(Engine&)> change_items_by_seat;
    std::function<bool(Engine&)> discount_by_level;  // false: left without a discount
    std::function<void(Engine&)> comp_items;
    std::function<void(Engine&)> percent_off_last_item;
    std::function<void(Engine&, const char* number, std::int16_t& out)> find_discount_definition;
    std::function<void(Engine&, std::int16_t mode)> toggle_tax_exemption;
    std::function<void(Engine&, std::int16_t& outcome)> enter_customer_id;
    std::function<void(Engine&)> run_age_verification;
    // Card authorization (the card step).
    std::function<void(Engine&, std::int16_t call_kind, std::int16_t& result)> authorize_card_key;
    // The manager's check of an employee number (the sign-on's, orders): result 0 a manager.
    std::function<void(Engine&, const char* number, std::int16_t& result)> verify_manager_number;
};

inline ItemSeams& item_seams(Engine& e) {
    return e.seams_of<ItemSeams>();
}

// Built in special_functions.cpp.
void dispatch_special_function(Engine& e, std::int16_t mode, double amount_in, double& amount_out,
                               std::int16_t& result);

void enter_document_number(Engine& e, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                           std::int16_t& status);
void add_delivery_charge(Engine& e, std::int16_t mode);
// result 1: the inventory edit took the entry.
void edit_inventory_item(Engine& e, std::int16_t mode, std::int16_t& result);
// handled 1: the item code list took the entry.
void toggle_item_code_list_entry(Engine& e, std::int16_t& handled);
void choose_item_discount(Engine& e, std::int16_t mode);
void exchange_card_terminal_message(Engine& e, std::int16_t mode, char* reply, std::int16_t& count,
                                    std::int16_t& result);
void edit_check_lines(Engine& e);
void authorize_fuel_pump(Engine& e, double& amount, std::int16_t& status);
void post_room_charge(Engine& e, std::int16_t mode, std::int16_t& result);
void order_send_hook(Engine& e, std::int16_t mode);
void enter_cot_sheet(Engine& e);
void enter_cam_sheet(Engine& e, std::int16_t mode);
void refund_card_transaction(Engine& e);
// amount: the loyalty amount the card brings (0 none).
void loyalty_card_key(Engine& e, std::int16_t mode, double& amount);
void recall_previous_day_order(Engine& e, std::int16_t& outcome);
void recall_fuel_order(Engine& e, std::int16_t& outcome);
void gift_card_request(Engine& e, std::int16_t mode, std::int16_t& status);
// Printing and labor (reprint_previous_order: reprint_order.h).
void print_folio_check(Engine& e);
void clock_in_out(Engine& e);
// Look-up entry: result 0 a text was entered, 1 cleared or ended.
void enter_item_lookup_code(Engine& e, std::int16_t& result);
void add_items_by_seat(Engine& e);
void change_items_by_seat(Engine& e);
bool discount_by_level(Engine& e);
void comp_items(Engine& e);
void percent_off_last_item(Engine& e);
// number: 3 digits.
void find_discount_definition(Engine& e, const char* number, std::int16_t& out);
void toggle_tax_exemption(Engine& e, std::int16_t mode);
// outcome 11: the entry is added as a line; 7 nothing is added.
void enter_customer_id(Engine& e, std::int16_t& outcome);
void run_age_verification(Engine& e);
// ---- seams (built by other work) ----
void authorize_card_key(Engine& e, std::int16_t call_kind, std::int16_t& result);
void verify_manager_number(Engine& e, const char* number, std::int16_t& result);

}  // namespace pos::engine
