// Frames that the servers build: Type 1 requests and replies, the two short answers, the
// terminal server's own requests to the file server and the hand-over of a spooled order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/frames/message_bodies.h"
#include "common/frames/term_msg.h"

namespace pos::frames {

// Type 1 request: four colons, lcode, mslng = 8 + payload size, payload. False when it does not
// fit in a frame.
bool make_type1_request(CTermMsg& out, std::uint16_t addr, std::uint16_t lcode,
                        std::span<const std::uint8_t> payload);
// The same with a given mslng (the servers' own requests put other values there).
bool make_type1_request(CTermMsg& out, std::uint16_t addr, std::uint16_t lcode, std::uint16_t mslng,
                        std::span<const std::uint8_t> payload);

// Type 1 reply: 3, status, data length d, data; frame length 5 + d. False when d is too long.
bool make_type1_reply(CTermMsg& out, std::uint16_t addr, std::uint16_t status,
                      std::span<const std::uint8_t> data);
bool make_type1_reply(CTermMsg& out, std::uint16_t addr, std::uint16_t status, std::string_view data);

// The empty answer: two blanks. Never a 0-byte body, which a receiver takes for a closed link.
CTermMsg make_empty_answer(std::uint16_t addr);
// The answer for a request that cannot reach the file server: two NUL bytes.
CTermMsg make_no_file_server_answer(std::uint16_t addr);
// A 0-length message goes out as the empty answer.
void blank_if_empty(CTermMsg& msg);

// The terminal server's own request telling the file server that a terminal's link dropped:
// address 1, length 14, lcode 12, mslng 6, words 98, 3 and the terminal's address.
CTermMsg make_link_drop_notice(std::uint16_t terminal_addr);
// The terminal server's own request that settles what a terminal's connection has at the file
// server: address 1, length 10, lcode 18, mslng 10, the terminal's address. The file server
// answers a server's function 18 with two zero bytes once it has served what came before it.
CTermMsg make_settle_request(std::uint8_t terminal_addr);
// Whether `msg` is such a request; `terminal_addr` gets the terminal it names.
bool is_settle_request(const CTermMsg& msg, std::uint8_t* terminal_addr);
// The terminal server's own request to build the item file: address 1, length 12, lcode 12,
// mslng 4, words 96 and 0, the rest of the body blanks.
CTermMsg make_item_file_build_request();

// The last Transaction frame of a spooled order becomes the function-16 request in place: four
// colons, lcode 16, mslng 20, word 1 the terminal's address; address, length (134) and the other
// body bytes stay as they were.
void to_transaction_set_request(CTermMsg& msg, std::uint16_t terminal_addr);

// A command answer: the request body sent back with byte 0 set to 3 and length 134; body bytes 5
// to 124 blanked when asked.
void to_command_answer(CTermMsg& msg, bool blank_5_to_124);

}  // namespace pos::frames
