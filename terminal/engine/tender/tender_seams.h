// The tender room's seams: the routines that the tender screen and the closing call and that other work
// builds: the check slips and remote orders, the card tender record exchange, the room charge tender,
// the loyalty message and the bank funds.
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

struct TenderSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kTender;
    TenderSeams();

    // What the tender screen and the closing hand on: the remote orders and the check slips
    // (printing), the card tender record exchange, the room charge tender, the loyalty message
    // and the bank funds.
    std::function<void(Engine&, std::int16_t mode)> print_queued_remote_orders;
    std::function<void(Engine&)> print_check_slips;
    std::function<void(Engine&, std::int16_t call_kind, std::int16_t& result)> exchange_card_tender_record;
    // result 0 posted, 1 not (the tender line stays unposted).
    std::function<void(Engine&, std::int16_t& result)> post_room_charge_tender;
    std::function<void(Engine&, std::int16_t kind, std::int16_t& result)> send_loyalty_message;
    std::function<void(Engine&, std::int16_t& result)> check_bank_funds;
    // The client account's history after a check charged to it.
    std::function<void(Engine&)> update_client_account;
};

inline TenderSeams& tender_seams(Engine& e) {
    return e.seams_of<TenderSeams>();
}

void print_check_slips(Engine& e);
void exchange_card_tender_record(Engine& e, std::int16_t call_kind, std::int16_t& result);
void post_room_charge_tender(Engine& e, std::int16_t& result);
// kind 1-10; result: the length of the host's reply (0 none).
void send_loyalty_message(Engine& e, std::int16_t kind, std::int16_t& result);
// result 0: the funds are there.
void check_bank_funds(Engine& e, std::int16_t& result);
void update_client_account(Engine& e);

}  // namespace pos::engine
