// The order line list as the engine fills it and the operator touches it.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/byte_order.h"
#include "terminal/shell/window/testsupport/dialog_fakes.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::QtDispatcherTest;

std::string line_with(std::size_t n, std::size_t at, char c, const std::string& head) {
    std::string s(n, ' ');
    s.replace(0, head.size(), head);
    s[at] = c;
    return s;
}

class OrderListViewTest : public QtDispatcherTest {
  protected:
    CVListView& list() { return window.frame().list_view(); }
    // The colour painted at x on the middle of row i, on a fresh picture of the view.
    QColor row_colour(int i, int x = 720) {
        const QImage image = list().viewport()->grab().toImage();
        return image.pixelColor(x, i * OrderLineList::kLineHeight + OrderLineList::kLineHeight / 2);
    }
    void mark(std::uint16_t m) {
        std::vector<std::uint8_t> b(2);
        platform::put_u16(b.data(), m);
        run_bytes(REQ_LIST_SET_MARK, b);
    }
};

TEST_F(OrderListViewTest, RowsInThePartsColours) {
    run(REQ_LIST_ADD_LINE, 0, 0, line_with(40, 32, 'V', " 1 CHEESEBURGER       8.50"));
    run(REQ_LIST_ADD_LINE, 0, 0, line_with(40, 32, 'V', "   NO ONION"));
    run(REQ_LIST_ADD_LINE, 0, 0, line_with(71, 70, '^', " 2 COLA               3.00"));
    run(REQ_LIST_ADD_LINE, 0, 0, " 1 FRIES              2.75");
    run(REQ_LIST_ADD_LINE_QUIET, 0, 0, " 1 SHAKE              3.95");
    run(REQ_LIST_ADD_LINE_QUIET, 0, 0, std::string(" 1 \x9A") + "BERRY CR\x8A" + "ME");
    mark(4);
    EXPECT_EQ(row_colour(0), QColor(0xFF, 0xFF, 0x00));  // 0x00FFFF, yellow
    EXPECT_EQ(row_colour(1), QColor(0xEB, 0xEB, 0x00));  // 0x00EBEB
    EXPECT_EQ(row_colour(2), QColor(0x00, 0xFF, 0xFF));  // cyan
    EXPECT_EQ(row_colour(3), QColor(0xEB, 0xEB, 0xEB));
    EXPECT_EQ(row_colour(4), QColor(0x33, 0x33, 0x01));  // at the mark: 0x013333
    EXPECT_EQ(row_colour(5), QColor(0x33, 0x33, 0x01));
    // The OEM font's bytes are CP437.
    EXPECT_EQ(list().fitted_text(5, 740), QString::fromUtf8(" 1 ÜBERRY CRèME"));
    testing::save_screenshot(list(), "order_line_list");
}

TEST_F(OrderListViewTest, TextThatDoesNotFitEndsInDots) {
    run(REQ_LIST_ADD_LINE, 0, 0, std::string(75, 'W'));
    const QString whole = list().fitted_text(0, 740);
    EXPECT_EQ(whole, QString(75, QLatin1Char('W')));
    const QString cut = list().fitted_text(0, 300);
    ASSERT_TRUE(cut.endsWith(QStringLiteral("...")));
    const QFontMetrics fm(list().list_font());
    EXPECT_LE(fm.horizontalAdvance(cut), 296);
    EXPECT_GT(fm.horizontalAdvance(cut + QLatin1Char('W')), 296);
    // The list's font: 9 pixels a character, bold, fixed pitch.
    EXPECT_EQ(fm.horizontalAdvance(QLatin1Char('W')), 9);
}

