// The employee records ("19" + employee number): the employee lists (reports 02 on shift, 03 off
// shift, 04 all) and the time record that a clock-out leaves in ORDER.QUE and on the journal
// printer, from a terminal's write of the record or from the closing's split of open shifts.
#pragma once

#include <cstdint>
#include <functional>

#include "fileserver/business/shared/report_lines.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The employee record's fields (256-byte record; words signed 16-bit little-endian).
namespace emp {
inline constexpr std::size_t kNumber = 2;          // four characters of the key
inline constexpr std::size_t kName = 46;           // 12 characters
inline constexpr std::size_t kText = 58;           // 11 characters
inline constexpr std::size_t kClockedOut = 82;     // 0 on shift, 1 off
inline constexpr std::size_t kJob = 84;            // 1-7
inline constexpr std::size_t kLong1 = 206;         // 32-bit values copied into the time record
inline constexpr std::size_t kLong2 = 210;
inline constexpr std::size_t kJobValues = 214;     // four words
inline constexpr std::size_t kLong3 = 230;
inline constexpr std::size_t kLong4 = 234;
inline constexpr std::size_t kAccumulated = 238;   // HHMM
inline constexpr std::size_t kShiftHours = 242;    // HHMM of the last shift
inline constexpr std::size_t kClockIn = 244;       // HHMM
inline constexpr std::size_t kClockOut = 246;      // HHMM
inline constexpr std::size_t kClockInDate = 248;   // MMDD
inline constexpr std::size_t kClockOutDate = 250;  // MMDD
}  // namespace emp

// Prints the time record: the journal printer of the kitchen routing (later work).
using JournalPrint = std::function<void(const std::uint8_t* record)>;

// Reports 2, 3 and 4 through send_report_line.
void list_employee_records(queues::ServerContext& ctx, ReportLines& out, int report);

// After a terminal's write of an employee's main record that clocks the employee out: the time
// record of the shift, appended to ORDER.QUE and printed. The stored record is not changed.
void journal_employee_shift(queues::ServerContext& ctx, const std::uint8_t* record, const JournalPrint& print);

// The closing: every employee on the clock gets the time record of the shift up to now and a new
// shift from now.
void split_open_shifts_at_closing(queues::ServerContext& ctx, const JournalPrint& print);

}  // namespace pos::biz
