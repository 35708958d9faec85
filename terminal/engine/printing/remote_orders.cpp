/*
 * Fetches queued orders from the server at intervals and prints them while no check is open. A
 * call must first pass the tests for a recalled order, check lines and a configured printer, then
 * the counter that spaces the fetches. The fetched lines are read from the document lines table,
 * printed, and copied with their marks to the remote order table. At the end the shared report
 * line count goes back to 0.
 */
#include "terminal/engine/printing/remote_orders.h"

#include "terminal/engine/printing/check_slips.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/server/server_order_lines.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kRemoteOrdersReport = 55;
constexpr std::int16_t kEvery = 3000;
constexpr std::int16_t kEveryAlternate = 10000;
constexpr int kRemotePrinterWord = (154 - 150) / 2;  // terminal options 154
constexpr int kPrintedCharacters = 120;

}  // namespace

void print_queued_remote_orders(Engine& e, std::int16_t) {
    ReceiptPrint& r = e.state.receipt;
    RemoteOrderState& q = r.remote;
    const std::int16_t printer = e.state.facility.loaded.option_words[kRemotePrinterWord];
    if (r.state.recalled_order != 0 || e.state.check.line_count > 0 || printer <= 0) return;
    const std::int16_t every = r.settings.alternate_mark != 0 ? kEveryAlternate : kEvery;
    // Calls stopped by the test above do not move the counter. With a limit of 3000, call 1
    // fetches, calls 2 to 3000 only count, and call 3001 starts again at 1.
    if (q.idle_counter >= every || q.idle_counter < 0) q.idle_counter = 0;
    if (++q.idle_counter != 1) return;

    q.busy = 1;
    std::int16_t out = 0;
    r.read_server_sequence(e, 1, kRemoteOrdersReport, printer, out);
    const std::int16_t count = e.state.reports.line_count;
    char line[128];
    for (std::int16_t n = 1; n <= count; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        // A backslash and the byte after it are the queue's own marks, not text.
        for (int i = 0; i < kPrintedCharacters; ++i) {
            if (line[i] == '\\') {
                ++i;
                continue;
            }
            // One byte per call, as a continuation (101), so the print line is not restarted
            // between characters.
            print_bytes(e, line + i, 101);
        }
        e.state.tables.write(Role::kRemoteOrderCopy, n, line);
    }
    if (count > 0 && r.settings.alternate_mark != 0) cut_receipt_paper(e);
    q.copy_count = count;
    q.busy = 0;
    e.state.reports.line_count = 0;
}

}  // namespace pos::engine
