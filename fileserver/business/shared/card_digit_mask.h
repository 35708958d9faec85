// Card numbers never leave the server whole on paper, on a terminal's screen or in a report
// file: the printed journal and the report lines both pass their text through here. Twelve
// digits in a row are taken for a card number (cards of 12 digits exist); room, check and
// account numbers are shorter and stay as they are.
#pragma once

#include <cstddef>
#include <string>

namespace pos::biz {

inline constexpr std::size_t kCardDigitRun = 12;
inline constexpr std::size_t kCardKeptDigits = 4;

// Leaves only the last four digits of a card number, '*' in place of the others at the same
// width: in the whole text for a card line, and in every run of 12 or more digits.
void mask_journal_card_digits(std::string& text, bool card_line);
// The run rule over n characters in place.
void mask_card_digit_runs(char* text, std::size_t n);

}  // namespace pos::biz
