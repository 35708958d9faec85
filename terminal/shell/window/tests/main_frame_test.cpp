// The frame's three rows from the views' layouts, and the whole window as the engine fills it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "terminal/shell/window/modal_run.h"

#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

// Builds the frame at fixed screen sizes and checks how its height is split, what happens when it
// shrinks, and which dialog a command id runs. Those tests construct a frame directly with a
// callback that discards its byte. The last test sends requests through the dispatcher fixture to
// a whole window, then fills a larger frame by calling its views; it only saves pictures and
// asserts nothing itself.
class MainFrameTest : public ::testing::Test, protected testing::QtApplicationFirst {};

TEST_F(MainFrameTest, RowsAt800By600And1024By768) {
    struct Case {
        ScreenSize screen;
        FrameRows rows;
    } cases[] = {
        {{800, 600}, {90, 309, 201}},
        {{1024, 768}, {90, 436, 242}},
    };
    for (const auto& c : cases) {
        CMainFrame frame(c.screen, [](std::uint8_t) {});
        EXPECT_EQ(frame.rows(), c.rows) << c.screen.width;
        EXPECT_EQ(frame.top_view().geometry(), QRect(0, 0, c.screen.width, c.rows.top));
        EXPECT_EQ(frame.list_view().geometry(), QRect(0, c.rows.top, c.screen.width, c.rows.list));
        // The rows stack without a gap and fill the height: at 800 x 600 the keys start at 90 +
        // 309 = 399 and end at 399 + 201 = 600.
        EXPECT_EQ(frame.key_view().geometry(), QRect(0, c.rows.top + c.rows.list, c.screen.width, c.rows.keys));
    }
}

TEST_F(MainFrameTest, AFrameTooSmallGivesTheListNoHeight) {
    CMainFrame frame({800, 600}, [](std::uint8_t) {});
    // Shown before resizing because Qt delivers a resize event at once only to a visible widget; a
    // hidden one gets it when shown.
    frame.show();
    frame.resize(800, 280);
    // The top row keeps its 90 and the keys get the remaining 280 - 90 = 190, so the list is left
    // with 0 and is hidden.
    EXPECT_EQ(frame.rows(), (FrameRows{90, 0, 190}));
    EXPECT_FALSE(frame.list_view().isVisibleTo(&frame));
    frame.resize(800, 600);
    EXPECT_TRUE(frame.list_view().isVisibleTo(&frame));
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The About command of the frame (57664) runs the About box, form 100, with the program's version
// text; its OK ends it. Another command id runs nothing.
TEST_F(MainFrameTest, TheAboutCommandRunsTheAboutBox) {
    CMainFrame frame({800, 600}, [](std::uint8_t) {});
    frame.show();
    std::vector<std::string> seen;
    set_modal_driver([&](QDialog& d) {
        auto* form = dynamic_cast<FormDialog*>(&d);
        // A dialog of another type is recorded as "?", so the final comparison fails instead of a
        // null pointer being read.
        seen.push_back(form ? std::to_string(form->form_id()) : "?");
        for (QLabel* l : d.findChildren<QLabel*>())
            if (!l->text().isEmpty()) seen.push_back(l->text().toStdString());
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            seen.push_back(b->text().toStdString());
            // The caption is recorded before the click, which ends the box and lets OnCommand
            // return.
            if (b->text() == QStringLiteral("OK")) b->click();
        }
    });
    frame.OnCommand(32771);
    EXPECT_TRUE(seen.empty());
    frame.OnCommand(CMainFrame::kAboutCommand);
    // The driver holds a reference to the local list, so it must be removed before the test
    // returns.
    set_modal_driver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"100", "Pelmora Version 1.0", "OK"}));
}

// The window as the engine fills it, for the eye: screenshots at both screen sizes.
class FilledFrameTest : public testing::QtDispatcherTest {};

TEST_F(FilledFrameTest, Screenshot) {
    run(REQ_TOP_FIELD_TEXT_1, 0, 0, "Table 12   Guests 2");
    run(REQ_TOP_FIELD_TEXT_2, 0, 0, "ORDER 0412            TOTAL        24.70");
    run(REQ_TOP_FIELD_TEXT_3, 0, 0, "ENTER Item or Function");
    run(REQ_TOP_FIELD_TEXT_4, 0, 0, "Server  ANNA                 04/12  11:42");
    std::string marked(40, ' ');
    marked.replace(0, 26, " 1 CHEESEBURGER       8.50");
    // The replaced text is 26 characters for 26, so the line stays 40 long and index 32 is within
    // it.
    marked[32] = 'V';
    run(REQ_LIST_ADD_LINE, 0, 0, marked);
    run(REQ_LIST_ADD_LINE, 0, 0, "   NO ONION");
    std::string caret(71, ' ');
    caret.replace(0, 26, " 2 COLA               6.00");
    caret[70] = '^';
    run(REQ_LIST_ADD_LINE, 0, 0, caret);
    run(REQ_LIST_ADD_LINE, 0, 0, " 1 FRIES              2.75");
    run(REQ_LIST_ADD_LINE, 0, 0, " 1 SHAKE              3.95");
    std::vector<std::uint8_t> keys;
    const char* captions[12] = {"CASH", "CREDIT", "VOID", "Up Arrow", "Down Arrow", "SEND", "<<<----",
                                "---->>>", "TOTAL", "HIDE", "SHOW", "MENU"};
    for (int k = 0; k < 12; ++k) {
        // Ten characters and the terminating null; the null is not sent, so each key takes 1 + 10
        // = 11 bytes and the twelve take 132.
        char caption[11];
        std::snprintf(caption, sizeof caption, "%-10s", captions[k]);
        keys.push_back(static_cast<std::uint8_t>(0x70 + k));
        keys.insert(keys.end(), caption, caption + 10);
    }
    run_bytes(REQ_LOAD_PROGRAM_KEYS, keys);
    // Line numbers in these requests count from 1, so "002" is the NO ONION line.
    run(REQ_SELECT_LINE, 0, 0, "002");
    run(REQ_LIST_HIGHLIGHT_LINE, 0, 0, "002");
    testing::save_screenshot(window.frame(), "main_frame_800x600");

    CMainFrame large({1024, 768}, [](std::uint8_t) {});
    large.top_view().AppendText(1, "Table 12   Guests 2");
    large.list_view().AddLine(marked);
    large.list_view().AddLine(caret);
    large.key_view().SetProgramKeyCaptions({"CASH", "CREDIT", "VOID", "Up Arrow", "Down Arrow", "SEND", "<<<----",
                                            "---->>>", "TOTAL", "HIDE", "SHOW", "MENU"});
    large.show();
    testing::save_screenshot(large, "main_frame_1024x768");
}

}  // namespace
}  // namespace pos::shell
