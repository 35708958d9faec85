// The order routines: the order state, sending an order, the order-open screen and order numbers,
// the new-order-number key, operator sign-on and manager sign-in,
// and the guest count. Routines that other work builds and that these call are the orders' seams
// (order_seams.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "terminal/engine/orders/order_seams.h"

namespace pos::engine {

struct Engine;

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
// The signed-on operator's record (the employee image) sets the checks by level and the check
// type: the level from its level digit (a blank or any other character is level 0), the check
// type from the operator's class (1-9; 5 cashier and 9 manager may discount a chosen line).
void take_operator_record(Engine& e);
// result 0: the number is a manager's (reached through the items' seam verify_manager_number).
void verify_manager_number_run(Engine& e, const char* number, std::int16_t& result);
void manager_sign_in(Engine& e);

// ---- the operator's open-order list ----
// Reached through the server's seam update_server_open_orders: mode 1 add, 2 close, 3 re-open the
// order in its owner's open-order list.
void update_server_open_orders_run(Engine& e, std::int16_t mode, const char* order_number, std::int16_t value);

// ---- guest count, table, customer name and the option menu ----
void enter_guest_count(Engine& e);
// Table service: the table of the order being sent takes its colour on the table map (request
// 502): white once the send closed the order, else by how long it has been open, as the map
// colours its tables from the status report (green, yellow above 60 minutes, red above 120).
void update_table_status_run(Engine& e);
// Table service only: a bussed table's number (1-899) for the file server, which clears it.
void enter_table_number_run(Engine& e);
// For an operator who keeps customer names: mode 2 asks the name of the current order; every
// mode blanks the names of the free entries of his open-order list.
void enter_customer_name_run(Engine& e, std::int16_t mode);
// The manager's option menu. tax_flag 1: the order opened next toggles its tax exemption.
// result 0 go on, 1 nothing chosen, 2 close the program, 4 the help menu was shown.
void run_option_menu(Engine& e, std::int16_t& tax_flag, std::int16_t& result);
void run_help_menu(Engine& e);
// The manager function chooser for an employee of `level` (0-9) and what its answer starts here:
// the transfer dialog, or, after the PLU editor of a manager, this terminal's item tables loaded
// again so that the prices just accepted are the ones rung.
void run_manager_functions(Engine& e, std::uint16_t level);

}  // namespace pos::engine