TEST_F(OrderListViewTest, LinesReadSelectedReplacedAndTruncated) {
    for (const char* t : {"ONE", "TWO", "THREE"}) run(REQ_LIST_ADD_LINE, 0, 0, t);
    EXPECT_EQ(text_of(run(REQ_LIST_READ_LINE, 0, 0, "005")), "");
    EXPECT_EQ(text_of(run(REQ_LIST_READ_LINE, 0, 0, "001")), "TWO");  // store index as given
    // Request 33 selects line 2; request 21 replaces it; the selection is then gone.
    run(REQ_SELECT_LINE, 0, 0, "002");
    run(REQ_LIST_REPLACE_LINE, 0, 0, "2 TWO");
    EXPECT_EQ(list().ReadLine(1), "2 TWO");
    EXPECT_EQ(doc.selected_line(), -1);
    run(REQ_LIST_REPLACE_LINE, 0, 0, "NOWHERE");
    EXPECT_EQ(list().ReadLine(0), "ONE");
    // "000" is no line: nothing is highlighted or cut.
    run(REQ_LIST_HIGHLIGHT_LINE, 0, 0, "000");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list().list().selected(i));
    run(REQ_LIST_TRUNCATE, 0, 0, "000");
    EXPECT_EQ(list().list().line_count(), 3);
    run(REQ_LIST_HIGHLIGHT_LINE, 0, 0, "002");
    run(REQ_LIST_HIGHLIGHT_LINE, 0, 0, "003");
    EXPECT_TRUE(list().list().selected(1));
    run(REQ_LIST_DESELECT_LINE, 0, 0, "002");
    EXPECT_FALSE(list().list().selected(1));
    EXPECT_TRUE(list().list().selected(2));
    run(REQ_LIST_DESELECT_LINES, 0, 0, "000");
    EXPECT_FALSE(list().list().selected(2));
    run(REQ_LIST_TRUNCATE, 0, 0, "003");
    EXPECT_EQ(list().list().line_count(), 2);
    run(REQ_LIST_ADD_LINE, 0, 0, "FOUR");
    EXPECT_EQ(list().ReadLine(2), "FOUR");
    run(REQ_LIST_CLEAR);
    EXPECT_EQ(list().list().item_count(), 0);
    EXPECT_EQ(text_of(run(REQ_LIST_READ_LINE, 0, 0, "000")), "");
}

TEST_F(OrderListViewTest, TouchesSelectALineExceptRightOfSevenHundred) {
    for (const char* t : {"ONE", "TWO", "THREE"}) run(REQ_LIST_ADD_LINE, 0, 0, t);
    QWidget* vp = list().viewport();
    const int row1 = OrderLineList::kLineHeight + 10;
    testing::click(vp, QPoint(720, row1));
    EXPECT_EQ(doc.selected_line(), -1);
    EXPECT_FALSE(list().list().selected(1));
    testing::click(vp, QPoint(700, row1));
    EXPECT_EQ(doc.selected_line(), -1);
    testing::click(vp, QPoint(100, row1));
    EXPECT_EQ(doc.selected_line(), 1);
    EXPECT_TRUE(list().list().selected(1));
    // Request 32 hands the selection over once.
    EXPECT_EQ(run(REQ_GET_SELECTED_LINE).result, 1);
    EXPECT_EQ(run(REQ_GET_SELECTED_LINE).result, 0xFFFF);
}

TEST_F(OrderListViewTest, ArrowKeysGoToTheEngineAndTheWheelScrollsNothing) {
    for (int i = 0; i < 40; ++i) run(REQ_LIST_ADD_LINE_QUIET, 0, 0, "LINE " + std::to_string(i));
    list().verticalScrollBar()->setValue(0);
    testing::key(&list(), Qt::Key_Down);
    testing::key(&list(), Qt::Key_Up);
    EXPECT_EQ(queued(), (std::vector<std::uint8_t>{10, 24}));
    const int before = list().verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(50, 50), list().mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list().viewport(), &wheel);
    EXPECT_EQ(list().verticalScrollBar()->value(), before);
    // A line added with request 20 is brought into view.
    run(REQ_LIST_ADD_LINE, 0, 0, "LAST");
    EXPECT_GT(list().verticalScrollBar()->value(), before);
    // The program's scroll bars are 40 pixels wide.
    EXPECT_EQ(list().verticalScrollBar()->sizeHint().width(), 40);
}

// An item line as the engine lays it out: the short name from column 2, the quantity from 15,
// the price from 22, the item's code from 33, then the time, the operator and the long name.
std::string item_line(const std::string& name, const std::string& code) {
    std::string line(75, ' ');
    auto put = [&line](std::size_t at, const std::string& text) { line.replace(at, text.size(), text); };
    put(2, name);
    put(15, "   1.0");
    put(22, "    8.95");
    put(33, code);
    put(40, "12:30");
    put(46, "1001");
    put(52, name + " BURGER");
    return line;
}

