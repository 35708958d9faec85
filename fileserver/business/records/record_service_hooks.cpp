/*
 * Connects the request dispatch and the posting code to the business routines through one object.
 * Calls pass straight on, either to the record and block services or to the later routines, and
 * all of them work on the one shared state this object owns.
 */
#include "fileserver/business/records/record_service_hooks.h"

namespace pos::biz {

// The shared state has to be built first, since both services keep a reference to it; the member
// order in the class ensures this.
RecordServiceHooks::RecordServiceHooks(queues::ServerContext& ctx, fs::LaterRoutines& later)
    : shared_(ctx, later), records_(shared_), blocks_(shared_) {}

int RecordServiceHooks::send_sbase_record(const std::uint8_t* key, int mode, std::uint16_t read_status) {
    return records_.send_sbase_record(key, mode, read_status);
}

void RecordServiceHooks::route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) {
    shared_.later.route_order_to_printers(mode, kitchen_count, record);
}

void RecordServiceHooks::journal_print_record(const std::uint8_t* record) { shared_.later.journal_print_record(record); }

void RecordServiceHooks::update_item_from_transaction(const std::uint8_t* record) {
    records_.update_item_from_transaction(record);
}

void RecordServiceHooks::post_fuel_transaction(int mode, const std::uint8_t* record) {
    shared_.later.post_fuel_transaction(mode, record);
}

void RecordServiceHooks::update_dept_que(int mode, const std::uint8_t* record) {
    shared_.later.update_dept_que(mode, record);
}

void RecordServiceHooks::report_line_out(int mode, int terminal, const char* line40) {
    shared_.later.report_line_out(mode, terminal, line40);
}

}  // namespace pos::biz
