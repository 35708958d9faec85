/*
 * Keeps a copy of each call made to the two business interfaces in a list that can be read back.
 * The methods build a HookCall through call or totals_call, append it and give a fixed answer;
 * only kitchen routing can change a value of its caller's. The two recorders have separate lists,
 * so the order between a business call and a totals call is not kept. sync_totals is inherited and
 * leaves no entry.
 */
#include "fileserver/service/queues/business_hooks_recorder.h"

#include <cstring>

#include "fileserver/service/queues/order_queue_layout.h"

namespace pos::queues {
namespace {

// The explicit length keeps NUL bytes inside the record; a null record gives an empty string.
std::string record_of(const std::uint8_t* record) {
    return record ? std::string(reinterpret_cast<const char*>(record), oq::kRecordBytes) : std::string();
}

HookCall call(const char* name, int mode, const std::uint8_t* record = nullptr) {
    HookCall c;
    c.name = name;
    c.mode = mode;
    c.record = record_of(record);
    return c;
}

// The facility, location or server number goes into mode, not number. Exactly six characters are
// read from category6, which needs no terminator.
HookCall totals_call(const char* name, int number, const char* category6, std::int32_t units,
                     std::int32_t amount1, std::int32_t amount2) {
    HookCall c;
    c.name = name;
    c.mode = number;
    c.category.assign(category6, 6);
    c.units = units;
    c.amount1 = amount1;
    c.amount2 = amount2;
    return c;
}

std::vector<HookCall> select(const std::vector<HookCall>& calls, const std::string& name) {
    std::vector<HookCall> out;
    for (const HookCall& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

}  // namespace

// The count is recorded as it was before the call. If kitchen_takes accepts both lines of an
// order, their entries hold 0 and 1 and the mode 1 entry holds 2; without kitchen_takes the count
// never changes.
void RecordingBusinessHooks::route_order_to_printers(int mode, std::int16_t& kitchen_count, const std::uint8_t* record) {
    HookCall c = call("route_order_to_printers", mode, record);
    c.number = kitchen_count;
    calls.push_back(c);
    if (mode == 0 && kitchen_takes && kitchen_takes(record)) ++kitchen_count;
}
void RecordingBusinessHooks::kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) {
    HookCall c = call("kitchen_tickets_due", 0, header);
    // Records 12 and 15 become "12 15"; an empty list leaves category empty.
    for (long n : line_records) c.category += (c.category.empty() ? "" : " ") + std::to_string(n);
    calls.push_back(c);
}
void RecordingBusinessHooks::journal_print_record(const std::uint8_t* record) {
    calls.push_back(call("journal_print_record", 0, record));
}
void RecordingBusinessHooks::update_item_from_transaction(const std::uint8_t* record) {
    calls.push_back(call("update_item_from_transaction", 0, record));
}
void RecordingBusinessHooks::post_fuel_transaction(int mode, const std::uint8_t* record) {
    calls.push_back(call("post_fuel_transaction", mode, record));
}
void RecordingBusinessHooks::update_dept_que(int mode, const std::uint8_t* record) {
    calls.push_back(call("update_dept_que", mode, record));
}
void RecordingBusinessHooks::report_line_out(int mode, int terminal, const char* line40) {
    HookCall c = call("report_line_out", mode);
    c.number = terminal;
    // strnlen stops at 40, so the line needs no terminator; a null line leaves category empty.
    if (line40) c.category.assign(line40, strnlen(line40, 40));
    calls.push_back(c);
}
void RecordingBusinessHooks::init_tokens() { calls.push_back(call("init_tokens", 0)); }

std::vector<HookCall> RecordingBusinessHooks::named(const std::string& name) const { return select(calls, name); }

// The three up_ recorders answer 1 whatever the category, so a caller never meets the 0 of a code
// that belongs to none.
int RecordingTotalsHooks::up_facil(int facility, const char* category6, std::int32_t units, std::int32_t amount1,
                                   std::int32_t amount2) {
    calls.push_back(totals_call("up_facil", facility, category6, units, amount1, amount2));
    return 1;
}
int RecordingTotalsHooks::up_loc(int location, const char* category6, std::int32_t units, std::int32_t amount1,
                                 std::int32_t amount2) {
    calls.push_back(totals_call("up_loc", location, category6, units, amount1, amount2));
    return 1;
}
int RecordingTotalsHooks::up_serv(int server, const char* category6, std::int32_t units, std::int32_t amount1,
                                  std::int32_t amount2) {
    calls.push_back(totals_call("up_serv", server, category6, units, amount1, amount2));
    return 1;
}
// Nothing is stored through the result pointers, so the caller's values stay as they were, and the
// category is not recorded. Kinds 5, 6 and 7 answer 0, any other 1.
int RecordingTotalsHooks::get_flash_totals(int kind, int number, int, std::int32_t*, std::int32_t*, std::int32_t*) {
    HookCall c = call("get_flash_totals", kind);
    c.number = number;
    calls.push_back(c);
    return kind == 5 || kind == 6 || kind == 7 ? 0 : 1;
}
void RecordingTotalsHooks::free_flash_totals() { calls.push_back(call("free_flash_totals", 0)); }
void RecordingTotalsHooks::dump_flash_totals() { calls.push_back(call("dump_flash_totals", 0)); }
int RecordingTotalsHooks::assign_nonset_number(char*) {
    calls.push_back(call("assign_nonset_number", 0));
    return -1;
}
// The answer is 0 for every mode, so opening, posting and closing all pass as successful.
int RecordingTotalsHooks::update_nonset_totals(int mode, const std::uint8_t* record) {
    calls.push_back(call("update_nonset_totals", mode, record));
    return 0;
}

std::vector<HookCall> RecordingTotalsHooks::named(const std::string& name) const { return select(calls, name); }

}  // namespace pos::queues
