// The order line list's view of a check line: each 128-character check line becomes one list
// line (80 characters; 40 for a special item that carries an amount) in the list's columns.
#pragma once

#include <string>

namespace pos::engine {

struct Engine;

// The list line of a 128-character check line, blank-padded to its length (80 or 40).
std::string format_list_line(const char* line);
// Formats the line and appends it to the order line list (or replaces the pending row).
void show_check_line_in_list(Engine& e, const char* line);
// Puts show_check_line_in_list behind the item road's check line display.
void install_check_line_display(Engine& e);

}  // namespace pos::engine
