/*
 * Fills the orders' hook table with its default routines and gives the rest of the engine plain
 * functions that call through it. A caller's call goes to the free function, which takes the table
 * from the engine and runs the hook held there; the hook then runs the built routine, or only
 * leaves a trace in the seam log. Built routines mostly carry a name ending in _run, because a
 * hook that called the plain name would come back to itself without end. State passes through the
 * engine argument, so the hooks capture nothing.
 */
#include "terminal/engine/orders/order_seams.h"

#include <cstring>

#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_feed.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/discount_groups.h"
#include "terminal/engine/items/discounts.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_transfer.h"
#include "terminal/engine/orders/sales_history.h"
#include "terminal/engine/orders/transaction_review.h"
#include "terminal/engine/reports/server_reports.h"

namespace pos::engine {

// Every hook of the table gets a callable here, because calling an empty std::function throws. A
// hook added to the struct needs its default here too.
OrderSeams::OrderSeams() {
    // The qualified name is needed: inside the constructor the bare name finds the member hook,
    // not the function. The send has no forwarding function below, as its plain name is the
    // routine itself.
    send_order_to_server = [](Engine& e, char mode, std::uint16_t& result) {
        pos::engine::send_order_to_server(e, mode, result);
    };
    tender_payment = [](Engine& e, std::uint16_t&) { e.seams.log.record("tender_payment", {}); };
    interpret_scanned_code = [](Engine& e, std::int16_t kind, std::int16_t&) {
        record_unbuilt(e, "interpret_scanned_code", {kind});
    };
    load_server_order_lines = [](Engine& e) { load_server_order_lines_run(e); };
    // The send sets history_due before it comes here and calls close_active_order afterwards; a
    // send that failed every attempt does not reach this hook.
    post_sales_history = [](Engine& e) {
        e.seams.log.record("post_sales_history", {});
        post_sales_history_run(e);
    };
    close_active_order = [](Engine& e) { close_active_order_run(e); };
    build_replay_keys = [](Engine& e) { build_replay_keys_run(e); };
    // The order lists from the order-open screen: a chosen order's number is the entered one.
    run_order_lists = [](Engine& e, std::int16_t& result) {
        e.seams.log.record("run_order_lists", {});
        // Six characters with no terminator, the size the header fetch copies from the entered
        // number. The buffer starts unset, so it is copied only when an order was chosen;
        // otherwise the entered number stays as it was.
        char number[6];
        select_order_from_list_run(e, 0, number, result);
        if (result == kListsChosen) std::memcpy(e.state.orders.entered, number, sizeof number);
    };
    // The order-open screen's review continues with the next transaction of the last answer.
    run_transaction_review = [](Engine& e, std::int16_t& loaded) {
        e.seams.log.record("run_transaction_review", {});
        loaded = review_transactions(e, 1);
    };
    run_back_office_menu = [](Engine& e, std::int16_t&) { record_unbuilt(e, "run_back_office_menu", {}); };
    run_tip_declaration = [](Engine& e, std::int16_t kind, std::int16_t& result) {
        // Cleared before the notice, so the caller reads 0, nothing done, whatever it passed in.
        result = 0;
        record_unbuilt(e, "run_tip_declaration", {kind});
    };
    // With table service on, the send calls this after each start-order try, before it looks at
    // that try's answer. One order can therefore leave several log entries, failed tries included.
    update_table_status = [](Engine& e) {
        e.seams.log.record("update_table_status", {});
        update_table_status_run(e);
    };
    transfer_order = [](Engine& e, std::int16_t mode, std::int16_t& result) {
        e.seams.log.record("transfer_order", {mode});
        transfer_order_run(e, mode, result);
    };
    // Mode 1 is the sign-on's tidying of the names; mode 2 the key.
    enter_customer_name = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("enter_customer_name", {mode});
        enter_customer_name_run(e, mode);
    };
    enter_table_number = [](Engine& e) {
        e.seams.log.record("enter_table_number", {});
        enter_table_number_run(e);
    };
    host_functions_menu = [](Engine& e, std::int16_t kind) { host_functions_menu_run(e, kind); };
    // Result 0 tells the caller that no lane's order was chosen, and the order field is left
    // untouched.
    choose_drive_up_order = [](Engine& e, char*, std::int16_t& result) {
        e.seams.log.record("choose_drive_up_order", {});
        result = 0;
    };
    reopen_order = [](Engine& e) {
        e.seams.log.record("reopen_order", {});
        reopen_order_run(e);
    };
    select_charge_account = [](Engine& e, std::int16_t mode, std::int16_t&) {
        record_unbuilt(e, "select_charge_account", {mode});
    };
    // Logged only, with no operator notice, and the parameters in memory stay as they are.
    reload_facility_parameters = [](Engine& e) { e.seams.log.record("reload_facility_parameters", {}); };
    print_employee_report = [](Engine& e) { record_unbuilt(e, "print_employee_report", {}); };
    open_report_viewer = [](Engine& e) { e.seams.log.record("open_report_viewer", {}); };
    run_messages_menu = [](Engine& e, std::int16_t&) { record_unbuilt(e, "run_messages_menu", {}); };
}

