/*
 * Holds the tables' memory and copies whole records in and out of it. Reads, writes and clears all
 * go through access_record_table, which allocates every table on first use and checks the numbers
 * before it forms an address.
 */
#include "common/records/record_table.h"

#include <cstring>

namespace pos::shell {

void RecordTable::allocate_all() {
    // Set whatever the allocations return: a table that failed stays null and is not tried again
    // until a clear resets the flag.
    allocated_ = true;
    for (int t = 0; t < kRecordTableCount; ++t) {
        const auto& shape = kRecordTableShapes[t];
        memory_[t].reset(static_cast<std::uint8_t*>(allocate_(
            static_cast<std::size_t>(shape.record_count), static_cast<std::size_t>(shape.record_length))));
    }
}

void RecordTable::free_all() {
    for (auto& m : memory_) m.reset();
    allocated_ = false;
}

void access_record_table(RecordTable& tables, char op, int record, int table, void* buffer) {
    // Comes before the allocation, so a clear never allocates.
    if (op == kTableClear) {
        tables.free_all();
        return;
    }
    if (!tables.allocated_) tables.allocate_all();
    if (table < 1 || table > kRecordTableCount) return;
    const auto& shape = kRecordTableShapes[table - 1];
    if (record < 1 || record > shape.record_count) return;
    std::uint8_t* memory = tables.memory_[table - 1].get();
    if (!memory) return;
    // Records count from 1: record 3 of table 2 starts at byte 40.
    std::uint8_t* at = memory + static_cast<std::size_t>(record - 1) * shape.record_length;
    if (op == kTableRead)
        std::memmove(buffer, at, static_cast<std::size_t>(shape.record_length));
    else if (op == kTableWrite)
        std::memmove(at, buffer, static_cast<std::size_t>(shape.record_length));
}

void store_message_records(RecordTable& tables, const char* messages, std::int16_t first,
                           std::int16_t count) {
    // With first 899 and count 4, records 899 and 900 are written and the other two messages
    // dropped.
    for (int i = 0; i < count; ++i) {
        // The table copies from the buffer only; the cast does not let it write there.
        void* message = const_cast<char*>(messages + static_cast<std::size_t>(i) * kMessageRecordLength);
        access_record_table(tables, kTableWrite, first + i, kMessageTable, message);
    }
}

}  // namespace pos::shell
