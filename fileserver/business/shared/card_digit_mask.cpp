/*
 * Overwrites digits with '*' in place, either run by run or, for a card line, counted over the
 * whole text, so that blanks between digits do not split the number.
 */
#include "fileserver/business/shared/card_digit_mask.h"

#include <cctype>

namespace pos::biz {

namespace {
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

void mask_card_digit_runs(char* text, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j < n && is_digit(text[j])) ++j;
        if (j - i >= kCardDigitRun)
            for (std::size_t k = i; k + kCardKeptDigits < j; ++k) text[k] = '*';
        // A character that starts no run is stepped over singly; otherwise i would never move.
        i = j == i ? i + 1 : j;
    }
}

void mask_journal_card_digits(std::string& text, bool card_line) {
    if (!card_line) {
        mask_card_digit_runs(text.data(), text.size());
        return;
    }
    std::size_t digits = 0;
    for (char c : text) digits += is_digit(c);
    std::size_t seen = 0;
    // With 16 digits the 12th gives 12 + 4 <= 16 and is masked, while the 13th stays.
    for (char& c : text)
        if (is_digit(c) && ++seen + kCardKeptDigits <= digits) c = '*';
}

}  // namespace pos::biz
