/*
 * Sets the starting behaviour of the tender hooks and forwards the free functions to whatever hook
 * the engine's own table holds at the moment of the call. Replacing a hook therefore changes what
 * existing callers run. Two hooks start out doing real printing; the other five only leave a log
 * entry.
 */
#include "terminal/engine/tender/tender_seams.h"

#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/printing/remote_orders.h"

namespace pos::engine {

TenderSeams::TenderSeams() {
    print_queued_remote_orders = [](Engine& e, std::int16_t mode) {
        // Qualified because the bare name would find this table's hook member instead of the
        // namespace function.
        pos::engine::print_queued_remote_orders(e, mode);
    };
    print_check_slips = [](Engine& e) {
        e.seams.log.record("print_check_slips", {});
        // The second argument picks the printing overload; with the engine alone this would call
        // the forwarder below, which runs this hook again without end.
        pos::engine::print_check_slips(e, 0);
    };
    exchange_card_tender_record = [](Engine& e, std::int16_t call_kind, std::int16_t&) {
        e.seams.log.record("exchange_card_tender_record", {call_kind});
    };
    post_room_charge_tender = [](Engine& e, std::int16_t&) { e.seams.log.record("post_room_charge_tender", {}); };
    send_loyalty_message = [](Engine& e, std::int16_t kind, std::int16_t&) {
        e.seams.log.record("send_loyalty_message", {kind});
    };
    check_bank_funds = [](Engine& e, std::int16_t&) { e.seams.log.record("check_bank_funds", {}); };
    update_client_account = [](Engine& e) { e.seams.log.record("update_client_account", {}); };
}

void print_check_slips(Engine& e) {
    tender_seams(e).print_check_slips(e);
}
void exchange_card_tender_record(Engine& e, std::int16_t call_kind, std::int16_t& result) {
    tender_seams(e).exchange_card_tender_record(e, call_kind, result);
}
void post_room_charge_tender(Engine& e, std::int16_t& result) {
    tender_seams(e).post_room_charge_tender(e, result);
}
void send_loyalty_message(Engine& e, std::int16_t kind, std::int16_t& result) {
    tender_seams(e).send_loyalty_message(e, kind, result);
}
// Set result before calling: under the starting hook a preset 0 comes back as 0, which reads as
// funds present.
void check_bank_funds(Engine& e, std::int16_t& result) {
    tender_seams(e).check_bank_funds(e, result);
}
void update_client_account(Engine& e) {
    tender_seams(e).update_client_account(e);
}

}  // namespace pos::engine
