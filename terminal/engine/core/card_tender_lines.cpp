/*
 * Walks the check's lines once and gathers those carrying a card tender into the shared tender
 * state, rebuilt from nothing on each call. Beside it stand two tests that need no engine state:
 * one reads a room-charge line's own columns, the other validates a card number.
 */
#include "terminal/engine/core/card_tender_lines.h"

#include <string_view>

#include "common/services/card_mask.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_list.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr int kCardNumber = 45;
constexpr int kCardNumberLength = 16;
constexpr int kCheckMark = 44;  // 'C': a check tender, which is not a card line

bool card_line(const char* l) {
    const char type = l[cl::kLineType];
    if (type != '6' && type != '4') return false;
    if (l[cl::kChargePoint] == '.' || l[kCheckMark] == 'C') return false;
    return l[kCardNumber] != ' ';
}

}  // namespace

bool unposted_room_charge(const char* line) {
    constexpr int kFolioText = 16;
    if (line[cl::kLineType] != '5' || line[cl::kVoid] == 'V') return false;
    // A single character that is not blank makes the charge count as posted.
    for (int i = 0; i < kFolioText; ++i)
        if (line[cl::kText + i] != ' ') return false;
    return true;
}

void collect_card_tender_lines(Engine& e, std::int16_t mode) {
    CardTenderLines& c = e.state.tender.card_lines;
    c = CardTenderLines{};
    char line[cl::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kStatus] != '1' || line[cl::kVoid] == 'V') continue;
        const char split = line[cl::kSplit];
        // Taken before the card test, so a line without a card on split 3 still raises this to
        // '3'.
        if (split >= '1' && split <= '9' && split > c.highest_split) c.highest_split = split;
        // After 20 card lines the walk goes on for the highest split alone; further cards enter
        // neither the flags nor the total.
        if (!card_line(line) || c.count >= kMostCardLines) continue;
        c.lines[c.count++] = n;
        // Split '3' sets index 2; a card line with a blank split sets no flag but still adds to
        // the total.
        if (split >= '1' && split <= '9') c.split_has_cards[split - '1'] = 1;
        double amount = 0;
        parse_real_field(e, line + cl::kAmount, cl::kAmountLength, amount);
        c.total += amount;
        if (mode != 1) select_list_row(e, n);  // the list's rows are the check's lines by number
    }
}

std::int16_t card_check_digit(const char* number, std::int16_t length) {
    if (number == nullptr || length <= 0) return 1;
    std::string_view digits(number, static_cast<std::size_t>(length));
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    return shared::luhn_valid(digits) ? 0 : 1;
}

}  // namespace pos::engine
