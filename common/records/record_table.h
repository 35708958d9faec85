// The engine's ten in-memory tables of fixed-length records (numbered 1-10, records from 1).
// What each table holds is the engine's business; this is only storage with the access rules
// the engine expects: out-of-range requests and tables that could not be allocated are ignored,
// never reported.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace pos::shell {

inline constexpr int kRecordTableCount = 10;

struct RecordTableShape {
    int record_length;
    int record_count;
};

// Fixed by the program; index 0 is table 1.
inline constexpr std::array<RecordTableShape, kRecordTableCount> kRecordTableShapes{{
    {1, 1000},
    {20, 900},
    {40, 25},
    {16, 4096},
    {85, 3350},
    {128, 900},
    {256, 4096},
    {40, 100},
    {40, 1600},
    {1, 32000},
}};

// The message table's entries are table 2 records.
inline constexpr int kMessageTable = 2;
inline constexpr int kMessageRecordLength = 20;

inline constexpr char kTableRead = 'R';
inline constexpr char kTableWrite = 'W';
inline constexpr char kTableClear = 'C';

class RecordTable {
  public:
    // Allocates zeroed memory (count x size bytes) or returns nullptr; tests inject failures.
    using Allocate = void* (*)(std::size_t count, std::size_t size);

    explicit RecordTable(Allocate allocate = &std::calloc) : allocate_(allocate) {}

    bool allocated() const { return allocated_; }

  private:
    friend void access_record_table(RecordTable&, char, int, int, void*);

    struct FreeMemory {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using Memory = std::unique_ptr<std::uint8_t[], FreeMemory>;

    void allocate_all();
    void free_all();

    Allocate allocate_;
    bool allocated_ = false;
    std::array<Memory, kRecordTableCount> memory_;
};

// op 'R' copies record `record` of table `table` into buffer, 'W' copies buffer into it, 'C'
// frees every table (the next call of any kind allocates them again, zeroed). The first call
// allocates. Record numbers outside 1..count, tables outside 1..10, other ops and tables whose
// allocation failed are ignored.
void access_record_table(RecordTable& tables, char op, int record, int table, void* buffer);

// Writes `count` 20-byte messages into table 2 from record `first` on.
void store_message_records(RecordTable& tables, const char* messages, std::int16_t first, std::int16_t count);

}  // namespace pos::shell
