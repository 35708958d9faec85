// The hooks of the routines that other work builds: each records its call and leaves its out
// arguments as the caller set them; those a key asks for also post the operator's notice.
#include "terminal/engine/core/engine.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_transfer.h"
#include "terminal/engine/orders/transaction_review.h"
#include "terminal/engine/core/unbuilt_notice.h"

namespace pos::engine {

OrderSeams::OrderSeams() {
    authorize_card_key = [](Engine& e, std::int16_t kind, std::int16_t&) {
        e.seams.log.record("authorize_card_key", {kind});
    };
    post_sales_history = [](Engine& e) { e.seams.log.record("post_sales_history", {}); };
    close_active_order = [](Engine& e) { e.seams.log.record("close_active_order", {}); };
    build_replay_keys = [](Engine& e) { e.seams.log.record("build_replay_keys", {}); };
    run_order_lists = [](Engine& e, std::int16_t&) { record_unbuilt(e, "run_order_lists", {}); };
    choose_open_order = [](Engine& e, std::int16_t&) { record_unbuilt(e, "choose_open_order", {}); };
    // The order-open screen's review continues with the next transaction of the last answer.
    run_transaction_review = [](Engine& e, std::int16_t& loaded) {
        e.seams.log.record("run_transaction_review", {});
        loaded = review_transactions(e, 1);
    };
    run_back_office_menu = [](Engine& e, std::int16_t&) { record_unbuilt(e, "run_back_office_menu", {}); };
    run_tip_declaration = [](Engine& e) { record_unbuilt(e, "run_tip_declaration", {}); };
    update_table_status = [](Engine& e) { e.seams.log.record("update_table_status", {}); };
    transfer_order = [](Engine& e, std::int16_t mode, std::int16_t& result) {
        e.seams.log.record("transfer_order", {mode});
        transfer_order_run(e, mode, result);
    };
    // Mode 1 is the sign-on's question for the order types that ask for a name; mode 2 the key.
    enter_customer_name = [](Engine& e, std::int16_t mode) {
        if (mode == 1)
            e.seams.log.record("enter_customer_name", {mode});
        else
            record_unbuilt(e, "enter_customer_name", {mode});
    };
    enter_table_number = [](Engine& e) { record_unbuilt(e, "enter_table_number", {}); };
    stop_requested = [](Engine&) { return false; };
    host_functions_menu = [](Engine& e, std::int16_t kind) { host_functions_menu_run(e, kind); };
    reopen_order = [](Engine& e) {
        e.seams.log.record("reopen_order", {});
        reopen_order_run(e);
    };
    select_charge_account = [](Engine& e, std::int16_t mode, std::int16_t&) {
        record_unbuilt(e, "select_charge_account", {mode});
    };
}

void authorize_card_key(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    e.order_seams.authorize_card_key(e, call_kind, result);
}
void post_sales_history(Engine& e) { e.order_seams.post_sales_history(e); }
void close_active_order(Engine& e) { e.order_seams.close_active_order(e); }
void build_replay_keys(Engine& e) { e.order_seams.build_replay_keys(e); }
void run_order_lists(Engine& e, std::int16_t& result) { e.order_seams.run_order_lists(e, result); }
void choose_open_order(Engine& e, std::int16_t& chosen) { e.order_seams.choose_open_order(e, chosen); }
void run_transaction_review(Engine& e, std::int16_t& loaded) { e.order_seams.run_transaction_review(e, loaded); }
void run_back_office_menu(Engine& e, std::int16_t& loaded) { e.order_seams.run_back_office_menu(e, loaded); }
void run_tip_declaration(Engine& e) { e.order_seams.run_tip_declaration(e); }
void update_table_status(Engine& e) { e.order_seams.update_table_status(e); }
void transfer_order(Engine& e, std::int16_t mode, std::int16_t& result) {
    e.order_seams.transfer_order(e, mode, result);
}
void enter_customer_name(Engine& e, std::int16_t mode) { e.order_seams.enter_customer_name(e, mode); }
void enter_table_number(Engine& e) { e.order_seams.enter_table_number(e); }
bool stop_requested(Engine& e) { return e.order_seams.stop_requested(e); }
void host_functions_menu(Engine& e, std::int16_t kind) { e.order_seams.host_functions_menu(e, kind); }
void reopen_order(Engine& e) { e.order_seams.reopen_order(e); }
void select_charge_account(Engine& e, std::int16_t mode, std::int16_t& result) {
    e.order_seams.select_charge_account(e, mode, result);
}

}  // namespace pos::engine
