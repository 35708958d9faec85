// Engine routines that the main loop, the special-function dispatch and the check menus call and
// that other work builds: the order screens, sending and tenders, the printing and labor
// routines, the look-up, seat, discount, tax-exemption and scanned-code routines, and the check
// summaries that come with the orders. As in later_routines.h each is declared with its name and
// signature and runs through a hook of the engine's loop seams; until a routine is built its hook
// only records the call in the seam log and leaves every out argument as the caller set it. The
// hook of a routine that a person asks for with a key also posts the operator's notice that it is
// not available yet (record_unbuilt, unbuilt_notice.h).
#pragma once

#include <cstdint>
#include <functional>

namespace pos::engine {

struct Engine;

struct LoopSeams {
    LoopSeams();

    // Orders and tenders. The first five are built (order_routines.h) and their hooks call them;
    // the loop reaches them through these hooks so that its own tests can put recorders there.
    std::function<void(Engine&, std::int16_t mode, std::uint16_t& stop)> open_order_screen;
    std::function<void(Engine&, std::int16_t mode, std::int16_t key)> handle_order_key;
    std::function<void(Engine&, char mode, std::uint16_t& result)> send_order_to_server;
    std::function<void(Engine&)> enter_guest_count;
    std::function<void(Engine&, std::uint16_t& status)> tender_payment;
    std::function<void(Engine&, std::int16_t mode)> add_gratuity_line;
    std::function<void(Engine&)> select_order_from_list;
    std::function<void(Engine&)> apply_order_type;
    std::function<void(Engine&, std::int16_t mode)> redisplay_check_lines;
    std::function<void(Engine&)> reorder_last_round;
    std::function<void(Engine&)> edit_check_lines;
    std::function<void(Engine&)> edit_sent_check_lines;
    std::function<void(Engine&, std::int16_t& result)> toggle_tender_option;
    std::function<void(Engine&)> show_tender_option_flags;
    std::function<void(Engine&)> card_tender_entry;
    std::function<void(Engine&, double& amount, std::int16_t& status)> authorize_fuel_pump;
    std::function<void(Engine&, std::int16_t mode)> post_room_charge;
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
    std::function<void(Engine&, std::int16_t mode)> print_queued_remote_orders;
    std::function<void(Engine&)> cut_paper_on_key;
    std::function<void(Engine&)> print_folio_check;
    std::function<void(Engine&)> clock_in_out;
    // Look-up entry, seat loops, discounts, tax exemption, ID and age, split checks.
    std::function<void(Engine&, std::int16_t& result)> enter_item_lookup_code;
    std::function<void(Engine&)> add_items_by_seat;
    std::function<void(Engine&)> change_items_by_seat;
    std::function<void(Engine&)> discount_by_level;
    std::function<void(Engine&)> comp_items;
    std::function<void(Engine&)> percent_off_last_item;
    std::function<void(Engine&, const char* number, std::int16_t& out)> find_discount_definition;
    std::function<void(Engine&, std::int16_t mode)> toggle_tax_exemption;
    std::function<void(Engine&, std::int16_t& outcome)> enter_customer_id;
    std::function<void(Engine&)> run_age_verification;
    std::function<void(Engine&)> run_split_checks_dialog;
    // Scanned codes, record checks and the host request step.
    std::function<void(Engine&, std::int16_t kind, std::int16_t& out)> interpret_scanned_code;
    std::function<void(Engine&, std::int16_t& out)> check_line_edit;
    std::function<void(Engine&, std::int16_t& out)> check_pending_print;
    std::function<void(Engine&)> print_host_answer;
    // The check summaries that come with the orders.
    std::function<void(Engine&, std::int16_t mode)> show_split_check_totals;
    std::function<void(Engine&)> load_server_order_lines;
    std::function<void(Engine&, std::int16_t mode)> update_customer_history;
    // What the tender screen hands on: the order's server records, the check slips, the card
    // tender record exchange and the room charge tender, the loyalty message and the bank funds.
    std::function<void(Engine&)> fetch_server_records;
    std::function<void(Engine&)> print_check_slips;
    std::function<void(Engine&, std::int16_t call_kind, std::int16_t& result)> exchange_card_tender_record;
    std::function<void(Engine&)> post_room_charge_tender;
    std::function<void(Engine&, std::int16_t mode)> send_loyalty_message;
    std::function<void(Engine&, std::int16_t& result)> check_bank_funds;
};

// Orders and tenders (the order routines themselves and their own seams: order_routines.h).
// tender_payment: the total and tender screen; status 0 left open, 2 closed.
void tender_payment(Engine& e, std::uint16_t& status);
void add_gratuity_line(Engine& e, std::int16_t mode);
void select_order_from_list(Engine& e);
void apply_order_type(Engine& e);
// Mode 3 marks the modifier lines without showing them.
void redisplay_check_lines(Engine& e, std::int16_t mode);
void reorder_last_round(Engine& e);
void edit_check_lines(Engine& e);
void edit_sent_check_lines(Engine& e);
void toggle_tender_option(Engine& e, std::int16_t& result);
void show_tender_option_flags(Engine& e);
void card_tender_entry(Engine& e);
void authorize_fuel_pump(Engine& e, double& amount, std::int16_t& status);
void post_room_charge(Engine& e, std::int16_t mode);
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
void discount_by_level(Engine& e);
void comp_items(Engine& e);
void percent_off_last_item(Engine& e);
// number: 3 digits.
void find_discount_definition(Engine& e, const char* number, std::int16_t& out);
void toggle_tax_exemption(Engine& e, std::int16_t mode);
// outcome 11: the entry is added as a line; 7 nothing is added.
void enter_customer_id(Engine& e, std::int16_t& outcome);
void run_age_verification(Engine& e);
void run_split_checks_dialog(Engine& e);
// out 1: the code became an item entry.
void interpret_scanned_code(Engine& e, std::int16_t kind, std::int16_t& out);
// out above 0: the selected line is one whose discount may be chosen.
void check_line_edit(Engine& e, std::int16_t& out);
// out above 0: check slips wait to be printed.
void check_pending_print(Engine& e, std::int16_t& out);
void print_host_answer(Engine& e);
void show_split_check_totals(Engine& e, std::int16_t mode);
void load_server_order_lines(Engine& e);
void update_customer_history(Engine& e, std::int16_t mode);
// The tender screen's hand-overs. exchange_card_tender_record: result 0 done, 1 no answer.
void fetch_server_records(Engine& e);
void print_check_slips(Engine& e);
void exchange_card_tender_record(Engine& e, std::int16_t call_kind, std::int16_t& result);
void post_room_charge_tender(Engine& e);
void send_loyalty_message(Engine& e, std::int16_t mode);
// result 0: the funds are there.
void check_bank_funds(Engine& e, std::int16_t& result);

}  // namespace pos::engine
