/*
 * Collects the numbers of the check lines marked '4' or '6' that qualify for a slip, using the
 * sign of the number to tell two kinds apart.
 */
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

void note_slip_item_line(Engine& e, std::int16_t line_number) {
    ReceiptState& r = e.state.receipt.state;
    const char* l = e.state.check.working_line;
    if (e.state.check.line_count <= 0) return;
    if (l[26] != r.check_digit || l[8] != '1' || l[29] == 'V' || l[45] == ' ') return;
    const bool card = (l[79] == '6' && l[35] != 'C') || l[79] == '4';
    if (!card || r.slip_count >= kSlipListSize) return;
    const bool charge_point = l[66] == '.';
    if (charge_point && e.state.receipt.settings.document_mode == 0 && e.state.receipt.settings.card_setting != -9)
        return;
    // A count of 0 starts a new list, so the old entries are cleared here, before the first one is
    // stored.
    if (r.slip_count == 0) {
        std::memset(r.slip_lines, 0, sizeof r.slip_lines);
        r.slip_positive = 0;
    }
    r.slip_lines[r.slip_count++] = static_cast<std::int16_t>(charge_point ? -line_number : line_number);
    if (!charge_point) ++r.slip_positive;
}

}  // namespace pos::engine
