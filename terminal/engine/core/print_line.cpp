/*
 * Prints receipt lines through the shell and keeps the printer's state between calls in
 * PrintState. After two refusals in a row print_line stops asking the printer and drops lines for
 * a while, and check_pending_print_run cuts that short with an empty line. The message box appears
 * only on the first refusal after a good line.
 */
#include "terminal/engine/core/print_line.h"

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr std::uint8_t kNoPrintTerminal = 69;
constexpr int kContinueLine = 100;
constexpr std::int16_t kFailed = 1;

std::int16_t print(Engine& e, const char* text, int length) {
    return static_cast<std::int16_t>(request_text(e, shell::REQ_PRINT, text, static_cast<std::size_t>(length), 0,
                                                  static_cast<std::uint16_t>(length)));
}

}  // namespace

void print_line(Engine& e, const char* text, std::int16_t count) {
    if (e.state.terminal.number == kNoPrintTerminal) return;
    if (e.state.terminal.print_switches[0] <= 0 || e.state.terminal.print_switches[1] <= 0) return;
    PrintState& p = e.state.print;
    if (p.last == 0) p.copy = 0;
    if (p.failures <= 1) {
        p.current = 0;
        // A count of 100 or more continues the current line, without a line break: 142 prints 42
        // characters.
        if (count < kContinueLine) p.current = print(e, "\r\n", 2);
        int length = count % kContinueLine;
        if (length < 0) length = 0;
        p.current = print(e, text, length);
    }
    if (p.current > 0 && p.last == 0) show_message_box(e, kPrinterNotReady);
    p.last = p.current;
    p.copy = p.current;
    // A dropped line leaves current at its old value, so a result of 1 goes on counting until the
    // limit resets failures and the printer is tried again.
    if (p.last == kFailed) ++p.failures;
    if (p.last <= 0) p.failures = 0;
    if (p.failures > kDroppedAfterFailures) p.failures = 0;
    if (p.last > 0) display_message(e, kPrinterNotReady);
}

std::uint16_t select_printer(Engine& e, std::int16_t printer) {
    std::uint8_t word[2];
    platform::put_i16(word, printer);
    // Recorded before the request, whatever its result.
    e.state.print.selected = printer;
    return request_text(e, shell::REQ_SET_PRINTER_INDEX, word, sizeof word);
}

void check_pending_print_run(Engine& e, std::int16_t& out) {
    PrintState& p = e.state.print;
    out = 0;
    if (p.copy <= 0) return;
    // The printer refused the last line: ask it again with an empty line, even where print_line
    // would still be dropping lines after two refusals, so that a printer put right is seen at once.
    p.failures = 0;
    // A count of exactly 100 gives length 0 and no line break, so nothing appears on the paper.
    print_line(e, "", kContinueLine);
    out = p.copy > 0 ? 1 : 0;
}

}  // namespace pos::engine
