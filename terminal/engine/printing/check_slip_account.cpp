#include "terminal/engine/printing/check_slip_account.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/card_slip_line.h"

namespace pos::engine {

namespace slip_account {

constexpr int kDescriptionMark = 35;  // 'g': a gift line
constexpr int kLineType = 79;         // '4', '6': a card tender
constexpr int kCardText = 45;         // columns 46-61
constexpr int kCardTextSize = 16;
constexpr int kGiftText = 44;         // columns 45-63
constexpr int kGiftTextSize = 19;
constexpr int kPresence = 9;          // columns 46-54 decide whether there is a text
constexpr int kField = 11;            // columns 12-30
constexpr int kFieldSize = 19;
constexpr int kShown = 4;
constexpr int kCardField = 12;        // columns 13-28
constexpr int kDescription = 36;  // columns 37-44
constexpr int kAmount = 69;       // columns 70-77
constexpr int kReferenceMark = 59;
constexpr int kReference = 55;    // columns 56-69
constexpr int kSlipDescription = 3;
constexpr int kSlipAmount = 31;
constexpr int kSlipSign = 39;
constexpr int kSlipReference = 17;

}  // namespace slip_account

namespace sa = slip_account;

bool card_tender(const char* l) {
    return l[sa::kLineType] == '4' || l[sa::kLineType] == '6' || l[sa::kDescriptionMark] == 'g';
}

void format_slip_account_text(Engine& e, const char* l, char* slip_line) {
    (void)e;
    bool present = false;
    for (int i = 0; i < sa::kPresence; ++i)
        if (l[sa::kCardText + i] != ' ') present = true;
    if (!present) return;
    const bool gift = l[sa::kDescriptionMark] == 'g';
    const char* text = l + (gift ? sa::kGiftText : sa::kCardText);
    int end = gift ? sa::kGiftTextSize : sa::kCardTextSize;
    while (end > 0 && text[end - 1] == ' ') --end;
    char* field = slip_line + sa::kField;
    if (!card_tender(l)) {
        // No card number: another tender's text (the food stamps' amount tendered, an
        // account's name) prints as it stands.
        const int n = end < sa::kFieldSize ? end : sa::kFieldSize;
        std::memset(field, ' ', sa::kFieldSize);
        std::memcpy(field + sa::kFieldSize - n, text + end - n, static_cast<std::size_t>(n));
        return;
    }
    // The masking mode and the copy no longer decide how much of the number prints: a customer's
    // copy leaves the shop as easily as the store's. A card's number takes the receipt's card
    // field (12 'x' and its last four, from column 13), a blank on either side of it.
    if (!gift) {
        std::memset(field, ' ', sa::kFieldSize);
        mask_card_field(text, slip_line + sa::kCardField);
        return;
    }
    std::memset(field, 'x', sa::kFieldSize - sa::kShown);
    std::memset(field + sa::kFieldSize - sa::kShown, ' ', sa::kShown);
    const int shown = end < sa::kShown ? end : sa::kShown;
    std::memcpy(field + sa::kFieldSize - shown, text + end - shown, static_cast<std::size_t>(shown));
}

void compose_slip_tender_line(Engine& e, const char* l, char* slip_line) {
    std::memset(slip_line, ' ', 40);
    std::memcpy(slip_line + sa::kSlipDescription, l + sa::kDescription, 8);
    bool negative = false;
    for (int i = 0; i < 8; ++i) {
        const char c = l[sa::kAmount + i];
        if (c == '-') negative = true;
        slip_line[sa::kSlipAmount + i] = c == '-' ? ' ' : c;
    }
    slip_line[sa::kSlipSign] = negative ? '+' : '-';
    if (l[sa::kReferenceMark] == '#') std::memcpy(slip_line + sa::kSlipReference, l + sa::kReference, 14);
    format_slip_account_text(e, l, slip_line);
}

}  // namespace pos::engine
