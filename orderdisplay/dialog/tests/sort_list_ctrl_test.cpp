// The console's list control on Qt's offscreen platform: rows painted in their markers'
// colours (read back from the drawn pixels), sorting by a clicked header, columns as wide as
// their captions, rows kept in descending order, and the selection operations.
#include "orderdisplay/dialog/sort_list_ctrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <string>
#include <vector>

#include "orderdisplay/dialog/tests/dialog_test_support.h"

namespace pos::od {
namespace {

using testing::ApplicationFirst;
using testing::grabbed;
using testing::has_pixel;

const QColor kBlackText(0, 0, 0);
const QColor kWhiteBack(255, 255, 255);
const QColor kRedColour(255, 0, 0);
const QColor kCyanColour(0, 255, 255);
const QColor kYellowColour(255, 255, 0);
// A list background of the list's own, to tell it from a row's colours.
const QColor kOwnBack(150, 255, 255);

// `first_column` is the raw cell text, marker included. `text` and `background` are the colours
// the drawn row must show, compared as exact RGB values, so a slightly different shade fails.
struct MarkerCase {
    const char* what;
    std::string first_column;
    QColor text;
    QColor background;
};

// Qt does not allow a widget before the QApplication exists, and a base class is constructed
// before the test body makes its first list.
class SortListCtrlTest : public ::testing::Test, protected ApplicationFirst {};

// A list is built afresh for each case, so no colour is carried over. ##0 and a missing '#' are
// separate cases: the first leaves the row on the list's own background, the second paints it
// white. In the last case nine characters and 31 spaces put the first '#' at index 40, one past
// the part that is searched, so the row is painted as if it had no marker.
TEST_F(SortListCtrlTest, RowsArePaintedInTheirMarkersColours) {
    const std::vector<MarkerCase> cases = {
        {"a modifier line: red on cyan", "SAUCE                     ##1", kRedColour, kCyanColour},
        {"a voided line (number, dash, record, marker): black on yellow", "000-00022##2", kBlackText,
         kYellowColour},
        {"a special item: yellow on red", "MEMO                      ##3", kYellowColour, kRedColour},
        {"an ordinary line keeps the list's own colours", "CLASSIC                   ##0", kBlackText,
         kOwnBack},
        {"a row without '#': black on white", "000-00021", kBlackText, kWhiteBack},
        {"a '#' beyond the 40th character is not read", "000-00021" + std::string(31, ' ') + "##2",
         kBlackText, kWhiteBack},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.what);
        CSortListCtrl list(CSortListCtrl::Style::kList);
        list.resize(300, 200);
        list.InsertColumnAuto("File description", 0);
        list.SetBkColor(kOwnBack);
        // Asserted rather than expected, because the rectangle below is taken from top-level item
        // 0, which has to exist.
        ASSERT_EQ(list.SetRowText(0, 0, c.first_column), 0);
        list.show();
        const QImage shown = grabbed(*list.viewport());
        // `visualItemRect` answers in viewport coordinates and the picture is of the viewport, so
        // the row's points serve as pixel positions without conversion.
        const QRect row = list.visualItemRect(list.topLevelItem(0));
        // The text stands at the left; the row's right end shows its background.
        EXPECT_EQ(shown.pixelColor(row.right() - 3, row.center().y()).rgb(), c.background.rgb());
        EXPECT_TRUE(has_pixel(shown, row, c.text));
        // Below the row, the list's own background.
        EXPECT_EQ(shown.pixelColor(row.right() - 3, row.bottom() + 10).rgb(), kOwnBack.rgb());
    }
}

TEST_F(SortListCtrlTest, AReportListColoursTheWholeRowWhenItsMarkerColumnIsHidden) {
    CSortListCtrl list(CSortListCtrl::Style::kReport);
    list.resize(400, 200);
    list.InsertColumnAuto("Sequence #", 0);
    list.InsertColumnAuto("File description", 1);
    // Width 0 hides the marker column but keeps its text, so the ##2 in it must still colour the
    // visible cells black on yellow.
    list.SetColumnWidth(0, 0);
    const int at = list.SetRowText(0, 0, "001-00022##2");
    list.SetRowText(at, 1, "CHEESE");
    list.show();
    const QImage shown = grabbed(*list.viewport());
    const QRect row = list.visualItemRect(list.topLevelItem(0));
    // Position plus width is the first x past column 1; three pixels back lies inside the cell, to
    // the right of the short text "CHEESE".
    const int column1_end = list.columnViewportPosition(1) + list.columnWidth(1);
    EXPECT_EQ(shown.pixelColor(column1_end - 3, row.center().y()).rgb(), kYellowColour.rgb());
    EXPECT_TRUE(has_pixel(shown, row, kBlackText));
    // Neither filling the row nor painting it may widen the hidden column again.
    EXPECT_EQ(list.GetColumnWidth(0), 0);
}

// The blanks before a marker are kept, so just the marker itself is cut. A run of markers at the
// end goes as a whole, an incomplete one included: both "##1##2" and "##1#" leave "000-00033".
TEST_F(SortListCtrlTest, TheMarkerEndingTheFirstColumnIsNotShown) {
    EXPECT_EQ(shown_text(QStringLiteral("CHEESE                    ##2")),
              QStringLiteral("CHEESE                    "));
    EXPECT_EQ(shown_text(QStringLiteral("000-00033##1##2")), QStringLiteral("000-00033"));
    EXPECT_EQ(shown_text(QStringLiteral("000-00033##1#")), QStringLiteral("000-00033"));
    // A '#' inside the text stays.
    EXPECT_EQ(shown_text(QStringLiteral("TABLE ##5 PLEASE")), QStringLiteral("TABLE ##5 PLEASE"));
}

// Reads the cells from the top row down, so comparing the result with a list checks the order of
// the rows as well as their texts.
std::vector<std::string> column(const CSortListCtrl& list, int c) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i) texts.push_back(list.GetItemText(i, c));
    return texts;
}

