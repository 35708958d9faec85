// Keeps card data out of trace lines. The trace log writer (TraceLog) passes every line through
// here, so no caller can forget it; routines that dump raw bytes also mask them before escaping
// them, so that a number split by an escaped byte is caught whole. What is taken for card data:
//   - a run of 13 to 19 digits that passes the check digit (Luhn), as every card number does:
//     only its first 6 and last 4 digits stay, the rest become '*'. A run that fails the check,
//     or is longer than a card number, is some other field (an order queue record begins with
//     16 digits of record number, time, kind and date) and stays as it is;
//   - digit groups of 3 to 6 digits joined by single blanks or dashes ("4111 1111 1111 1111",
//     "3782-822463-10005") that hold 13 to 19 digits together and pass the check digit (Luhn):
//     their digits are masked the same way, the separators stay;
//   - track 2: the number before the '=' separator (a number of 12 or more digits, or any number
//     right after the ';' start sentinel) is masked as a card number, and every digit after the
//     '=' (expiry, service code, discretionary data) becomes '*';
//   - track 1 and names: the number before a '^' is masked as a card number; what lies between
//     two '^' on a line (the cardholder's name) becomes '*', and so does what follows the second
//     '^' up to the '?' end sentinel (expiry and discretionary data, at most a track's length of
//     track 1 characters). A '^' without its partner masks up to a name's length after it.
// Everything else stays: digit runs shorter than 13 (order numbers, amounts, times, dates,
// counts), runs and groups that are no card number by length or check digit. The text keeps its
// length, so fixed-width records stay aligned, and masking a masked text changes nothing.
#pragma once

#include <string>
#include <string_view>

namespace pos::shared {

inline constexpr std::size_t kMaskMinRun = 13;
inline constexpr std::size_t kMaskMaxRun = 19;
inline constexpr std::size_t kMaskKeepFirst = 6;
inline constexpr std::size_t kMaskKeepLast = 4;

// Masks in place; works on any bytes (a body copy as well as a formatted line).
void mask_card_numbers(std::string& text);

std::string masked(std::string_view text);

// The check digit test of card numbers over a text of digits: true when it passes.
bool luhn_valid(std::string_view digits);

}  // namespace pos::shared
