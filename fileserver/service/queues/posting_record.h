// Posting one ORDER.QUE record to the totals: the table status, the flash totals of the
// facility, the record's location and its servers, the department file, the non-resettable
// totals and the item counts. Live postings and the start-up replay share it; the replay leaves
// out what only a live posting does (voids, item counts, fuel lines of open orders, the
// corrections for re-sent lines).
#pragma once

#include <cstdint>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

// The amount of a text field in its smallest unit: at most ten characters; characters other
// than digits, blanks, '-' and '.' count as blanks; a '-' before the point makes it negative;
// the digits after the point are appended ("12.50" gives 1250). Without a point the digits are
// read as a whole number.
std::int32_t field_to_amount(const char* text, std::uint16_t length);

// Mode 0 resets the totals (frees the flash totals, forgets the remembered row, opens the
// non-resettable totals); any other mode posts the record, reading the posting header
// (ServerContext::posting_header) beside it.
void post_order_record(ServerContext& ctx, int mode, const std::uint8_t* record);

}  // namespace pos::queues
