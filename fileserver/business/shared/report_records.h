// Reading a record of POS-R by its exact key for the reports: the lane and terminal records of
// the card summary, the terminal's own record "21ttt" of the order search and the record copy,
// the counter records of the user report.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The 256 bytes of the record whose key is `key` (blank padded to 22), found exactly through
// index 1. False when there is none, it is deleted or it cannot be read.
bool read_keyed_record(queues::ServerContext& ctx, std::string_view key, std::uint8_t* record);

// The requester's own record: key "21" and its address as three digits.
bool read_terminal_record(queues::ServerContext& ctx, int address, std::uint8_t* record);

}  // namespace pos::biz
