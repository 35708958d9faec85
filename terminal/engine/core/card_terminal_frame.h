// The card terminal's framed messages and what an exchange keeps for later: a short text goes to
// the card terminal between STX and ETX, and the status and 40 characters a reply leaves are kept
// in memory table 10 (positions 30433 and 30447), so that a request can be repeated after the
// screen that made it has gone. Framing lives here so that every room that sends to the card
// terminal frames alike; the exchange itself is the cards room's.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr int kKeptCharacters = 40;
// The kept exchange status: 1 a request is kept to be sent again, 6 a reply was kept, 7 none.
// The frequent-shopper step also keeps 2-5 and 8 there.
inline constexpr std::int16_t kKeptRequest = 1;
inline constexpr std::int16_t kKeptReply = 6;
inline constexpr std::int16_t kNoReply = 7;

// The kept status and the 40 kept characters.
std::int16_t kept_card_terminal_status(Engine& e);
void keep_card_terminal_status(Engine& e, std::int16_t status);
void read_kept_card_terminal_data(Engine& e, char* data40);
void keep_card_terminal_data(Engine& e, const char* data40);

// The exchange's own status words 7, the card terminal's state word 3.
void reset_card_terminal_state(Engine& e);

// Frames the message of `length` characters in place (its first and last characters are
// placeholders): STX first, ETX last. When it is 11 or more long, the append option is 1 and a
// request is kept (status 1), the kept request goes with it: behind a 'T' message (length + 38),
// into positions 36-61 of a 'C' or 'G' message (length 61). The buffer must have that room.
void frame_card_terminal_message(Engine& e, char* message, std::int16_t& length);
// The kept request itself framed to be sent again: STX and ETX only, never appended to itself.
void frame_kept_request(Engine& e, char* message, std::int16_t& length);

}  // namespace pos::engine
