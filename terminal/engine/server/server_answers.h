// What the file server answers a terminal's report and line-transfer requests with: the
// functions that ask for them, the most lines a transfer brings, the transaction messages a
// sequence comes as, and the terminal's request record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

inline constexpr std::uint16_t kReportRequestFunction = 12;  // Type 1: produce report
inline constexpr std::uint16_t kReportBlockFunction = 12;    // Type 2: a block of the file
inline constexpr std::uint16_t kDeleteFileFunction = 14;
inline constexpr std::uint16_t kPendingLinesFunction =
    25;                                                   // Type 1: the order's lines to the terminal's file
inline constexpr std::uint16_t kOrderLinesFunction = 22;  // Type 2: records of that file
inline constexpr int kMostReportLines = 900;
inline constexpr int kMostPendingLines = 790;  // the check's lines end before the saved headers
inline constexpr char kFindingDataError[] = "ERROR---finding Data";

// A transaction message as it arrives: the 5-byte head (irc, ntrn, leng) and 128 characters.
namespace transaction_message {
inline constexpr std::size_t kIrc = 0;
inline constexpr std::size_t kNumber = 1;  // i16: the line number
inline constexpr std::size_t kLength = 3;  // u16: 134
inline constexpr std::size_t kHeadSize = 5;
inline constexpr std::uint16_t kGoodLength = 134;
inline constexpr std::uint8_t kLastIrc = 1;  // a first byte above it ends the stream
}  // namespace transaction_message

// The terminal's request record "21ttt": status, kind, then the request or the answer.
namespace terminal_request {
inline constexpr std::size_t kStatus = 22;  // u16: 1 posted, 2 answered
inline constexpr std::size_t kKind = 24;
inline constexpr std::size_t kData = 25;
inline constexpr std::size_t kOrderData = kData + 128;  // 32 characters after the order header
inline constexpr std::size_t kOrderDataSize = 32;
inline constexpr std::uint16_t kPosted = 1;
}  // namespace terminal_request

}  // namespace pos::engine
