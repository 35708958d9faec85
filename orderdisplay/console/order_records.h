// What the order display reads from a 128-byte order queue record (the layout is fs_shared's
// shared::oq): its own record number, its text length, its line count and whether it is an order
// header worth showing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/records/order_queue_layout.h"

namespace pos::od {

using OrderRecord = std::array<std::uint8_t, shared::oq::kRecordBytes>;

// Orders with more lines than this stay in the local copy only: a tile could not hold them.
inline constexpr int kMaxDisplayedLines = 50;

// The five characters byte 15 and bytes 0-3, read as a decimal number.
int record_number(const OrderRecord& r);

// A record's fields may hold any byte, NUL included (a keyed check's line has NUL bytes where a
// card's expiry would stand), so a record's length is the bytes read, never its text up to a NUL.
// A stretch of the copy no record was written to yet reads as NUL bytes only.
bool is_gap(const OrderRecord& r);

// Lines posted (102-104) plus lines new (105-107).
int line_count(const OrderRecord& r);

// A field's bytes as text, ending early at a NUL as a C string would.
std::string field_text(const OrderRecord& r, shared::QueueField f);

// An order header the console shows: kind '0', posted count not blank,
// type not 'A', 'P' or 'T', 1 to 50 lines.
bool IsDisplayableHeader(const OrderRecord& r);

// The journal's looser test for handing a record to the history and the recall list, which then
// apply their own limits: the same, with any line count above 0.
bool IsJournalHeader(const OrderRecord& r);

}  // namespace pos::od
