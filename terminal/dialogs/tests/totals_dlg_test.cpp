// The count sheet panel: each message of the engine's count sheets as the panel takes it (its
// answer and what the fields then show), and where the panel stands against the key view.
#include "terminal/dialogs/totals_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

namespace totals_test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::initializer_list<std::uint8_t> lead, const std::string& text) {
    Bytes b(lead);
    b.insert(b.end(), text.begin(), text.end());
    b.resize(b.size() + 40, 0);  // the rest of the buffer
    return b;
}

// The header as the sheet sends it: 1, 14, then 13 lines of 20 characters in slots of 25.
Bytes header(const std::vector<std::string>& lines) {
    Bytes b(350, ' ');
    b[0] = 1;
    b[1] = 14;
    for (std::size_t i = 0; i < lines.size(); ++i)
        std::memcpy(b.data() + 2 + i * 25, lines[i].data(), lines[i].size());
    b.push_back(0);
    return b;
}

std::vector<std::string> cot_lines() {
    return {"ENTER Starting Cash ", "  100.00 $   (80211)", "   50.00 $   (80212)", "   20.00 $   (80213)",
            "   10.00 $   (80214)", "    5.00 $   (80215)", "    1.00 $   (80216)", "     .25 $   (80217)",
            "     .10 $   (80218)", "     .05 $   (80219)", "     .01 $   (80220)", "     .01 $   (80221)",
            "OtherCash Bank  222)"};
}

}  // namespace totals_test

class TotalsDlgTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    std::string text(int id) { return panel.edit(id)->text().toStdString(); }
    // Every field and mark of the panel, to see that a message changed nothing.
    std::string everything() {
        std::string all = text(CTotalsDlg::kTitleId) + "|" + text(CTotalsDlg::kTotalId);
        for (int row = 1; row <= 12; ++row) {
            all += "|" + text(CTotalsDlg::label_id(row)) + "," + text(CTotalsDlg::value_a_id(row)) + "," +
                   text(CTotalsDlg::value_b_id(row)) + "," +
                   (panel.mark(CTotalsDlg::mark_id(row))->isVisibleTo(&panel) ? "v" : "-");
        }
        return all;
    }
    void count_three_twenties() {
        ASSERT_EQ(panel.Message(REQ_ORDER_PANEL_HEADER, totals_test::header(totals_test::cot_lines())), 1);
        ASSERT_EQ(panel.Message(REQ_ORDER_PANEL_FLAGS, totals_test::bytes({1, 3}, "")), 1);
        ASSERT_EQ(panel.Message(REQ_ORDER_PANEL_ITEM, totals_test::bytes({1, 3}, "   60.00")), 1);
        ASSERT_EQ(
            panel.Message(REQ_ORDER_PANEL_VALUES, totals_test::bytes({1, 3}, "       3   60.00   60.00")), 1);
    }

    QWidget view;
    CTotalsDlg panel{&view};
};

TEST_F(TotalsDlgTest, TheHeaderShowsTheTitleAndLabelsWithoutTrailingBlanksAndEmptiesTheValues) {
    count_three_twenties();
    EXPECT_EQ(text(1199), "ENTER Starting Cash");
    EXPECT_EQ(text(1213), "  100.00 $   (80211)");
    EXPECT_EQ(text(1222), "   20.00 $   (80213)");
    EXPECT_EQ(text(1276), "OtherCash Bank  222)");
    EXPECT_EQ(text(1239), "       3");
    EXPECT_EQ(text(1250), "   60.00");
    EXPECT_EQ(text(1241), "   60.00");
    EXPECT_TRUE(panel.mark(1254)->isVisibleTo(&panel));

    // A label with blanks after it, one of blanks only, and a slot that ends at a NUL.
    std::vector<std::string> lines = totals_test::cot_lines();
    lines[0] = "CASH DROP";
    lines[1] = "                    ";
    lines[2] = std::string("TWO\0XX", 6);
    ASSERT_EQ(panel.Message(REQ_ORDER_PANEL_HEADER, totals_test::header(lines)), 1);
    EXPECT_EQ(text(1199), "CASH DROP");
    EXPECT_EQ(text(1213), "");
    EXPECT_EQ(text(1214), "TWO");
    for (int id : {1239, 1250, 1241, 1212, 1278}) EXPECT_EQ(text(id), "") << id;

    // Another second byte: nothing taken.
    const std::string before = everything();
    totals_test::Bytes wrong = totals_test::header(totals_test::cot_lines());
    wrong[1] = 13;
    EXPECT_EQ(panel.Message(REQ_ORDER_PANEL_HEADER, wrong), 0);
    EXPECT_EQ(everything(), before);
}

