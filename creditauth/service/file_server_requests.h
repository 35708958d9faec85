// The credit program's requests to the file server (through the terminal server) on one
// connection: reading a record by key, clearing a terminal's token, writing an answered record
// back, a status line for the terminal server's view and an exchange journal record. Each is one
// synchronous request and reply; a request that fails leaves nothing pending on the link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/credit_record.h"
#include "common/frames/display_record.h"
#include "common/frames/message_bodies.h"

namespace pos::cr {

class Connection;

// Type 1 functions the credit program sends.
inline constexpr std::uint16_t kFunReadRecord = 2;
inline constexpr std::uint16_t kFunWriteRecord = 9;
inline constexpr std::uint16_t kFunStatusDisplay = 17;

// The read request: mode word 1, then the 22-character key.
namespace read_request {
inline constexpr std::size_t kMode = 0;
inline constexpr std::size_t kKey = 2;
inline constexpr std::size_t kSize = 24;
inline constexpr std::uint16_t kModeByKey = 1;
}  // namespace read_request

// The status block of a status line: the status-display record's layout
// (common/frames/display_record.h), except that its first word holds the block's own length
// and the text always has its 81 bytes (at most 80 characters and NULs).
namespace status_block {
inline constexpr std::size_t kTextWidth = 81;
inline constexpr std::size_t kSize = frames::display_record::kText + kTextWidth;  // 91
}  // namespace status_block
using StatusBlock = std::array<std::uint8_t, status_block::kSize>;

// The journal record's Type 2 head (frames::type2 layout): the file server's queue writer,
// function 25, sub-function 20 (appended to ORDER.QUE and CHARGE.QUE).
namespace journal_head {
inline constexpr std::uint8_t kDestFileServer = 0;
inline constexpr std::uint8_t kFunJournal = 25;
inline constexpr std::uint8_t kSubfunOrderAndCharge = 20;
// The sender's address, two digits, in the journal body (queue-record offsets 16-17).
inline constexpr std::size_t kBodyAddress = 20, kBodyAddressWidth = 2;
}  // namespace journal_head
using JournalHead = std::array<std::uint8_t, frames::type2::kHeaderSize>;

using Reply = std::array<std::uint8_t, kReplySize>;

// Function 2 by key: true with the whole reply (5-byte result, 258-byte image) when exactly 258
// bytes came back and the image's key begins with the key's first five characters; otherwise
// the link's input is discarded and false.
bool ReadRecord(Connection& link, std::string_view key, Reply& reply);

// Function 9 with a 258-byte image, awaiting the file server's reply: the request's result (0 or
// more when the write was answered); a failed one discards the link's input.
int WriteRecord(Connection& link, const std::uint8_t* image);

// The status block of a text, cut to 80 characters.
StatusBlock MakeStatusBlock(std::string_view text);
// Function 17 with the status block; a failed one discards the link's input.
int SendStatusBlock(Connection& link, std::string_view text);

// The Type 2 head of a journal record sent from `own_address`.
JournalHead MakeJournalHead(std::uint16_t own_address);
// The journal body as it is sent: the sender's address written into it.
std::array<std::uint8_t, kJournalBodySize> StampJournalBody(
    const std::array<std::uint8_t, kJournalBodySize>& body, std::uint16_t own_address);
// Function 25 with the journal body: the request's result (below 0 when no reply came).
int SendJournalRecord(Connection& link, const std::array<std::uint8_t, kJournalBodySize>& body,
                      std::uint16_t own_address);

}  // namespace pos::cr
