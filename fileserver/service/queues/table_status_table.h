// The table status table: one entry per restaurant table 1 to 899, kept in memory only and
// rebuilt by the start-up replay of ORDER.QUE. The routines that fill and report it are in
// table_status.h.
#pragma once

#include <array>
#include <cstdint>

namespace pos::queues {

inline constexpr int kTableEntries = 900;  // entry 0 is never used

struct TableStatusEntry {
    std::int16_t change = -1;   // -1 unused since start-up, 1 changed since the last report, 0 reported
    std::uint8_t state = 0;     // 0 bussed, 1 open, 2 closed
    std::uint8_t bus_code = 0;  // the digit of the last bus update
    std::uint8_t opened_hour = 0, opened_minute = 0;
    std::uint16_t line_count = 0;
    std::uint8_t first_hour = 0, first_minute = 0;
    std::uint8_t last_hour = 0, last_minute = 0;
    std::uint8_t closed_hour = 0, closed_minute = 0;
    std::uint8_t cleared = 0;
    std::uint8_t checks = 0;    // the header's guest count
    std::uint16_t owner = 0;
    char customer[6] = {};
    char terminal[2] = {};
};

using TableStatusTable = std::array<TableStatusEntry, kTableEntries>;

}  // namespace pos::queues
