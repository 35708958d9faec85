// Byte layouts of what the engine exchanges with the file server, and the shared areas its
// record and server routines keep them in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records/order_queue_layout.h"
#include "terminal/shell/core/engine_bridge.h"

namespace pos::engine {

// ServerRecord: one record of the keyed data base as sent and received.
namespace server_record {
inline constexpr std::size_t kKey = 0;
inline constexpr std::size_t kKeySize = 22;
inline constexpr std::size_t kData = 22;
inline constexpr std::size_t kDataSize = 234;
inline constexpr std::size_t kRecordNumber = 256;  // u16; 0 = none
inline constexpr std::size_t kSize = 258;
static_assert(kData + kDataSize == kRecordNumber && kRecordNumber + 2 == kSize);
}  // namespace server_record

// ServerRecordRequest: the data of a record read (function 2).
namespace record_request {
inline constexpr std::size_t kMode = 0;  // u16
inline constexpr std::size_t kKey = 2;
inline constexpr std::size_t kSize = 24;
}  // namespace record_request

// The 5-byte result block: the head of a Type 1 reply.
namespace result_block {
inline constexpr std::size_t kMark = 0;
inline constexpr std::size_t kStatus = 1;  // u16; 1 = answered
inline constexpr std::size_t kLength = 3;  // u16: the payload length
inline constexpr std::size_t kSize = shell::kHostResultSize;
}  // namespace result_block

// The 8-byte header of a Type 2 request and of its reply. The reply's first word carries the
// reply's length instead of dest and source.
namespace type2_header {
inline constexpr std::size_t kDest = 0;
inline constexpr std::size_t kSource = 1;
inline constexpr std::size_t kFun = 2;
inline constexpr std::size_t kSubfun = 3;
inline constexpr std::size_t kFlag = 4;
inline constexpr std::size_t kRecNo = 5;  // u16
inline constexpr std::size_t kMsgLength = 7;
inline constexpr std::size_t kReplyLength = 0;  // u16, in a reply
inline constexpr std::size_t kSize = shell::kType2HeaderSize;
inline constexpr std::uint8_t kFlagRefused = 2;  // refused, or the data ended
}  // namespace type2_header

// The reply to opening an order (function 3): the reply word, the order status word, then the
// 128-character order header.
namespace open_order_reply {
inline constexpr std::size_t kReplyWord = 0;
inline constexpr std::size_t kStatusWord = 2;
inline constexpr std::size_t kHeader = 4;
inline constexpr std::size_t kSize = 132;
}  // namespace open_order_reply

// OrderHeaderRecord: the fields the record and server routines touch (offsets from 0).
inline constexpr std::size_t kOrderHeaderSize = shared::oq::kRecordBytes;
namespace order_header {
// The stored header's layout is the file server's (shared::oq); these name it as the engine reads it.
inline constexpr std::size_t kOrderNumber = shared::oq::kOrderNumber.at;
inline constexpr std::size_t kOrderNumberSize = shared::oq::kOrderNumber.len;
inline constexpr std::size_t kTableService = shared::oq::kHdrClosed;  // '1': the order goes back to its server's list
inline constexpr std::size_t kEntryState = shared::oq::kHdrPending;   // '1': new or pending
inline constexpr std::size_t kOwner = shared::oq::kHdrOwner.at;
inline constexpr std::size_t kOwnerSize = shared::oq::kHdrOwner.len;
}  // namespace order_header

// Type 1 functions the engine asks for.
inline constexpr std::uint16_t kFunctionReadRecord = 2;
inline constexpr std::uint16_t kFunctionOpenOrder = 3;
inline constexpr std::uint16_t kFunctionStartOrder = 4;
inline constexpr std::uint16_t kFunctionWriteRecord = 9;
inline constexpr std::uint16_t kFunctionReturnOrder = 11;
inline constexpr std::uint16_t kFunctionCommand = 12;
inline constexpr std::uint16_t kFunctionSendOrderFile25 = 25;
inline constexpr std::uint16_t kCommandServerService = 98;

// The areas that the record and server routines share: one record image, one reply area, one
// reply header and one result block, so a caller copies what it needs before the next request.
struct ServerLink {
    std::uint8_t record[server_record::kSize] = {};
    std::uint8_t request[record_request::kSize] = {};
    std::uint8_t result[result_block::kSize] = {};
    std::uint8_t reply_header[type2_header::kSize] = {};
    // Large enough for the largest reply the bridge copies in (Type 2 replies).
    std::uint8_t reply[shell::kHost8ReplyLimit] = {};
    std::uint16_t last_reply_length = 0;
    std::uint16_t last_write_result = 0;
};

}  // namespace pos::engine
