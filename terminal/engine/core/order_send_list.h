// The one pass over the check that decides what a send carries: every line to send, prepared as
// it goes to the server, with the counts the header states. The header's counts, the position
// flags, the sequence numbers and the messages all come from this list, so the header never
// announces a line that does not follow, nor a line follow that it did not count.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "terminal/engine/core/item_layouts.h"

namespace pos::engine {

struct Engine;

struct SendLine {
    std::int16_t line = 0;  // check line number
    std::array<char, CheckLine::kSize> text{};
    bool first_time = false;  // goes to the server for the first time
    bool message = false;
};

struct SendList {
    std::vector<SendLine> lines;
    std::int16_t first_time = 0;
    bool message_sent = false;
};

// A message line (line kind '4' in CheckLine::kStatus) goes to the server, is stored and comes
// back with the order's lines, and counts in no total: neither the check's nor the server's,
// which posts order lines only. Its status byte in table 1 is '3' until its first send.
inline constexpr char kMessageLineKind = '4';
inline constexpr char kMessageLineUnsent = '3';

// The transaction message of one line: position flag, sequence number, length, the line, a byte.
inline constexpr int kTransactionMessage = 134;
inline constexpr int kTransactionLine = 5;

// Builds the list for the send number `send_number` (two digits, the one this send carries).
SendList build_send_list(Engine& e, const char* send_number, bool resend_voids);
// The 134-byte transaction message of list entry i.
void fill_transaction_message(const SendList& list, std::size_t i, std::uint8_t* message);

}  // namespace pos::engine
