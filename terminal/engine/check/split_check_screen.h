// The split checks of the current check worked on the order screen itself: the operator walks the
// lines and gives each the split check a digit key names, or sees the lines grouped by check.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The line screen: runs until key 20.
void edit_split_checks_run(Engine& e);
// The lines listed by split check, 1 to 9, until any key.
void show_split_check_groups_run(Engine& e);
// The list row (75 characters) of the working line: replaces the row of the current line, or is
// appended while no line is current.
void add_split_line_row(Engine& e);

}  // namespace pos::engine