// Beside the preset grid (800 x 600: 430 pixels less the scroll bar) the lines are as wide as the
// list and cut at their end: the name, the quantity, the price and the code still show, and a
// touch anywhere on a line selects it.
TEST_F(OrderListViewTest, BesideThePresetGridTheLinesKeepTheirFirstColumns) {
    for (int i = 0; i < 14; ++i)
        run(REQ_LIST_ADD_LINE, 0, 0, item_line("CLASSIC", std::to_string(11001 + i)));
    run(REQ_PRESET_PANEL_CREATE);
    ASSERT_EQ(list().width(), 430);
    const int width = list().line_width();
    EXPECT_EQ(width, list().viewport()->width());
    EXPECT_LT(width, OrderLineList::kColumnWidth);
    const QString shown = list().fitted_text(13, width);
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(item_line("CLASSIC", "11014").substr(0, 38))))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_LE(QFontMetrics(list().list_font()).horizontalAdvance(shown), width - 4);
    // The middle of the last line, in sight at the view's foot (the rows scroll whole).
    const int last_row =
        13 * OrderLineList::kLineHeight - list().verticalScrollBar()->value() + OrderLineList::kLineHeight / 2;
    ASSERT_LT(last_row, list().viewport()->height());
    EXPECT_EQ(list().hit_test(QPoint(width - 1, last_row)), 13);
    EXPECT_EQ(list().hit_test(QPoint(width, last_row)), -1);
    testing::click(list().viewport(), QPoint(width - 20, last_row));
    EXPECT_EQ(doc.selected_line(), 13);
    testing::save_screenshot(window.frame(), "order_line_list_beside_the_grid");
}

// A list made shorter (a keypad beside the grid) keeps the focused line in sight, or else the
// last one.
TEST_F(OrderListViewTest, AShortenedListKeepsTheFocusedLineInSight) {
    for (int i = 0; i < 14; ++i) run(REQ_LIST_ADD_LINE, 0, 0, item_line("CHEESE", std::to_string(11001 + i)));
    run(REQ_PRESET_PANEL_CREATE);
    auto in_sight = [&](int index) {
        const int top = index * OrderLineList::kLineHeight - list().verticalScrollBar()->value();
        return top >= 0 && top + OrderLineList::kLineHeight <= list().viewport()->height();
    };
    ASSERT_TRUE(in_sight(13));
    run(REQ_KEYPAD_CREATE);
    EXPECT_LT(list().height(), 309);
    EXPECT_TRUE(in_sight(13));
    run(REQ_KEYPAD_HIDE);
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->maximum());
    run(REQ_LIST_HIGHLIGHT_LINE, 0, 0, "004");
    ASSERT_TRUE(list().list().focused(3));
    ASSERT_FALSE(in_sight(3));
    run(REQ_KEYPAD_SHOW);
    EXPECT_TRUE(in_sight(3));
}

// A list longer than the view (a report, the back-office menu, the time clock's rows) keeps its
// newest line in sight and its top row whole, whatever the view's height: beside the keypad, and
// scrolled to its end.
TEST_F(OrderListViewTest, TheTopRowIsNeverShownCut) {
    QScrollBar* bar = list().verticalScrollBar();
    auto top_row_whole = [&] { return bar->value() % OrderLineList::kLineHeight == 0; };
    auto last_in_sight = [&] {
        const int bottom = list().list().item_count() * OrderLineList::kLineHeight - bar->value();
        return bottom <= list().viewport()->height();
    };
    for (int i = 0; i < 14; ++i) {
        run(REQ_LIST_ADD_LINE, 0, 0, item_line("CHEESE", std::to_string(11001 + i)));
        EXPECT_TRUE(top_row_whole()) << i << " at " << bar->value();
        EXPECT_TRUE(last_in_sight()) << i;
    }
    for (const auto request : {REQ_KEYPAD_CREATE, REQ_KEYPAD_HIDE, REQ_PRESET_PANEL_CREATE}) {
        run(request);
        EXPECT_TRUE(top_row_whole()) << request << " at " << bar->value();
        EXPECT_TRUE(last_in_sight()) << request;
    }
    bar->setValue(bar->maximum());
    EXPECT_TRUE(top_row_whole()) << bar->value();
    EXPECT_TRUE(last_in_sight());
}

TEST_F(OrderListViewTest, TheRightButtonOpensTheSettingsSheet) {
    testing::DialogDriver driver;
    testing::click(list().viewport(), QPoint(50, 10), Qt::RightButton);
    testing::click(list().viewport(), QPoint(50, 10), Qt::LeftButton);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"CPSheet"});
}

}  // namespace
}  // namespace pos::shell
