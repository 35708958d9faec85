// The card status panel: the lines each transaction type shows, a line set or emptied, the card
// number shown by its last four digits only, the panel's place under the top view, and the
// engine's requests through the key view's dispatcher to the panel the program's dialogs make.
#include "terminal/dialogs/card_status_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

namespace status_test {

using Bytes = std::vector<std::uint8_t>;

// A request 422 message: operation, line, the text and its NUL.
Bytes message(int operation, int line, const std::string& text) {
    // Operation and line travel as one byte each, so both must fit 0 to 255. The NUL is added even
    // after an empty text: message(3, 3, "") is the three bytes 3, 3, 0.
    Bytes b{static_cast<std::uint8_t>(operation), static_cast<std::uint8_t>(line)};
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

}  // namespace status_test

// C++ builds base classes before members, so QtApplicationFirst is complete when the panel member
// is made; Qt needs its application object before the first widget. GoogleTest makes a new fixture
// for each test, so no line or shown state carries over between tests.
class CardStatusPanelTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    // Every line filled, so that what a request empties or keeps shows.
    void fill_all() {
        const char* texts[] = {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"};
        for (int line = 1; line <= 6; ++line) panel.SetStatusText(1, line, texts[line - 1]);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (int line = 1; line <= 6; ++line) t.push_back(panel.text(line));
        return t;
    }
    std::vector<bool> shown() const {
        std::vector<bool> s;
        for (int line = 1; line <= 6; ++line) s.push_back(panel.line_shown(line));
        return s;
    }

    CCardStatusDlg panel{nullptr};
};

TEST_F(CardStatusPanelTest, TheFormsLinesAndCaptions) {
    EXPECT_EQ(panel.form_id(), 390);
    EXPECT_EQ(panel.windowTitle().toStdString(), "STATUS--Credit card Process");
    const struct {
        int line;
        int value_id;
        int label_id;
        const char* label;
    } lines[] = {{1, 1344, 1345, "AMOUNT"},   {2, 1342, 1343, "Authorization #"},
                 {3, 1346, 1347, "Card #"},   {4, 1349, 1348, "Expiration Date"},
                 {5, 1353, 1350, "Zip Code"}, {6, 1351, 1352, "Tips or Service"}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        ASSERT_NE(find_control<QLineEdit>(&panel, l.value_id), nullptr);
        QLabel* label = find_control<QLabel>(&panel, l.label_id);
        // A missing label must end the test here, since the next line dereferences the pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), l.label);
    }
}

TEST_F(CardStatusPanelTest, EachTypeEmptiesAllButTheAmountAndShowsItsLines) {
    const struct {
        int type;
        std::vector<bool> shown;  // lines 1-6
    } cases[] = {
        {2, {true, false, true, true, true, false}},
        {3, {true, true, true, true, true, false}},
        {4, {true, true, true, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        panel.hide();
        fill_all();
        panel.ShowForType(c.type);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(shown(), c.shown);
        // Lines are emptied whether the type shows them or not. For type 2 the authorization and
        // the tips are hidden, yet their old texts are gone as well, so a later type that shows
        // them starts blank.
        EXPECT_EQ(texts(), (std::vector<std::string>{"12.34", "", "", "", "", ""}));
        // The labels of the amount, the card number and the expiry never hide.
        for (int line : {1, 3, 4}) EXPECT_FALSE(panel.label(line)->isHidden()) << line;
        EXPECT_EQ(panel.label(2)->isHidden(), !c.shown[1]);
        EXPECT_EQ(panel.label(5)->isHidden(), !c.shown[4]);
        EXPECT_EQ(panel.label(6)->isHidden(), !c.shown[5]);
    }
    testing::save_screenshot(panel, "card_status_type4");
}

TEST_F(CardStatusPanelTest, AnotherTypeEmptiesTheLinesAndKeepsThePreviousTypesLines) {
    panel.ShowForType(2);
    panel.hide();
    fill_all();
    panel.ShowForType(5);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, true, true, false}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"12.34", "", "", "", "", ""}));
}

