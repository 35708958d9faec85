#include "fileserver/service/shared/card_mask.h"

namespace pos::shared {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Runs longer than a card number (track data: the number, '=' and a long discretionary part
// are often one unbroken run of digits after the separator) are masked the same way, since no
// run of that length is safe to show.
void mask_card_numbers(std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_digit(text[end])) ++end;
        if (end - i >= kMaskMinRun) {
            for (std::size_t k = i + kMaskKeepFirst; k < end - kMaskKeepLast; ++k) text[k] = '*';
        }
        i = end;
    }
}

std::string masked(std::string_view text) {
    std::string s(text);
    mask_card_numbers(s);
    return s;
}

}  // namespace pos::shared
