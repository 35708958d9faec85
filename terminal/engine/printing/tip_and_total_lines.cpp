/*
 * Prints the closing block of a receipt. Without vouchers it prints the purchase voucher and
 * charge slip; otherwise it prints tip and total lines with card details for each voucher whose
 * reply matches its check line. The trailer follows in both cases, and a bank voucher in voucher
 * modes 1 and 2.
 */
#include <cstring>

#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

void print_tip_and_total_lines(Engine& e) {
    ReceiptPrint& r = e.state.receipt;
    if (r.state.voucher_count == 0) {
        // The voucher's tip lines spare a delivery order's charge slip its own; the mark is this
        // closing block's only, so a later order is not spared.
        r.state.delivery_slip = 0;
        print_card_purchase_voucher(e);
        print_charge_slip(e);
        r.state.delivery_slip = 0;
    } else {
        char saved[128];
        // The loop overwrites the working line, so it is saved here and put back before the
        // trailer.
        std::memcpy(saved, e.state.check.working_line, sizeof saved);
        for (int i = 0; i < r.state.voucher_count; ++i) {
            char line[128];
            e.state.tables.read(Role::kCheckLines, r.state.voucher_lines[i], line);
            char reply[256];
            e.state.tables.read(Role::kCardReplies, i + 1, reply);
            // Voucher i pairs with reply row i + 1; if their first 30 bytes differ, nothing is
            // printed for it.
            if (std::memcmp(reply, line, 30) != 0) continue;
            std::memcpy(e.state.check.working_line, line, sizeof line);
            print_bytes(e, "                    Tip   _____________ ", 40);
            print_blank_line(e);
            print_bytes(e, "                    TOTAL _____________ ", 40);
            print_card_details(e);
        }
        std::memcpy(e.state.check.working_line, saved, sizeof saved);
    }
    print_receipt_trailer(e);
    if (r.settings.voucher_mode == 1 || r.settings.voucher_mode == 2) print_bank_voucher(e);
}

}  // namespace pos::engine