TEST_F(CardStatusPanelTest, OperationOneSetsALineAndTheOthersEmptyOnlyTheFirstTwo) {
    const struct {
        const char* what;
        int operation;
        int line;
        const char* text;
        std::vector<std::string> after;
    } cases[] = {
        {"set the amount",
         1,
         1,
         "   99.95",
         {"   99.95", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"set the tips", 1, 6, "5.00", {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "5.00"}},
        {"set line 7", 1, 7, "LOST", {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"set line 0", 1, 0, "LOST", {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"empty the amount", 2, 1, "", {"", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"empty the authorization", 9, 2, "", {"12.34", "", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"operation 3 on line 3", 3, 3, "", {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"operation 10", 10, 1, "X", {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
        {"operation 0", 0, 1, "X", {"12.34", "123456", "xxxxxxxxxxxx1111", "1225", "90210", "2.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_all();
        panel.SetStatusText(c.operation, c.line, c.text);
        EXPECT_EQ(texts(), c.after);
    }
}

// Digits before the last four become x and blanks stay in place, so 15 digits give 11 x and then
// 8431. An already masked number passes unchanged, which makes setting the same text twice
// harmless. Four digits or fewer show as they are.
TEST_F(CardStatusPanelTest, TheCardNumberShowsOnlyItsLastFourDigits) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"4111111111111111", "xxxxxxxxxxxx1111"},
        {"371449635398431", "xxxxxxxxxxx8431"},
        {"4111 1111 1111 1234", "xxxx xxxx xxxx 1234"},
        {"xxxxxxxxxxxx1111", "xxxxxxxxxxxx1111"},
        {"6011000990139424999", "xxxxxxxxxxxxxxx4999"},
        {"1234", "1234"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        panel.SetStatusText(1, 3, c.given);
        EXPECT_EQ(panel.text(3), c.shown);
        // The edit field is read besides the panel's own text(), since the operator sees the
        // field.
        EXPECT_EQ(panel.value(3)->displayText().toStdString(), c.shown);
    }
    // The other lines show what they are given.
    panel.SetStatusText(1, 2, "411111");
    EXPECT_EQ(panel.text(2), "411111");
}

// The place starts at x 0, 50 below the top view, and keeps the created width. In these rows the
// bottom is the created bottom plus the top view's top plus 20, so the height is not kept: the
// third row has top 72 + 50 = 122 and bottom 200 + 22 + 20 = 242, leaving 120 of 200.
TEST(CardStatusPlacement, UnderTheTopViewFromTheLeftEdgeWithItsWidth) {
    const struct {
        PixelRect created;
        PixelRect top_view;
        PixelRect place;
    } cases[] = {
        {{0, 0, 380, 320}, {0, 0, 800, 60}, {0, 110, 380, 340}},
        {{25, 40, 405, 360}, {0, 30, 800, 90}, {0, 140, 380, 410}},
        {{0, 0, 300, 200}, {10, 22, 810, 72}, {0, 122, 300, 242}},
    };
    for (const auto& c : cases) {
        const PixelRect p = card_status::placement(c.created, c.top_view);
        EXPECT_EQ(p, c.place) << p.left << "," << p.top << "," << p.right << "," << p.bottom;
    }
}

// The engine's requests 419-422 through the key view's dispatcher to the panel that the
// program's dialogs make.
class CardStatusRequestsTest : public testing::QtDispatcherTest {
  protected:
    CardStatusRequestsTest() { window.set_terminal_dialogs(&dialogs); }
    // The destructor's body runs before the dialogs member is destroyed, so the window lets go of
    // the pointer while the object still lives. The window belongs to the base and outlasts the
    // dialogs; without this call it would keep a dangling pointer.
    ~CardStatusRequestsTest() override { window.set_terminal_dialogs(nullptr); }

    PelmoraDialogs dialogs{window};
};

TEST_F(CardStatusRequestsTest, TheEngineMakesPlacesFillsAndHidesThePanel) {
    using status_test::message;
    run(REQ_CARD_STATUS_CREATE);
    CCardStatusDlg* panel = dialogs.card_status();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    const QWidget& top = window.frame().top_view();
    // The top view's lower edge is mapped to screen coordinates because the panel is a window of
    // its own and frameGeometry() counts from the screen.
    const int top_bottom = top.mapToGlobal(QPoint(0, top.height())).y();
    EXPECT_EQ(panel->frameGeometry().topLeft(), QPoint(0, top_bottom + 50));
    // A repeated create must keep the same object, as the panel pointer taken above is used to the
    // end of the test.
    run(REQ_CARD_STATUS_CREATE);
    EXPECT_EQ(dialogs.card_status(), panel);  // one panel for the program

    run(REQ_CARD_STATUS_SHOW_TYPE, 3);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->line_shown(6));
    EXPECT_TRUE(panel->line_shown(2));

    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(1, 1, "   12.34   ")).result, 1);
    EXPECT_EQ(panel->text(1), "   12.34");
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(1, 3, "4111111111111111")).result, 1);
    EXPECT_EQ(panel->text(3), "xxxxxxxxxxxx1111");
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(1, 2, "123456")).result, 1);
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(1, 7, "LOST")).result, 1);
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(0, 1, "LOST")).result, 0);
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(10, 1, "LOST")).result, 0);
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(3, 3, "")).result, 1);
    EXPECT_EQ(panel->text(1), "   12.34");
    EXPECT_EQ(panel->text(2), "123456");
    EXPECT_EQ(panel->text(3), "xxxxxxxxxxxx1111");
    EXPECT_EQ(run_bytes(REQ_CARD_STATUS_TEXT, message(2, 2, "")).result, 1);
    EXPECT_EQ(panel->text(2), "");
    // No card data reaches a trace line.
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find("4111"), std::string::npos) << line;

    run(REQ_CARD_STATUS_HIDE);
    EXPECT_TRUE(panel->isHidden());
}

}  // namespace
}  // namespace pos::shell
