// The orders room's seams: the routines that the order screens, sending and the order keys call and that
// the rooms above build or other work builds: card authorization and sales history, the order lists and
// chooser, transaction review, the back office, table service, transfers, the guest's details, the re-
// open and the charge account, the tender screen, the scanned codes and the order's lines from the
// server.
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

struct OrderSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kOrders;
    OrderSeams();

    // The send (the order keys' and the recall's, the loop's): order_routines.h.
    std::function<void(Engine&, char mode, std::uint16_t& result)> send_order_to_server;
    std::function<void(Engine&, std::uint16_t& status)> tender_payment;
    // Scanned codes, record checks and the host request step.
    std::function<void(Engine&, std::int16_t kind, std::int16_t& out)> interpret_scanned_code;
    std::function<void(Engine&)> load_server_order_lines;
    std::function<void(Engine&)> post_sales_history;
    // The order feed's active list, the order lists and the chooser of open orders.
    std::function<void(Engine&)> close_active_order;
    std::function<void(Engine&)> build_replay_keys;
    std::function<void(Engine&, std::int16_t& result)> run_order_lists;
    // Transaction review, the back-office menu, the tip declaration and the manager functions.
    std::function<void(Engine&, std::int16_t& loaded)> run_transaction_review;
    std::function<void(Engine&, std::int16_t& loaded)> run_back_office_menu;
    // kind 1 clock in, 2 clock out; result 1 written, 2 refused or cancelled, 0 nothing done.
    std::function<void(Engine&, std::int16_t kind, std::int16_t& result)> run_tip_declaration;
    // Table service: the table map's status and the order file; transfers.
    std::function<void(Engine&)> update_table_status;
    // Mode 0 the transfer screen, mode 1 completes the transfer of the marked order just fetched
    // (result 2 the first order restored, 3 the transfer completed).
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> transfer_order;
    // The guest's details.
    std::function<void(Engine&, std::int16_t mode)> enter_customer_name;
    std::function<void(Engine&)> enter_table_number;
    // The order keys': the managers' host functions menu (kind 0 lists the menu), the re-open of
    // a recalled closed order, and the selection of a charge account (mode 1 from the tender
    // screen; result 0 charged, 1 nothing done).
    std::function<void(Engine&, std::int16_t kind)> host_functions_menu;
    std::function<void(Engine&)> reopen_order;
    std::function<void(Engine&, std::int16_t mode, std::int16_t& result)> select_charge_account;
    // The manager's option menu: the parameters loaded again (the program load's) and the
    // employee report.
    std::function<void(Engine&)> reload_facility_parameters;
    std::function<void(Engine&)> print_employee_report;
    // The order-open screen's requests: the report viewer program (started only when the
    // terminal options ask for it) and the messages and lists menu (result 1, or 2 after the
    // specials).
    std::function<void(Engine&)> open_report_viewer;
    std::function<void(Engine&, std::int16_t& result)> run_messages_menu;
    // The drive-up orders (the tender room's): result 1 when a lane's order was chosen, its
    // table number in the 6-character order field.
    std::function<void(Engine&, char* order_field, std::int16_t& result)> choose_drive_up_order;
};

inline OrderSeams& order_seams(Engine& e) {
    return e.seams_of<OrderSeams>();
}

// Orders and tenders (the order routines themselves and their own seams: order_routines.h).
// tender_payment: the total and tender screen; status 0 left open, 2 closed.
void tender_payment(Engine& e, std::uint16_t& status);
// out 1: the code was refused or the entry cancelled; 0 a line was added (or a code waits for the next).
void interpret_scanned_code(Engine& e, std::int16_t kind, std::int16_t& out);
void load_server_order_lines(Engine& e);
void post_sales_history(Engine& e);
void close_active_order(Engine& e);
void build_replay_keys(Engine& e);
void run_order_lists(Engine& e, std::int16_t& result);
void run_transaction_review(Engine& e, std::int16_t& loaded);
void run_back_office_menu(Engine& e, std::int16_t& loaded);
void run_tip_declaration(Engine& e, std::int16_t kind, std::int16_t& result);
void update_table_status(Engine& e);
void transfer_order(Engine& e, std::int16_t mode, std::int16_t& result);
void enter_customer_name(Engine& e, std::int16_t mode);
void enter_table_number(Engine& e);
void host_functions_menu(Engine& e, std::int16_t kind);
void reopen_order(Engine& e);
void select_charge_account(Engine& e, std::int16_t mode, std::int16_t& result);
void reload_facility_parameters(Engine& e);
void print_employee_report(Engine& e);
void open_report_viewer(Engine& e);
void run_messages_menu(Engine& e, std::int16_t& result);

}  // namespace pos::engine
