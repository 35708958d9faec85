// The engine's working tables: the ten record tables of the shell core plus the stores of their
// own that table_layout.h gives the roles that used to overlap, all reached by role. Reals that
// the records carry (deal accumulators, promotion units and prices, funds-on-deposit amounts)
// are kept beside them as doubles, so a write and a read-back never lose precision.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "terminal/engine/core/table_layout.h"
#include "common/records/record_table.h"

namespace pos::engine {

class WorkingTables {
  public:
    using Allocate = shell::RecordTable::Allocate;

    explicit WorkingTables(Allocate allocate = &std::calloc) : tables_(allocate) {}

    // Record n (from 1) of a role into the buffer, or the buffer into it: one record of the
    // role's record length. n outside 1..count is ignored, as the tables ignore records they do
    // not have.
    void read(Role role, int n, void* buffer);
    void write(Role role, int n, const void* buffer);

    // Byte areas (table 10 roles, one byte per record): `length` bytes from byte `offset`
    // (from 0) of the area; bytes past the area's end are neither read nor written.
    void read_bytes(Role role, int offset, int length, void* buffer);
    void write_bytes(Role role, int offset, int length, const void* buffer);

    // The real kept at byte `offset` of record n of a role; 0 until one is set.
    double real(Role role, int n, int offset) const;
    void set_real(Role role, int n, int offset, double value);
    // Forgets every real of record n (a record cleared whole).
    void clear_reals(Role role, int n);

    // Frees everything (the tables' 'C'): the next access finds fresh, zeroed tables.
    void free_all();

    // From now on the ten record tables are the given ones (the program's, which the window side
    // reads and fills too) instead of the engine's own.
    void share(shell::RecordTable& tables) { shared_ = &tables; }

    shell::RecordTable& record_tables() { return shared_ ? *shared_ : tables_; }

  private:
    std::uint8_t* side_record(Store store, int record);
    static std::uint64_t real_key(Role role, int n, int offset);

    shell::RecordTable tables_;
    shell::RecordTable* shared_ = nullptr;
    std::array<std::vector<std::uint8_t>, kSideStoreCount> side_;
    std::unordered_map<std::uint64_t, double> reals_;
};

}  // namespace pos::engine
