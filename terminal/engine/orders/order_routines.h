// The order routines: the order state, sending an order, the order-open screen and order numbers,
// the new-order-number key, the order stream's records, operator sign-on and manager sign-in,
// and the guest count. Routines that other work builds and that these call are seams: a free
// function by its own name that calls a hook of OrderSeams, which records the call until the
// routine is built (and, for a routine a key asks for, posts the operator's notice,
// unbuilt_notice.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pos::engine {

struct Engine;

struct OrderSeams {
    OrderSeams();

    // Card authorization (the card step) and the sales history.
    std::function<void(Engine&, std::int16_t call_kind, std::int16_t& result)> authorize_card_key;
    std::function<void(Engine&)> post_sales_history;
    // The order feed's active list, the order lists and the chooser of open orders.
    std::function<void(Engine&)> close_active_order;
    std::function<void(Engine&)> build_replay_keys;
    std::function<void(Engine&, std::int16_t& result)> run_order_lists;
    std::function<void(Engine&, std::int16_t& chosen)> choose_open_order;
    // Transaction review, the back-office menu, the tip declaration and the manager functions.
    std::function<void(Engine&, std::int16_t& loaded)> run_transaction_review;
    std::function<void(Engine&, std::int16_t& loaded)> run_back_office_menu;
    std::function<void(Engine&)> run_tip_declaration;
    // Table service: the table map's status and the order file; transfers.
    std::function<void(Engine&)> update_table_status;
    // Mode 0 the transfer screen, mode 1 completes the transfer of the marked order just fetched
    // (result 2 the first order restored, 3 the transfer completed).
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> transfer_order;
    // The guest's details.
    std::function<void(Engine&, std::int16_t mode)> enter_customer_name;
    std::function<void(Engine&)> enter_table_number;
    // The window side's stop bit, seen while the order-open screen waits for keys.
    std::function<bool(Engine&)> stop_requested;
    // The order keys': the managers' host functions menu (kind 0 lists the menu), the re-open of
    // a recalled closed order, and the selection of a charge account (mode 1 from the tender
    // screen; result 0 charged, 1 nothing done).
    std::function<void(Engine&, std::int16_t kind)> host_functions_menu;
    std::function<void(Engine&)> reopen_order;
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> select_charge_account;
};

// ---- order state ----
// The terminal options' table service (1 = on).
bool table_service_on(const Engine& e);
void reset_order_state(Engine& e);
void start_order_entry(Engine& e);
void check_pending_order_mode(Engine& e, std::int16_t& result);
// Mode 1 lists the out-of-stock items only; other modes re-mark the items of table 4 from record
// "008881" (listing them when the mode is above 0).
void refresh_out_of_stock_items(Engine& e, std::int16_t mode);

// ---- sending ----
// mode 'R' fetches the header of the order named by the entered number; any other mode sends
// the current order. result 0 done, 1 failed.
void send_order_to_server(Engine& e, char mode, std::uint16_t& result);
// One attempt: 0 sent and confirmed (or nothing to do), 1 failed.
void send_order_records(Engine& e, std::uint16_t& result);

// ---- order-open screen and numbers ----
void open_order_screen(Engine& e, std::int16_t mode, std::uint16_t& stop);
// The server's status query of an order number: whether its index holds the order open. It
// neither opens nor holds the order.
enum class OrderStatus { kOpen, kNotOpen, kNoAnswer };
OrderStatus query_order_status(Engine& e, const char* number);
std::int16_t count_order_digits(const char* order_number);
std::int16_t find_non_digit(const char* field);
std::int16_t derive_table_number(Engine& e);
// The order keys. mode 1 the order-open screen, 2 the tender screen, others the order screen; what
// happened is left in the loop's order-key result (0 nothing, 1 pending lines loaded, 2 charge
// account, 3 tender, 4 the operator's entry key, 5 cash drawer opened, 6 close, 7 new order number
// set, 9 look-up).
void handle_order_key(Engine& e, std::int16_t mode, std::int16_t key);
// The new-order-number key of the order-open screen: 1 for classes 1-3 (no new number), class - 7
// for classes 7 and 8, else 7 with a new number in the header, or 0 when none could be had.
std::int16_t new_order_number(Engine& e);

// ---- sign-on and managers ----
// The 22-character key of an employee's record: "19" + number + 12 blanks + "0002".
void employee_key(const char* number, char* key);
void sign_on_server(Engine& e, std::int16_t mode, std::int16_t& out);
void verify_manager_number(Engine& e, const char* number, std::int16_t& result);
void manager_sign_in(Engine& e);

// ---- guest count ----
void enter_guest_count(Engine& e);

// ---- order stream ----
void send_order_stream_record(Engine& e, std::int16_t type);
void collect_order_items(Engine& e);

// ---- seams (built by other work) ----
void authorize_card_key(Engine& e, std::int16_t call_kind, std::int16_t& result);
void post_sales_history(Engine& e);
void close_active_order(Engine& e);
void build_replay_keys(Engine& e);
void run_order_lists(Engine& e, std::int16_t& result);
void choose_open_order(Engine& e, std::int16_t& chosen);
void run_transaction_review(Engine& e, std::int16_t& loaded);
void run_back_office_menu(Engine& e, std::int16_t& loaded);
void run_tip_declaration(Engine& e);
void update_table_status(Engine& e);
void transfer_order(Engine& e, std::int16_t mode, std::int16_t& result);
void enter_customer_name(Engine& e, std::int16_t mode);
void enter_table_number(Engine& e);
bool stop_requested(Engine& e);
void host_functions_menu(Engine& e, std::int16_t kind);
void reopen_order(Engine& e);
void select_charge_account(Engine& e, std::int16_t mode, std::int16_t& result);

}  // namespace pos::engine
