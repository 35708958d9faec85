// The report list control of the list dialogs.
#include <gtest/gtest.h>

#include <QHeaderView>

#include "terminal/shell/window/report_list_ctrl.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

// Drives a CReportListCtrl with no dialog around it: column widths, sorting by header clicks, the
// tint of odd rows and the remembered selection. The fixture gives each test two columns and four
// rows, which the tests read back through column() and reorder through click_header(). The
// QtApplicationFirst base is built before the list member, because a widget needs the application
// object to exist first.
class ReportListTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    ReportListTest() {
        list.AddColumn("Name", 0);
        list.AddColumn("Check", 1);
        const char* rows[][2] = {{"baker", "12"}, {"Adams", "7"}, {"carter", "30"}, {"ADAMS", "8"}};
        for (int i = 0; i < 4; ++i) {
            // Cell 0 goes first: setting it adds the row, while another column's cell of a row
            // that is not there is refused.
            list.SetItem(i, 0, rows[i][0]);
            list.SetItem(i, 1, rows[i][1]);
        }
    }
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i) out.push_back(list.text(i, c));
        return out;
    }
    // Emits the header's signal directly, so no mouse event or shown window is needed.
    void click_header(int c) { emit list.header()->sectionClicked(c); }

    CReportListCtrl list;
};

TEST_F(ReportListTest, ColumnsAsWideAsTheirCaptions) {
    const QFontMetrics fm(list.font());
    EXPECT_EQ(list.columnWidth(0), fm.horizontalAdvance(QStringLiteral("Name")) + 15);
    EXPECT_EQ(list.columnWidth(1), fm.horizontalAdvance(QStringLiteral("Check")) + 15);
    EXPECT_EQ(list.AddColumn("First", 0), 0);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("First"));
    // The insertion at 0 moved "Name" to column 1, and its width moved with it.
    EXPECT_EQ(list.columnWidth(1), fm.horizontalAdvance(QStringLiteral("Name")) + 15);
    EXPECT_FALSE(list.SetItem(9, 1, "no row"));
    // Index 9 is past the end, so the column is appended after First, Name and Check as number 3.
    EXPECT_EQ(list.AddColumn("Amount", 9, -1, 0, CReportListCtrl::kFormatRight), 3);
    list.SetItem(4, 0, "dean");
    list.SetItem(4, 3, "12.50");
    EXPECT_EQ(list.topLevelItem(4)->textAlignment(3), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(ReportListTest, HeaderClicksSortDescendingThenAscendingAndCaseIsIgnored) {
    click_header(0);
    // "Adams" and "ADAMS" compare equal and keep their order in both directions, so ascending is
    // not simply this list reversed.
    EXPECT_EQ(column(0), (std::vector<std::string>{"carter", "baker", "Adams", "ADAMS"}));
    click_header(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Adams", "ADAMS", "baker", "carter"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"7", "8", "12", "30"}));
    // A newly chosen column starts descending, although column 0 was last sorted ascending.
    click_header(1);
    EXPECT_FALSE(list.sort_state().ascending());
    EXPECT_EQ(list.sort_state().column(), 1);
}

TEST_F(ReportListTest, OddRowsInTheOwnersColours) {
    // The colours carry red in the low byte: 0x00FFFF is red FF, green FF, blue 00.
    list.SetAltRowBkColor(0x00FFFF);
    list.SetAltRowTextColor(0xFF0000);
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(list.topLevelItem(1)->foreground(1).color(), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(list.topLevelItem(0)->background(0).style(), Qt::NoBrush);
    // After a sort the tint follows the rows' new places.
    click_header(0);
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(list.topLevelItem(0)->background(0).style(), Qt::NoBrush);
    list.resize(300, 200);
    testing::save_screenshot(list, "report_list");
}

// SelectItem clears only the remembered row; rows selected by hand stay until ClearSelection.
TEST_F(ReportListTest, TheRememberedSelection) {
    list.topLevelItem(3)->setSelected(true);
    list.SelectItem(0);
    list.SelectItem(2);
    EXPECT_FALSE(list.topLevelItem(0)->isSelected());
    EXPECT_EQ(list.GetSelectedItem(), 2);
    // The search starts after the row given: after 2 comes 3, after 3 nothing.
    EXPECT_EQ(list.GetSelectedItem(2), 3);
    EXPECT_EQ(list.GetSelectedItem(3), -1);
    EXPECT_EQ(list.ClearSelection(), 4);
    EXPECT_EQ(list.GetSelectedItem(), -1);
    list.SetOwnerValue(3);
    EXPECT_EQ(list.owner_value(), 3);
}

}  // namespace
}  // namespace pos::shell
