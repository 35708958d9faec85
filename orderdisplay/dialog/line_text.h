// The console's line operation: a text put into one of its lists as a fixed-length line, the
// column widened to the widest line met so far.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "orderdisplay/dialog/sort_list_ctrl.h"

namespace pos::od {

// A line starts as this many blanks with the text over their start.
inline constexpr std::size_t kLineBlanks = 40;
inline constexpr int kLineColumns = 5;

// The widest line width met so far per column index, shared by the lines of every list; it
// starts with the detail list's column widths.
using LineWidthTable = std::array<int, kLineColumns>;

// `text` over 40 blanks, cut at `length`.
std::string fixed_line(std::string_view text, std::size_t length);

// Column 0 inserts the line as a new row at the top of `list`; another column sets that column
// of the top row. The column is widened to the line's width plus `margin` when the table holds
// less for it; after column 0 that column's width is set to 0 (it carries the markers).
void AddLineText(CSortListCtrl& list, LineWidthTable& widths, int margin, int column, std::size_t length,
                 std::string_view text);

}  // namespace pos::od
