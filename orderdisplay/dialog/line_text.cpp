/*
 * Shapes a text into a fixed-length line, writes it to a list and widens that column as needed.
 */
#include "orderdisplay/dialog/line_text.h"

#include <algorithm>

namespace pos::od {

std::string fixed_line(std::string_view text, std::size_t length) {
    std::string line(text);
    // Padding comes before the cut: "AB" at length 9 becomes two letters and seven blanks, while a
    // length of 60 still gives 40 characters.
    if (line.size() < kLineBlanks) line.resize(kLineBlanks, ' ');
    if (length < line.size()) line.resize(length);
    return line;
}

void AddLineText(CSortListCtrl& list, LineWidthTable& widths, int margin, int column, std::size_t length,
                 std::string_view text) {
    const std::string line = fixed_line(text, length);
    list.SetRowText(0, column, line);
    const int width = list.TextWidth(line) + margin;
    if (column >= 0 && column < kLineColumns && widths[static_cast<std::size_t>(column)] < width) {
        widths[static_cast<std::size_t>(column)] = width;
        list.SetColumnWidth(column, width);
    }
    if (column == 0) list.SetColumnWidth(0, 0);
}

}  // namespace pos::od
