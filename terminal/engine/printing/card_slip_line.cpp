/*
 * Puts the masked card number or a caption into the receipt's tender line, and notes which check
 * lines are to get a signature slip. Both read the check line in the shared working copy. The
 * noted line numbers gather in the receipt state, where print_signature_slips uses them and then
 * sets the count back to 0.
 */
#include "terminal/engine/printing/card_slip_line.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/messages.h"

namespace pos::engine {

namespace {

constexpr int kField = 12;
constexpr int kFieldSize = 16;
constexpr int kCardNumber = 45;
constexpr int kShownDigits = 4;
constexpr int kMostNoted = 9;

}  // namespace

void mask_card_field(const char* card_number, char* field) {
    int end = kFieldSize;
    while (end > 0 && card_number[end - 1] == ' ') --end;
    // The first twelve positions are 'x' whatever the number's length, which therefore does not
    // show: "12" gives twelve 'x', two blanks and "12".
    std::memset(field, 'x', kFieldSize - kShownDigits);
    std::memset(field + kFieldSize - kShownDigits, ' ', kShownDigits);
    const int shown = end < kShownDigits ? end : kShownDigits;
    std::memcpy(field + kFieldSize - shown, card_number + end - shown, static_cast<std::size_t>(shown));
}

void format_card_slip_line(Engine& e, char* receipt_line) {
    const char* l = e.state.check.working_line;
    char* field = receipt_line + kField;
    // Paper never shows more than the last four digits, whatever the masking mode or the copy.
    mask_card_field(l + kCardNumber, field);
    const char kind = l[63];
    const std::int16_t caption = kind == 'M' ? 382 : kind == 'V' ? 384 : kind == 'D' ? 386 : kind == 'A' ? 388 : 0;
    // The caption is written over the field, so the masking has to be done before it.
    if (caption != 0) get_message_text(e, caption, kFieldSize, field);
    // For a check the first nine positions go blank, which leaves three 'x' and the last four
    // characters.
    if (kind == 'C') std::memset(field, ' ', 9);
    if (l[88] == 'D') std::memcpy(receipt_line + 27, "DECLINED", 8);
}

void note_card_line_for_slip(Engine& e, std::int16_t line_number) {
    const char* l = e.state.check.working_line;
    ReceiptState& st = e.state.receipt.state;
    if (l[79] != '6' || l[27] != 'r') return;
    if (l[44] != '6' && l[44] != '7' && l[44] != '8') return;
    // Further card lines are left out once nine are noted, and so get no signature slip.
    if (st.voucher_count >= kMostNoted) return;
    st.voucher_lines[st.voucher_count++] = line_number;
}

}  // namespace pos::engine
