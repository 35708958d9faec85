/*
 * Builds the two-line text for a customer display of kind 4 in the pole state's customer copy;
 * other display kinds leave that copy untouched. The code selects which part of the copy the
 * caller's text replaces. For code 1 the second line comes from the working check line, which must
 * therefore already hold the item being shown.
 */
#include "terminal/engine/printing/customer_display.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/printing/receipt_columns.h"
#include "terminal/engine/printing/receipt_lines.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr std::int16_t kCustomerDisplayKind = 4;
constexpr std::int16_t kVoidText = 295;  // "*VOID*  "
constexpr int kLineType = 79;            // working check line column 80
constexpr int kUnitPriced = 44;          // column 45
constexpr int kUnitPricePoint = 74;      // column 75
constexpr int kDescription = 8;
constexpr int kAmountAt = 12;  // the amount in columns 13-20 of a line
constexpr int kAmountWidth = 8;
constexpr int kQuantityText = 19;

// Line 2 of an item: "*VOID*" for a void line, else its quantity at its price (none for a
// quantity of 0 or 1). The receipt's own quantity text is left as it was.
void item_second_line(Engine& e, char* line2) {
    std::memset(line2, ' ', kPoleLine);
    const char* working = e.state.check.working_line;
    if (working[cl::kVoid] == 'V') {
        get_message_text(e, kVoidText, kPoleLine, line2);
        return;
    }
    ReceiptState& st = e.state.receipt.state;
    char kept_text[kQuantityText];
    // format_quantity_at_price leaves its result in the receipt state, so text and flag are saved
    // here and put back below; otherwise the receipt could pick up the display's quantity.
    std::memcpy(kept_text, st.quantity_text, sizeof kept_text);
    const std::int16_t kept_present = st.quantity_present;
    std::memset(st.quantity_text, ' ', sizeof st.quantity_text);
    // Cleared first so that a flag left from another line is not taken for this item's quantity.
    st.quantity_present = 0;
    format_quantity_at_price(e, working + receipt_columns::kSplit);
    // Right-justified: the 19 characters end at the line's last column.
    if (st.quantity_present > 0) std::memcpy(line2 + kPoleLine - kQuantityText, st.quantity_text, kQuantityText);
    std::memcpy(st.quantity_text, kept_text, sizeof kept_text);
    st.quantity_present = kept_present;
}

}  // namespace

void compose_customer_display_text_run(Engine& e, std::int16_t code, const char* text) {
    if (e.state.facility.customer_display_kind != kCustomerDisplayKind) return;
    const char* working = e.state.check.working_line;
    // Column 75 is where the amount's decimal point falls, so a 'U' line counts as unpriced until
    // one is there.
    const bool unpriced = working[kUnitPriced] == 'U' && working[kUnitPricePoint] != '.';
    // Code 3 passes even for these lines.
    if (code != 3 && (working[kLineType] == 'M' || unpriced)) return;
    char* copy = e.state.pole.customer_copy;
    switch (code) {
        case 1:
            std::memset(copy, ' ', kPoleText);
            // Columns 9-12 of the text are dropped and stay blank between description and amount.
            std::memcpy(copy, text, kDescription);
            std::memcpy(copy + kAmountAt, text + kAmountAt, kAmountWidth);
            item_second_line(e, copy + kPoleLine);
            break;
        case 4:
            std::memset(copy, ' ', kPoleText);
            std::memcpy(copy, text, kPoleLine);
            break;
        case 2:
        case 7:
            std::memcpy(copy, text, kPoleLine);
            break;
        case 3:
            std::memcpy(copy, text, kPoleText);
            break;
        case 5:
        case 6:
            std::memcpy(copy + kPoleLine, text, kPoleLine);
            break;
        default:
            break;
    }
}

}  // namespace pos::engine
