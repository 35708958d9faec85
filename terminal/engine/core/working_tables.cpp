/*
 * Gives one interface, by role and record number, to two kinds of storage: the record tables,
 * which may be shared with the rest of the program, and side stores allocated on first use. A role
 * maps to a stretch of records in one store, and read and write turn its record number into the
 * store's own. Doubles live apart in a map, so copying a record does not move its reals; callers
 * set and clear those separately.
 */
#include "terminal/engine/core/working_tables.h"

#include <cstring>

namespace pos::engine {

namespace {

bool in_role(const TableRole& r, int n) { return n >= 1 && n <= r.count; }

}  // namespace

// Expects a record number already checked against the role. Side stores are numbered after the
// record tables, so the first one has index 0.
std::uint8_t* WorkingTables::side_record(Store store, int record) {
    auto index = static_cast<std::size_t>(static_cast<int>(store) - shell::kRecordTableCount - 1);
    StoreShape shape = kSideStoreShapes[index];
    auto& memory = side_[index];
    // Empty means never used or released by free_all; either way the store starts zeroed.
    if (memory.empty())
        memory.assign(static_cast<std::size_t>(shape.record_length) * static_cast<std::size_t>(shape.record_count), 0);
    return memory.data() + static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(shape.record_length);
}

void WorkingTables::read(Role role, int n, void* buffer) {
    const TableRole& r = table_role(role);
    if (!in_role(r, n)) return;
    // Both numbers count from 1: for a role starting at store record 5, its record 3 is store
    // record 7.
    int record = r.store_first + n - 1;
    if (is_table_store(r.store)) {
        shell::access_record_table(record_tables(), shell::kTableRead, record, r.table, buffer);
        return;
    }
    std::memcpy(buffer, side_record(r.store, record), static_cast<std::size_t>(store_shape(r.store).record_length));
}

void WorkingTables::write(Role role, int n, const void* buffer) {
    const TableRole& r = table_role(role);
    if (!in_role(r, n)) return;
    int record = r.store_first + n - 1;
    if (is_table_store(r.store)) {
        // The table only copies from the buffer on a write.
        shell::access_record_table(record_tables(), shell::kTableWrite, record, r.table, const_cast<void*>(buffer));
        return;
    }
    std::memcpy(side_record(r.store, record), buffer, static_cast<std::size_t>(store_shape(r.store).record_length));
}

void WorkingTables::read_bytes(Role role, int offset, int length, void* buffer) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Each byte is its own record, so offset 0 is record 1; for positions outside the area the
    // buffer keeps what it held.
    for (int i = 0; i < length; ++i) read(role, offset + i + 1, out + i);
}

void WorkingTables::write_bytes(Role role, int offset, int length, const void* buffer) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    for (int i = 0; i < length; ++i) write(role, offset + i + 1, in + i);
}

std::uint64_t WorkingTables::real_key(Role role, int n, int offset) {
    // Role from bit 48, record in bits 16 to 47, offset in the low 16: role 2, record 3, offset 8
    // gives 0x0002000000030008. The key names the role, not the store, so two roles over the same
    // record keep separate reals.
    return (std::uint64_t{static_cast<std::uint8_t>(role)} << 48) | (std::uint64_t{static_cast<std::uint32_t>(n)} << 16) |
           std::uint64_t{static_cast<std::uint16_t>(offset)};
}

double WorkingTables::real(Role role, int n, int offset) const {
    // find rather than indexing, so that asking for an unset real adds no entry.
    auto it = reals_.find(real_key(role, n, offset));
    return it == reals_.end() ? 0.0 : it->second;
}

void WorkingTables::set_real(Role role, int n, int offset, double value) {
    if (!in_role(table_role(role), n)) return;
    reals_[real_key(role, n, offset)] = value;
}

void WorkingTables::clear_reals(Role role, int n) {
    int length = store_shape(table_role(role).store).record_length;
    // Tries every byte offset a real could have within the record; erasing a missing key does
    // nothing. The record's bytes are left as they are.
    for (int offset = 0; offset < length; ++offset) reals_.erase(real_key(role, n, offset));
}

void WorkingTables::free_all() {
    // Acts on whichever tables are in use, so after share it clears the program's tables, not the
    // engine's own.
    shell::access_record_table(record_tables(), shell::kTableClear, 0, 0, nullptr);
    for (auto& memory : side_) memory.clear();
    reals_.clear();
}

}  // namespace pos::engine
