// The card lines of the check that still wait to be processed: what the tender screen counts before
// it takes cash, and what the card authorization and the receipt printing walk.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr int kMostCardLines = 20;
inline constexpr int kSplitChecks = 9;

struct CardTenderLines {
    std::int16_t count = 0;
    std::int16_t lines[kMostCardLines] = {};   // check line numbers, in check order
    std::uint8_t split_has_cards[kSplitChecks] = {};  // per split digit 1-9
    char highest_split = '1';                  // the highest split digit of a written line
    double total = 0;                          // the sum of their tendered amounts
};

// Counts the pending card lines into e.state.tender.card_lines; unless mode is 1 each one is
// selected in the order line list as it is found.
void collect_card_tender_lines(Engine& e, std::int16_t mode);

// A room-charge tender line (type '5', not void) that the hotel has not taken yet: its room or
// folio text (16 characters at 45) is written only once the charge is posted. It pays nothing.
bool unposted_room_charge(const char* line);

// The mod-10 check of the first `length` characters of a card number: 0 valid, 1 not (a
// non-digit, or no digits at all, is not valid).
std::int16_t card_check_digit(const char* number, std::int16_t length);

}  // namespace pos::engine
