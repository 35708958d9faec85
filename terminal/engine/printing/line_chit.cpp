#include "terminal/engine/printing/line_chit.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kPrintReceipts = 1;
constexpr std::int16_t kBodyLine = 1;

// The receipt line prints the working line; the caller's working line comes back afterwards.
void print_as_receipt_line(Engine& e, const char* line) {
    char kept[CheckLine::kSize];
    std::memcpy(kept, e.state.check.working_line, sizeof kept);
    std::memcpy(e.state.check.working_line, line, CheckLine::kSize);
    e.state.receipt.state.quantity_present = 0;
    print_receipt_line(e, kBodyLine);
    std::memcpy(e.state.check.working_line, kept, sizeof kept);
}

}  // namespace

void print_line_chit_run(Engine& e, const char* line) {
    ReceiptState& st = e.state.receipt.state;
    if (st.receipt_state == kPrintReceipts) {
        print_as_receipt_line(e, line);
        return;
    }
    // The chit's header counts no receipt of the order: the order's own receipt later prints
    // its header, banners and sums as if no chit had been printed.
    const ReceiptState kept = st;
    st.receipt_state = kPrintReceipts;
    st.header_pending = 1;
    print_as_receipt_line(e, line);
    cut_receipt_paper(e);
    const std::int16_t reset_done = st.printer_reset_done;
    st = kept;
    st.printer_reset_done = reset_done;
}

}  // namespace pos::engine
