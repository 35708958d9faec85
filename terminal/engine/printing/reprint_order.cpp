/*
 * Prints an order again by replaying its stored lines through the receipt printing.
 * reprint_previous_order saves the order header, sets the document mode to 2 or 0 for the
 * duration, and puts both back afterwards. print_order replays the body lines, then the closing
 * block, and tells its caller whether it has already restored the header. Mode 2 borrows the
 * previous order's header and line count; the other mode works on the current check.
 */
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/printing/reprint_order.h"

namespace pos::engine {

namespace {

constexpr int kSaveSlot = 3;        // record 798
constexpr int kPreviousHeader = 4;  // record 799
constexpr std::int16_t kPrintAgain = 4;
constexpr std::int16_t kPrinted = 6;

// Step 4: true when the header was put back here (no restore follows).
bool print_order(Engine& e, std::int16_t mode, std::int16_t& result) {
    ReceiptState& st = e.state.receipt.state;
    e.state.loop.order_key_result = kPrinted;
    if (st.voucher_count == 0 && st.header_counter > 0) return false;
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, e.state.check.working_line);
        // Cleared before the quantity text is built, so the flag of one line does not carry over
        // to the next.
        st.quantity_present = 0;
        format_quantity_at_price(e, e.state.check.working_line + 26);
        print_receipt_line(e, 1);
    }
    print_receipt_line(e, 0);
    if (mode == 1) return false;
    e.state.check.line_count = 0;
    char* h = e.state.order.header;
    e.state.tables.read(Role::kSavedHeaders, kSaveSlot, h);
    // These marks are set after the saved header is read back. Hence the return of true: a second
    // restore by the caller would overwrite them.
    h[39] = '1';
    h[44] = '8';
    result = 1;
    return true;
}

}  // namespace

void reprint_previous_order(Engine& e, std::int16_t mode, std::int16_t& result) {
    ReceiptPrint& r = e.state.receipt;
    char* h = e.state.order.header;
    r.state.header_pending = 1;
    const std::int16_t document_mode = r.settings.document_mode;
    r.settings.document_mode = document_mode > 0 ? 2 : 0;
    if (document_mode > 0) r.state.reprinting_document = 1;
    result = 0;
    e.state.tables.write(Role::kSavedHeaders, kSaveSlot, h);
    bool put_back = false;
    if (mode == 2) {
        r.state.receipt_state = 1;
        if (e.state.check.line_count == 0 && r.state.previous_line_count > 0) {
            e.state.tables.read(Role::kSavedHeaders, kPreviousHeader, h);
            // The counter's low byte goes in as a raw value, not as a digit character.
            h[8] = static_cast<char>(r.state.header_counter & 0xFF);
            e.state.check.line_count = r.state.previous_line_count;
            put_back = print_order(e, mode, result);
        }
    } else if (e.state.check.line_count > 0 && r.settings.no_reprint != '1') {
        r.state.receipt_state = 1;
        // At 4, print_order runs and sets the key result to 6, so a later call that still finds 6
        // prints nothing and only reports 1. With document mode 0, other values report 1 as well.
        const std::int16_t transaction_mode = e.state.loop.order_key_result;
        if (transaction_mode == kPrintAgain)
            put_back = print_order(e, mode, result);
        else if (transaction_mode == kPrinted || document_mode == 0)
            result = 1;
    }
    if (!put_back) e.state.tables.read(Role::kSavedHeaders, kSaveSlot, h);
    r.settings.document_mode = document_mode;
    if (r.state.header_counter == 2) {
        e.state.check_totals.MemberModeCount = 0;
        std::memset(e.state.check_totals.member_account, ' ', sizeof e.state.check_totals.member_account);
    }
}

}  // namespace pos::engine
