// The console's line operation: a text over 40 blanks cut at its length, new rows at the top,
// the columns widened to the widest line met so far (shared by every list), and the marker
// column's width 0.
#include "orderdisplay/dialog/line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orderdisplay/dialog/tests/dialog_test_support.h"

namespace pos::od {
namespace {

using testing::ApplicationFirst;

struct LineCase {
    const char* what;
    std::string text;
    std::size_t length;
    std::string line;
};

TEST(FixedLine, TheTextOverFortyBlanksCutAtItsLength) {
    const std::vector<LineCase> cases = {
        {"padded to its length", "CHEESE", 13, "CHEESE       "},
        {"cut at its length", "000-00021##1##2", 13, "000-00021##1#"},
        {"never longer than the forty blanks", "CHEESE", 60, "CHEESE" + std::string(34, ' ')},
        {"an empty text", "", 5, "     "},
        {"a length of 0", "CHEESE", 0, ""},
    };
    for (const LineCase& c : cases) EXPECT_EQ(fixed_line(c.text, c.length), c.line) << c.what;
}

class AddLineTextTest : public ::testing::Test, protected ApplicationFirst {
  protected:
    AddLineTextTest() {
        for (const char* caption : {"Sequence #", "File description", "Time ", "Seg", "Sequence #"})
            list.InsertColumnAuto(caption, list.GetColumnCount());
    }
    int width_of(const std::string& line) const {
        return QFontMetrics(list.font()).horizontalAdvance(QString::fromStdString(line));
    }

    CSortListCtrl list{CSortListCtrl::Style::kReport};
};

TEST_F(AddLineTextTest, NewRowsGoInAtTheTopAndOtherColumnsFillTheTopRow) {
    LineWidthTable widths{};
    AddLineText(list, widths, 10, 0, 13, "001-00021");
    AddLineText(list, widths, 10, 1, 14, "CLASSIC");
    AddLineText(list, widths, 10, 0, 13, "000-00022##2");
    AddLineText(list, widths, 10, 1, 14, "CHEESE");
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), "000-00022##2 ");
    EXPECT_EQ(list.GetItemText(0, 1), "CHEESE        ");
    EXPECT_EQ(list.GetItemText(1, 0), "001-00021    ");
    EXPECT_EQ(list.GetItemText(1, 1), "CLASSIC       ");
}

TEST_F(AddLineTextTest, AColumnGrowsToTheWidestLineAndTheMarkerColumnStaysHidden) {
    // The table starts with the detail list's widths; a narrower line leaves the column alone.
    LineWidthTable widths{0, 400, 0, 0, 0};
    list.SetColumnWidth(1, 400);
    AddLineText(list, widths, 10, 1, 14, "CLASSIC");
    EXPECT_EQ(widths[1], 400);
    EXPECT_EQ(list.GetColumnWidth(1), 400);

    // A wider one: its width plus the list's margin, in the table and on the column.
    AddLineText(list, widths, 10, 2, 5, "11:30");
    const int time_width = width_of("11:30") + 10;
    EXPECT_EQ(widths[2], time_width);
    EXPECT_EQ(list.GetColumnWidth(2), time_width);

    // Column 0's line is measured and kept in the table, but the column shows nothing.
    AddLineText(list, widths, 15, 0, 13, "000-00022##2");
    EXPECT_EQ(widths[0], width_of("000-00022##2 ") + 15);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    EXPECT_EQ(list.columnWidth(0), 0);

    // The table is shared: a shorter line in another list of the same column changes nothing.
    CSortListCtrl tile(CSortListCtrl::Style::kList);
    tile.InsertColumnAuto("File description", 0);
    tile.InsertColumnAuto("Time ", 1);
    tile.InsertColumnAuto("Closed ", 2);
    const int before = tile.GetColumnWidth(2);
    AddLineText(tile, widths, 10, 0, 1, "C");
    AddLineText(tile, widths, 10, 2, 2, "11");
    EXPECT_EQ(widths[2], time_width);
    EXPECT_EQ(tile.GetColumnWidth(2), before);
}

}  // namespace
}  // namespace pos::od
