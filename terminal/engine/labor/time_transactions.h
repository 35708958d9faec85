// The manager's corrections of time-and-attendance records (128-character queue records of kind
// '2'): those of the day's order queue, listed by the window side's queue list and sent back one
// by one as they are corrected, and those of one employee in a time queue file ("TIME.QUE",
// "TIMEQ.QUE"), read from the terminal server and written back together.
//
// A record's fields (text, numbers zero-padded): 0-3 and 15 its queue record number (15 the
// ten-thousands digit), 4-7 the time (HHMM) and 9-14 the date (MMDDYY) of the transaction, 16 a
// character the time log shows, 17-20 the employee, 32-41 the name, 44 'e' once corrected here,
// 50-53 four characters the list shows, 70-73 the manager of the last correction, and five-digit
// fields from 74: time in, time out, date in (MMDD), date out, then from 99 the time worked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The record's fields (the time fields are five characters; a correction here writes the last
// four).
namespace time_transaction {
inline constexpr std::size_t kSize = 128;
inline constexpr std::size_t kNumberLow = 0;
inline constexpr std::size_t kTime = 4;
inline constexpr std::size_t kDate = 9;
inline constexpr std::size_t kNumberHigh = 15;
inline constexpr std::size_t kLogMark = 16;
inline constexpr std::size_t kEmployee = 17;
inline constexpr std::size_t kName = 32;
inline constexpr std::size_t kEditMark = 44;
inline constexpr std::size_t kShown = 50;
inline constexpr std::size_t kManager = 70;
inline constexpr std::size_t kTimeIn = 74;
inline constexpr std::size_t kTimeOut = 79;
inline constexpr std::size_t kDateIn = 84;
inline constexpr std::size_t kDateOut = 89;
inline constexpr std::size_t kWorked = 99;
inline constexpr std::uint8_t kEdited = 'e';
inline constexpr int kLargestWorked = 9959;  // what four HHMM digits hold
}  // namespace time_transaction

inline constexpr int kTimeTransactionLine = 80;
inline constexpr int kTimeTransactionPrinted = 41;

// The record as a line of the order list (80 characters).
void format_time_transaction_line(const std::uint8_t* record, char* line);
// The record as a printed line (41 characters).
void print_time_transaction_line(const std::uint8_t* record, char* line);

// Sorts the order array (record numbers from 1, one per entry) by the keys of its records
// (keys[r - 1] for record r): ascending for direction >= 0, else descending; equal keys keep
// their order. An order array whose first entry is not positive is first numbered 1..count.
void sort_index_by_key(const std::int16_t* keys, std::int16_t* order, std::int16_t count,
                       std::int16_t direction);

// Sends the record back to the file server (function 25 rewrites that order-queue record):
// status -1 while the request runs, then 0 done, 1 failed, 2 refused.
void send_time_transaction(Engine& e, std::int16_t function, const std::uint8_t* record,
                           std::int16_t& status);

// The day's time-and-attendance records of the order queue, listed by the window side into the
// check lines (records 1..n), then their editor.
void load_time_transactions(Engine& e);
// The editor of the `count` records loaded into the check lines; returns when left.
void edit_time_transactions(Engine& e, std::int16_t count);

// The records of employee `number` (4 digits) in a time queue file: mode 5 "TIME.QUE", mode 6
// "TIMEQ.QUE".
void edit_time_queue_file(Engine& e, std::int16_t mode, const char* number);

}  // namespace pos::engine