// Each message after the three twenties: its answer, and the fields that then differ.
TEST_F(TotalsDlgTest, EachMessageAnswersAndChangesOnlyItsFields) {
    struct Case {
        const char* name;
        RequestCode code;
        std::initializer_list<std::uint8_t> lead;
        std::string text;
        int answer;
        std::vector<std::pair<int, std::string>> changed;  // field id, its text after
    } cases[] = {
        {"values of row 12",
         REQ_ORDER_PANEL_VALUES,
         {1, 12},
         "     250    2.50   62.50",
         1,
         {{1277, "     250"}, {1278, "    2.50"}, {1241, "   62.50"}}},
        {"values of row 1",
         REQ_ORDER_PANEL_VALUES,
         {1, 1},
         "       1  100.00  160.00",
         1,
         {{1212, "       1"}, {1221, "  100.00"}, {1241, "  160.00"}}},
        {"values of row 13", REQ_ORDER_PANEL_VALUES, {1, 13}, "       1  100.00  160.00", 1, {}},
        {"values of row 14", REQ_ORDER_PANEL_VALUES, {1, 14}, "       1  100.00  160.00", 1, {}},
        {"values of row 15", REQ_ORDER_PANEL_VALUES, {1, 15}, "       1  100.00  160.00", 0, {}},
        {"values of row 0", REQ_ORDER_PANEL_VALUES, {1, 0}, "       1  100.00  160.00", 0, {}},
        {"values with marker 2", REQ_ORDER_PANEL_VALUES, {2, 3}, "       1  100.00  160.00", 0, {}},
        {"item 12 is the total", REQ_ORDER_PANEL_ITEM, {1, 12}, "   99.99", 1, {{1241, "   99.99"}}},
        {"item 11 is row 11's value B", REQ_ORDER_PANEL_ITEM, {1, 11}, "    0.44  ", 1, {{1275, "    0.44"}}},
        {"item cut at its 8th character",
         REQ_ORDER_PANEL_ITEM,
         {1, 1},
         "  123.45678",
         1,
         {{1221, "  123.45"}}},
        {"item 13 changes nothing", REQ_ORDER_PANEL_ITEM, {1, 13}, "   11.11", 1, {}},
        {"item 14 changes nothing", REQ_ORDER_PANEL_ITEM, {1, 14}, "   11.11", 1, {}},
        {"item 15", REQ_ORDER_PANEL_ITEM, {1, 15}, "   11.11", 0, {}},
        {"item with marker 0", REQ_ORDER_PANEL_ITEM, {0, 2}, "   11.11", 0, {}},
        {"mark with first byte 3", REQ_ORDER_PANEL_FLAGS, {3, 3}, "", 0, {}},
        {"mark of row 13", REQ_ORDER_PANEL_FLAGS, {2, 13}, "", 1, {}},
        {"mark of row 15", REQ_ORDER_PANEL_FLAGS, {1, 15}, "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        count_three_twenties();
        // What the panel should show: the fields of the case set by hand, then put back.
        std::vector<std::pair<int, std::string>> before;
        for (const auto& [id, shown] : c.changed) before.emplace_back(id, text(id));
        for (const auto& [id, shown] : c.changed) panel.edit(id)->setText(QString::fromStdString(shown));
        const std::string expected = everything();
        for (const auto& [id, was] : before) panel.edit(id)->setText(QString::fromStdString(was));

        EXPECT_EQ(panel.Message(c.code, totals_test::bytes(c.lead, c.text)), c.answer);
        EXPECT_EQ(everything(), expected);
    }
}

TEST_F(TotalsDlgTest, TheMarksShowAndHideRowByRow) {
    count_three_twenties();
    ASSERT_EQ(panel.Message(REQ_ORDER_PANEL_FLAGS, totals_test::bytes({1, 12}, "")), 1);
    ASSERT_EQ(panel.Message(REQ_ORDER_PANEL_FLAGS, totals_test::bytes({2, 3}, "")), 1);
    std::string shown;
    for (int row = 1; row <= 12; ++row)
        shown += panel.mark(CTotalsDlg::mark_id(row))->isVisibleTo(&panel) ? 'v' : '-';
    EXPECT_EQ(shown, "-----------v");
    EXPECT_FALSE(panel.mark(1264)->isVisibleTo(&panel));
    // A touch on a mark changes nothing.
    testing::click(panel.mark(1263));
    EXPECT_TRUE(panel.mark(1263)->isChecked());
}

// Right edge 372 pixels left of the key view's right edge, bottom edge 170 pixels below its top.
TEST_F(TotalsDlgTest, ThePanelStandsAgainstTheKeyViewAndTakesNoKeyboard) {
    view.setGeometry(0, 398, 800, 202);
    view.show();
    const QSize size = panel.size();
    EXPECT_EQ(panel.CreatePanel(), 1);
    count_three_twenties();
    EXPECT_EQ(panel.size(), size);
    EXPECT_EQ(panel.x() + panel.width(), 800 - 372);
    EXPECT_EQ(panel.y() + panel.height(), 398 + 170);
    EXPECT_GE(panel.x(), 0);
    EXPECT_GE(panel.y(), 0);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    for (QWidget* w : panel.findChildren<QWidget*>()) EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    testing::save_screenshot(panel, "count_sheet_panel");
}

}  // namespace
}  // namespace pos::shell