// Aims at the middle of the section, since a press near a section's edge takes hold of the resize
// handle instead of sorting. The section position is relative to the header's viewport, so the
// click is sent there and not to the header itself.
void click_header(CSortListCtrl& list, int section) {
    QHeaderView* h = list.header();
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    testing::click(h->viewport(), at);
}

TEST_F(SortListCtrlTest, AHeaderClickSortsDescendingThenEachClickTurnsTheOrder) {
    CSortListCtrl list(CSortListCtrl::Style::kReport);
    list.resize(400, 200);
    list.InsertColumnAuto("File description", 0);
    list.InsertColumnAuto("Time ", 1);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"b", "11:30"}, {"A", "09:15"}, {"c", "10:00"}};
    for (const auto& [name, time] : rows) {
        // A row index equal to the count appends, so the rows start unsorted as b, A, c; the
        // returned index then takes the time into the same row.
        const int at = list.SetRowText(list.GetItemCount(), 0, name);
        list.SetRowText(at, 1, time);
    }
    list.show();
    list.SelectRow(2);  // "c"

    click_header(list, 0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"c", "b", "A"}));
    EXPECT_FALSE(list.sort_state().ascending());
    // The cells go with their rows, and the current item follows its row.
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"10:00", "11:30", "09:15"}));
    EXPECT_EQ(list.current_item(), 0);
    // The highlighted row stays highlighted where it went.
    EXPECT_EQ(list.NextSelected(-1), 0);
    // No second highlighted row: the highlight moved with "c" from row 2 to row 0 and left nothing
    // behind.
    EXPECT_EQ(list.NextSelected(0), -1);

    click_header(list, 0);
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"A", "b", "c"}));
    // Ascending order sends "c" from row 0 back to row 2, and both the current item and the
    // highlight must go with it.
    EXPECT_EQ(list.current_item(), 2);
    EXPECT_EQ(list.NextSelected(-1), 2);

    // Another column starts descending again.
    click_header(list, 1);
    // The times are texts, and their leading zeros make text order agree with clock order. Before
    // this click column 1 read 09:15, 11:30, 10:00, so the rows really had to move.
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"11:30", "10:00", "09:15"}));
}

