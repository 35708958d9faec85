/*
 * Turns each call of a routine that is not available into one line of text, made of the routine's
 * name and its arguments, and passes it to note(), which traces, counts and keeps it. The kitchen
 * calls first look at `kitchen_`: when it is set they are forwarded and leave no trace, count or
 * entry here. Record and key pointers are read only for the few bytes that go into the text, and
 * no pointer is kept by the notes.
 */
#include "fileserver/service/document/later_routines_recorder.h"

#include <cstring>

#include "common/frames/little_endian.h"

namespace pos::fs {

// The trace runs before the move, while `call` still holds its text. `total_` goes on rising when
// old notes are dropped: after 300 calls it is 300 and the list holds the last 256.
void LaterRoutinesRecorder::note(std::string call) {
    if (trace_) trace_("[not available] " + call);
    ++total_;
    if (calls_.size() == kKept) calls_.erase(calls_.begin());
    calls_.push_back(std::move(call));
}

// Copies exactly 26 bytes, zero bytes included, so a non-null record must have that many readable;
// null becomes "-".
static std::string record_head(const std::uint8_t* record) {
    return record ? std::string(reinterpret_cast<const char*>(record), 26) : std::string("-");
}

// The two numbers are the 16-bit words at message bytes 8 and 10.
void LaterRoutinesRecorder::report_dispatch() {
    const std::uint8_t* payload = ctx_.message + 8;
    note("report_dispatch " + std::to_string(frames::get_i16(payload)) + " " + std::to_string(frames::get_i16(payload + 2)) +
         " for " + std::to_string(ctx_.requesting_address));
}

void LaterRoutinesRecorder::write_commun_log(int interval) { note("write_commun_log " + std::to_string(interval)); }
void LaterRoutinesRecorder::clear_commun_counters() { note("clear_commun_counters"); }
void LaterRoutinesRecorder::count_intake_error(int address) {
    note("count_intake_error " + std::to_string(address));
}
void LaterRoutinesRecorder::copy_pos_r_to_pos_b() { note("copy_pos_r_to_pos_b"); }
void LaterRoutinesRecorder::copy_sku_r_to_sku_b() { note("copy_sku_r_to_sku_b"); }
// False tells the server that no closing started, so it gives up automatic closing until a
// restart.
bool LaterRoutinesRecorder::closing() {
    note("closing");
    return false;
}
void LaterRoutinesRecorder::load_printer_routing() {
    if (kitchen_) return kitchen_->load_printer_routing();
    note("load_printer_routing");
}
void LaterRoutinesRecorder::start_routing_worker() {
    if (kitchen_) return kitchen_->start_routing_worker();
    note("start_routing_worker");
}
void LaterRoutinesRecorder::stop_routing_worker() {
    if (kitchen_) return kitchen_->stop_routing_worker();
    note("stop_routing_worker");
}
void LaterRoutinesRecorder::flsram() { note("flsram"); }
void LaterRoutinesRecorder::open_fuel_data_base() { note("open_fuel_data_base"); }
void LaterRoutinesRecorder::build_fuel_index_record() { note("build_fuel_index_record"); }
// `key` needs six readable bytes and, unlike the records in record_head(), is not tested for null.
void LaterRoutinesRecorder::serve_fuel_pump_list(const std::uint8_t* key, int mode) {
    note("serve_fuel_pump_list " + std::string(reinterpret_cast<const char*>(key), 6) + " " + std::to_string(mode));
}
// `before` is only tested for null, to add " new"; its bytes are not read.
void LaterRoutinesRecorder::journal_employee_shift(const std::uint8_t* before, const std::uint8_t* record) {
    note("journal_employee_shift " + std::string(reinterpret_cast<const char*>(record), 6) +
         (before ? "" : " new"));
}

// Without a kitchen, `kitchen_count` is noted but keeps the caller's value.
void LaterRoutinesRecorder::route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) {
    if (kitchen_) return kitchen_->route_order_to_printers(mode, kitchen_count, record);
    note("route_order_to_printers " + std::to_string(mode) + " " + std::to_string(kitchen_count) + " " +
         record_head(record));
}
// Without a kitchen this call and release_tickets() vanish without a note, so they take no room in
// the kept list.
void LaterRoutinesRecorder::kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) {
    if (kitchen_) kitchen_->kitchen_tickets_due(header, line_records);
}

void LaterRoutinesRecorder::release_tickets() {
    if (kitchen_) kitchen_->release_tickets();
}

void LaterRoutinesRecorder::journal_print_record(const std::uint8_t* record) {
    if (kitchen_) return kitchen_->journal_print_record(record);
    note("journal_print_record " + record_head(record));
}
void LaterRoutinesRecorder::post_fuel_transaction(int mode, const std::uint8_t* record) {
    note("post_fuel_transaction " + std::to_string(mode) + " " + record_head(record));
}
void LaterRoutinesRecorder::update_dept_que(int mode, const std::uint8_t* record) {
    note("update_dept_que " + std::to_string(mode) + " " + record_head(record));
}
// strnlen stops at 40, so a full 40-character line needs no terminating zero.
void LaterRoutinesRecorder::report_line_out(int mode, int terminal, const char* line40) {
    note("report_line_out " + std::to_string(mode) + " " + std::to_string(terminal) + " " +
         (line40 ? std::string(line40, ::strnlen(line40, 40)) : std::string("-")));
}

}  // namespace pos::fs
