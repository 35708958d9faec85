// The chit of one check line on the receipt printer: the line editor's chit of a line it voided
// or moved, and a split check's chit of a line moved to it (the check room's seam
// print_line_chit).
#pragma once

namespace pos::engine {

struct Engine;

// Prints the 128-character check line as a receipt line. A terminal that prints the order's
// receipt as it goes (receipt state 1) takes the line on that receipt; otherwise the chit is a
// slip of its own: the check header, the line, the cut, and the order's print state as it was.
void print_line_chit_run(Engine& e, const char* line);

}  // namespace pos::engine
