// The card terminal exchange: a short text framed between STX and ETX goes to the card terminal
// on its serial port slot, and its framed reply comes back a character at a time while the
// keyboard is polled. What a reply leaves for later (its status and 40 characters) is kept in
// memory table 10, so that a request can be repeated after the screen that made it has gone.
//
// The transport: request 11 writes the framed text to the card terminal's slot (the printer
// index set to the slot for that write, with the answering-device mark), request 10 reads what
// it answered. Without a card terminal (terminal option 236 not 1-5) an exchange ends at once
// with no reply.
#pragma once

#include <cstdint>

#include "terminal/engine/core/card_terminal_frame.h"

namespace pos::engine {

struct Engine;

// A reply holds at most this many characters; the reply buffer must hold them.
inline constexpr int kCardTerminalReply = 100;
// The exchange's waits: four windows of polls for modes 1-3, one for mode 4. A poll reads what
// the card terminal sent (request 10) and, when nothing came, the keyboard, then pauses.
inline constexpr int kPollsPerWindow = 10;
inline constexpr int kPollPauseMs = 100;
inline constexpr std::uint16_t kCardTerminalReadMs = 1000;

// One exchange in mode 1-4. Modes 1-3 send the framed message of `count` characters in `reply`;
// mode 4 sends its own state query "^V02^". On return `reply` holds the reply (count characters,
// 7 bits each, up to ETX or 100), result 0 when a framed reply came, 1 otherwise. Mode 2 keeps
// status 7 for an 'O' reply and status 6 with the 40 characters from the 4th for a reply whose
// 6th character is 'R'; mode 3 likewise with the 49th and the 47th.
// (The items room's hook exchange_card_terminal_message runs it.)
void exchange_card_terminal_message_run(Engine& e, std::int16_t mode, char* reply, std::int16_t& count,
                                        std::int16_t& result);

// The reply rules of modes 2 and 3: the status a reply keeps (7 for 'O' second, 6 for the 'R'
// mark, the 40 characters then in kept40, blank beyond the reply), 0 when it keeps nothing.
std::int16_t read_card_terminal_reply(std::int16_t mode, const char* reply, int count, char* kept40);

}  // namespace pos::engine
