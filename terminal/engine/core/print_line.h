// The receipt printer's line service and the printer choice.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::int16_t kPrinterNotReady = 635;
inline constexpr int kDroppedAfterFailures = 10;

// Prints one line: a count below 100 starts a new line ("\r\n") and prints the first count
// characters; 100-199 continues the line with count - 100 characters. After two lines in a row
// that the printer reports failed (status 1) the next nine lines are dropped, then sending is
// tried again. Nothing on terminal 69 or while a printing switch is off.
void print_line(Engine& e, const char* text, std::int16_t count);
// Whether lines of this check still wait for the receipt printer: out 1 when the printer refused
// the last line and, asked again, still reports not ready; 0 when it printed or prints again.
void check_pending_print_run(Engine& e, std::int16_t& out);
// Later lines go to printer n (1-8; the window side takes any other number as 2).
std::uint16_t select_printer(Engine& e, std::int16_t printer);

}  // namespace pos::engine