TEST_F(SortListCtrlTest, AColumnIsAsWideAsItsTextPlusFifteen) {
    CSortListCtrl list(CSortListCtrl::Style::kReport);
    const QFontMetrics metrics(list.font());
    const std::vector<std::string> captions = {"File description                  ", "Time ", "#Trans"};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(captions[i]);
        // Position 99 is past the end, so each caption is added as the last column and the
        // returned index counts 0, 1, 2.
        EXPECT_EQ(list.InsertColumnAuto(captions[i], 99), static_cast<int>(i));
        // The trailing blanks of a caption count towards its width, so padding a caption is a way
        // to widen its column.
        const int expected = metrics.horizontalAdvance(QString::fromStdString(captions[i])) + 15;
        EXPECT_EQ(list.GetColumnWidth(static_cast<int>(i)), expected);
        EXPECT_EQ(list.columnWidth(static_cast<int>(i)), expected);
    }
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("#Trans"));
    // A column put in front moves the others on.
    EXPECT_EQ(list.InsertColumnAuto("Seg", 0), 0);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Seg"));
    EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("#Trans"));
}

TEST_F(SortListCtrlTest, ASortedListKeepsItsRowsInDescendingOrderOfTheFirstColumn) {
    CSortListCtrl list(CSortListCtrl::Style::kReport);
    list.set_sorted_descending(true);
    list.InsertColumnAuto("File description", 0);
    list.InsertColumnAuto("Time ", 1);
    EXPECT_EQ(list.SetRowText(0, 0, "00021 000012"), 0);
    EXPECT_EQ(list.SetRowText(0, 0, "00025 000013"), 0);
    // Asked for the top, it goes where the order puts it.
    const int at = list.SetRowText(0, 0, "00023 000014");
    // 00023 falls between 00025 and 00021, hence row 1. Further cells must be written to the
    // returned row; using the requested row 0 would put the time on 00025.
    EXPECT_EQ(at, 1);
    list.SetRowText(at, 1, "11:45");
    // A header that comes again stands below the row it repeats.
    EXPECT_EQ(list.SetRowText(0, 0, "00023 000014"), 2);
    EXPECT_EQ(column(list, 0),
              (std::vector<std::string>{"00025 000013", "00023 000014", "00023 000014", "00021 000012"}));
    // The time is still on row 1, which shows that the repeated header was added as a new row
    // below and did not overwrite or displace the first.
    EXPECT_EQ(list.GetItemText(1, 1), "11:45");
    // There are four rows, so row 7 does not exist, and a text for a column other than the first
    // does not create it.
    EXPECT_EQ(list.SetRowText(7, 1, "12:00"), -1);
}

TEST_F(SortListCtrlTest, SelectedRowsAreFoundOneAfterAnother) {
    CSortListCtrl tile(CSortListCtrl::Style::kList);
    tile.InsertColumnAuto("File description", 0);
    // Inserting at row 0 pushes the earlier rows down, so C, B, A ends as A, B, C from the top.
    for (const char* text : {"C", "B", "A"}) tile.SetRowText(0, 0, text);
    // -1 as the argument starts the search at the top row, and -1 as the result means no further
    // selected row, so a loop can feed each result into the next call.
    EXPECT_EQ(tile.NextSelected(-1), -1);
    tile.SelectRow(0);
    tile.SelectRow(2);
    EXPECT_EQ(tile.current_item(), 2);
    EXPECT_EQ(tile.NextSelected(-1), 0);
    EXPECT_EQ(tile.NextSelected(0), 2);
    EXPECT_EQ(tile.NextSelected(2), -1);
    EXPECT_TRUE(tile.IsRow(2));
    EXPECT_FALSE(tile.IsRow(3));
    EXPECT_FALSE(tile.IsRow(-1));

    // A single-selection list holds one.
    CSortListCtrl recall(CSortListCtrl::Style::kReport);
    recall.setSelectionMode(QAbstractItemView::SingleSelection);
    recall.InsertColumnAuto("File description", 0);
    for (const char* text : {"C", "B", "A"}) recall.SetRowText(0, 0, text);
    recall.SelectRow(0);
    recall.SelectRow(1);
    // Selecting row 1 dropped row 0, otherwise the search from the top would have found 0 first.
    EXPECT_EQ(recall.NextSelected(-1), 1);
    EXPECT_EQ(recall.NextSelected(1), -1);
}

}  // namespace
}  // namespace pos::od
