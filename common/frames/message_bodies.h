// The four kinds of body a frame carries and their layouts, as named offsets into
// CTermMsg::m_mesg. A receiver tells the kinds apart in this order: Type 1 (":::"), Transaction,
// Type 2 (any other body of more than 2 bytes), Ack (2 bytes or fewer).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/frames/term_msg.h"

namespace pos::frames {

// Type 1 service request.
namespace type1 {
inline constexpr std::size_t kMark = 0;  // senders write four colons; receivers test three
inline constexpr std::size_t kMarkSize = 4;
inline constexpr std::size_t kMarkTested = 3;
inline constexpr std::size_t kLcode = 4;
inline constexpr std::size_t kMslng = 6;  // terminals put the body length there
inline constexpr std::size_t kPayload = 8;
inline constexpr std::size_t kWord1 = 8;
inline constexpr std::size_t kWord2 = 10;
inline constexpr std::size_t kWord3 = 12;
inline constexpr std::size_t kHeaderSize = 8;
}  // namespace type1

// One line of an order being sent.
namespace transaction {
inline constexpr std::size_t kIrc = 0;   // 2 first line, 1 last (or only) line, 0 others
inline constexpr std::size_t kNtrn = 1;  // signed sequence number, from 1
inline constexpr std::size_t kLeng = 3;  // always 134
inline constexpr std::size_t kRecord = 5;
inline constexpr std::size_t kRecordSize = 128;
inline constexpr std::size_t kReserved = 133;
inline constexpr std::size_t kLength = 134;
inline constexpr std::uint8_t kMaxIrc = 2;
static_assert(kRecord + kRecordSize + 1 == kLength);
}  // namespace transaction

// Type 2 file and command request.
namespace type2 {
inline constexpr std::size_t kDest = 0;
inline constexpr std::size_t kSource = 1;
inline constexpr std::size_t kFun = 2;
inline constexpr std::size_t kSubfun = 3;
inline constexpr std::size_t kFlag = 4;
inline constexpr std::size_t kRecNo = 5;
inline constexpr std::size_t kMsgLength = 7;
inline constexpr std::size_t kMessage = 8;
inline constexpr std::size_t kHeaderSize = 8;
}  // namespace type2

// Block flag values of Type 2 answers.
inline constexpr std::uint8_t kFlagFound = 0;
inline constexpr std::uint8_t kFlagFullBlock = 1;
inline constexpr std::uint8_t kFlagLastBlock = 2;
inline constexpr std::uint8_t kFlagNotRead = 3;

// Reply to a Type 1 request.
namespace type1_reply {
inline constexpr std::size_t kMark = 0;
inline constexpr std::size_t kStatus = 1;
inline constexpr std::size_t kDataLength = 3;
inline constexpr std::size_t kData = 5;
inline constexpr std::size_t kHeaderSize = 5;
inline constexpr std::uint8_t kReplyMark = 3;
inline constexpr std::uint16_t kAnswered = 1;
}  // namespace type1_reply

// Type 1 service functions (those of the terminal server and of the file server).
inline constexpr std::uint16_t LCODE_PLU_LOAD = 1;
inline constexpr std::uint16_t LCODE_SEND_SBASE = 2;
inline constexpr std::uint16_t LCODE_OPEN_ORDER = 3;
inline constexpr std::uint16_t LCODE_START_ORDER = 4;
inline constexpr std::uint16_t LCODE_SEND_ORDER_FILE = 5;
inline constexpr std::uint16_t LCODE_RECEIVE_TRANSACTIONS = 6;
inline constexpr std::uint16_t LCODE_ASSIGN_ORDER_NUMBER = 8;
inline constexpr std::uint16_t LCODE_RECEIVE_SBASE = 9;
inline constexpr std::uint16_t LCODE_NO_ACTION = 10;
inline constexpr std::uint16_t LCODE_RETURN_ORDER = 11;
inline constexpr std::uint16_t LCODE_COMMAND = 12;
inline constexpr std::uint16_t LCODE_GET_ORDER = 13;
inline constexpr std::uint16_t LCODE_TRANSACTION_STATUS = 14;
inline constexpr std::uint16_t LCODE_START_ORDER_ALT = 15;
inline constexpr std::uint16_t LCODE_TRANSACTION_SET = 16;
inline constexpr std::uint16_t LCODE_STATUS_DISPLAY = 17;
inline constexpr std::uint16_t LCODE_NONSET_NUMBER = 18;
inline constexpr std::uint16_t LCODE_SEND_ORDER_FILE_25 = 25;
inline constexpr std::uint16_t LCODE_VERIFY_CARD = 30;
inline constexpr std::uint16_t LCODE_TERMINAL_QUERY = 31;
// A terminal's PLU editor saved records: the file server builds its item file again.
inline constexpr std::uint16_t LCODE_PLU_SAVED = 96;
inline constexpr std::uint16_t LCODE_TRANSACTION = 256;  // pseudo function of a Transaction body

// Type 2 functions.
inline constexpr std::uint8_t FUN_READ_PROGRAM = 10;
inline constexpr std::uint8_t FUN_ECHO = 11;
inline constexpr std::uint8_t FUN_SEND_FILE = 12;
inline constexpr std::uint8_t FUN_RECEIVE_FILE = 13;
inline constexpr std::uint8_t FUN_DELETE_FILE = 14;
inline constexpr std::uint8_t FUN_COMMAND_REQUEST = 17;
inline constexpr std::uint8_t FUN_SEND_ORDER = 22;
inline constexpr std::uint8_t FUN_SEND_TIME_QUEUE = 23;
inline constexpr std::uint8_t FUN_RECEIVE_TIME_QUEUE = 24;
inline constexpr std::uint8_t FUN_LOGON = 200;

enum class BodyKind { kType1, kTransaction, kType2, kAck };

BodyKind classify(const CTermMsg& msg);
bool is_type1(const CTermMsg& msg);
// Not Type 1, irc at most 2, ntrn not 0, leng 134 and frame length 134.
bool is_transaction(const CTermMsg& msg);

// Type 1 fields.
std::uint16_t type1_lcode(const CTermMsg& msg);
std::uint16_t type1_mslng(const CTermMsg& msg);
// Payload word 1, 2 or 3 (body offsets 8, 10, 12).
std::uint16_t type1_word(const CTermMsg& msg, int n);
// 256 for a Transaction body, else the lcode.
std::uint16_t function_number(const CTermMsg& msg);

// Transaction fields.
std::uint8_t transaction_irc(const CTermMsg& msg);
std::int16_t transaction_ntrn(const CTermMsg& msg);
std::uint16_t transaction_leng(const CTermMsg& msg);

// Type 2 fields.
std::uint16_t type2_rec_no(const CTermMsg& msg);
void set_type2_rec_no(CTermMsg& msg, std::uint16_t rec_no);
// An answer goes back with dest and source exchanged.
void swap_dest_source(CTermMsg& msg);

}  // namespace pos::frames