// The hook is read from the table at each call, so one replaced after construction serves from the
// next call on.
void tender_payment(Engine& e, std::uint16_t& status) {
    order_seams(e).tender_payment(e, status);
}
// Set out before calling: the default hook leaves it alone, and a 0 left in it reads as a line
// added.
void interpret_scanned_code(Engine& e, std::int16_t kind, std::int16_t& out) {
    order_seams(e).interpret_scanned_code(e, kind, out);
}
void load_server_order_lines(Engine& e) {
    order_seams(e).load_server_order_lines(e);
}
void post_sales_history(Engine& e) {
    order_seams(e).post_sales_history(e);
}
void close_active_order(Engine& e) {
    order_seams(e).close_active_order(e);
}
void build_replay_keys(Engine& e) {
    order_seams(e).build_replay_keys(e);
}
void run_order_lists(Engine& e, std::int16_t& result) {
    order_seams(e).run_order_lists(e, result);
}
void run_transaction_review(Engine& e, std::int16_t& loaded) {
    order_seams(e).run_transaction_review(e, loaded);
}
void run_back_office_menu(Engine& e, std::int16_t& loaded) {
    order_seams(e).run_back_office_menu(e, loaded);
}
void run_tip_declaration(Engine& e, std::int16_t kind, std::int16_t& result) {
    order_seams(e).run_tip_declaration(e, kind, result);
}
void update_table_status(Engine& e) {
    order_seams(e).update_table_status(e);
}
void transfer_order(Engine& e, std::int16_t mode, std::int16_t& result) {
    order_seams(e).transfer_order(e, mode, result);
}
void enter_customer_name(Engine& e, std::int16_t mode) {
    order_seams(e).enter_customer_name(e, mode);
}
void enter_table_number(Engine& e) {
    order_seams(e).enter_table_number(e);
}
void host_functions_menu(Engine& e, std::int16_t kind) {
    order_seams(e).host_functions_menu(e, kind);
}
void reopen_order(Engine& e) {
    order_seams(e).reopen_order(e);
}
// Set result before calling, since the default hook does not write it and 0 means charged.
void select_charge_account(Engine& e, std::int16_t mode, std::int16_t& result) {
    order_seams(e).select_charge_account(e, mode, result);
}
void reload_facility_parameters(Engine& e) {
    order_seams(e).reload_facility_parameters(e);
}
void print_employee_report(Engine& e) {
    order_seams(e).print_employee_report(e);
}

void open_report_viewer(Engine& e) {
    order_seams(e).open_report_viewer(e);
}
void run_messages_menu(Engine& e, std::int16_t& result) {
    order_seams(e).run_messages_menu(e, result);
}

}  // namespace pos::engine
