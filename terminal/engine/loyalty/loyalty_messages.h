// The messages of the loyalty host's text link (port 9435): every message is 128 characters,
// blank filled, CR LF in its last two. Kinds 1, 7, 8, 9 and 10 are a 40-character header from a
// template (the order number after the two-digit type, the customer number) followed by entries
// of the check's lines; kinds 2-6 are a single record of the order or of one line.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kLoyaltyMessage = 128;

// Columns (from 0) of a message.
namespace loyalty_message {
inline constexpr int kType = 0;       // 2 digits (1 for the single records, then the record letter)
inline constexpr int kOrder = 2;      // 6 characters
inline constexpr int kTime = 9;       // "HH:MM:00" (kept from the template in the headers)
inline constexpr int kCustomer = 21;  // 8 characters
inline constexpr int kEntries = 31;
inline constexpr int kEntriesEnd = 126;         // entries end before it
inline constexpr int kAccountEntriesEnd = 118;  // kind 1's
inline constexpr int kCrLf = 126;
// The item record (kind 3).
inline constexpr int kLineItem = 21;
inline constexpr int kLineDescription = 27;
inline constexpr int kLineVoid = 36;
inline constexpr int kLineLongText = 39;
inline constexpr int kLineRecordLength = 66;
// The order's total and balance records (kinds 4 and 6).
inline constexpr int kTotal = 18;  // "$$$$$.$$"
inline constexpr int kCloseMark = 39;
}  // namespace loyalty_message

// The host message of the kind (1-10) for the current check; false for another kind.
bool build_loyalty_message(Engine& e, std::int16_t kind, char* message);

// Sends the message of the kind to the loyalty host; result = the reply's length (0: nothing
// was sent or nothing came back). Nothing goes out while the loyalty program is off or for a kind
// outside 1-10. The pending discount list is empty afterwards.
void send_loyalty_message_run(Engine& e, std::int16_t kind, std::int16_t& result);

// Takes up to 400 characters of the host's reply from the bridge's text buffer; the rest of the
// reply area is blank. Returns the length taken.
std::int16_t take_loyalty_reply(Engine& e, char* reply);

// 1 when the terminal's loyalty program is on.
bool loyalty_program_on(const Engine& e);

}  // namespace pos::engine
