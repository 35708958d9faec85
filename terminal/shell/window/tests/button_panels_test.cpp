// The edits panel and the action panel as the engine creates and loads them (requests 61, 52, 63
// and 75, 76, 78) and as the operator touches them.
#include <gtest/gtest.h>

#include "terminal/shell/window/testsupport/panel_record_builder.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::click;
using testing::QtDispatcherTest;
using testing::save_screenshot;
using Bytes = std::vector<std::uint8_t>;

class ButtonPanelsTest : public QtDispatcherTest {
  protected:
    CEditsPanelDlg* edits() { return window.panels().edits(); }
    CActionPanelDlg* action() { return window.panels().action(); }
};

TEST_F(ButtonPanelsTest, EditsPanelPlaceholdersLoadAndTouches) {
    EXPECT_EQ(run(REQ_EDITS_PANEL_CREATE).result, 0);
    ASSERT_NE(edits(), nullptr);
    EXPECT_TRUE(edits()->isVisible());
    // Over the key screen's free area (x 300 to 800, y 399 to 502 at 800 x 600), not over the
    // order line list.
    EXPECT_EQ(edits()->geometry(), QRect(300, 399, 500, 103));
    EXPECT_EQ(window.frame().focusWidget(), edits());
    EXPECT_EQ(edits()->button(3, 2)->text(), QStringLiteral("Edits:3,2"));
    EXPECT_EQ(edits()->button(3, 2)->face_colour(), 0x00BC00u);
    EXPECT_EQ(edits()->button(3, 2)->text_colour(), 0x00FFFFu);
    save_screenshot(*edits(), "edits_panel_placeholders");

    auto record = testing::edits_record();
    record.code(7, 0x47)
        .caption(7, "VOID LINE")
        .colours(7, {0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF, 0x00});
    record.code(0, 0x40).caption(0, "QTY").colours(0, {0x01, 0x01, 0x01, 0x00}, {0x00, 0xFF, 0xFF, 0x00});
    run_bytes(REQ_LOAD_EDITS_BUTTONS, record.bytes());
    run(REQ_EDITS_PANEL_SHOW);
    EXPECT_EQ(edits()->button(2, 1)->text(), QStringLiteral("VOID LINE "));
    EXPECT_EQ(edits()->button(2, 1)->face_colour(), 0xFF0000u);
    // A blank unit still shows its key, blank, in its colours (black on black here).
    EXPECT_TRUE(edits()->button(1, 1)->isVisible());
    EXPECT_EQ(edits()->button(1, 1)->text(), QStringLiteral("          "));
    EXPECT_EQ(edits()->button(1, 1)->face_colour(), 0u);
    click(edits()->button(2, 1));
    click(edits()->button(0, 0));
    click(edits()->button(1, 1));
    EXPECT_EQ(queued(), (Bytes{0x47, 0x40, 4}));
    save_screenshot(*edits(), "edits_panel");
    run(REQ_EDITS_PANEL_HIDE);
    EXPECT_FALSE(edits()->isVisible());
    // A second create keeps the window and puts the placeholders back.
    run(REQ_EDITS_PANEL_CREATE);
    EXPECT_EQ(edits()->button(2, 1)->text(), QStringLiteral("Edits:2,1"));
}

// The Active panel stands in the strip under the key screen's keys (y 562 to 600 at 800 x 600),
// its form's 375 pixels wide, where it hides none of the order's lines.
TEST_F(ButtonPanelsTest, ActionPanelUnderTheKeysLeavesTheFocusOnTheGrid) {
    run(REQ_PRESET_PANEL_CREATE);
    EXPECT_EQ(run(REQ_ACTIVE_PANEL_CREATE).result, 0);
    ASSERT_NE(action(), nullptr);
    EXPECT_EQ(action()->geometry(), QRect(5, 562, 375, 38));
    EXPECT_GE(action()->geometry().top(), window.frame().key_view().geometry().top());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(action()->rect().contains(action()->button(0, i)->geometry()));
    EXPECT_EQ(window.frame().focusWidget(), window.panels().grid());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(action()->button(0, i)->text().toStdString(), "Active:" + std::to_string(i));
        EXPECT_EQ(action()->button(0, i)->face_colour(), placeholder_colours(i).face);
    }
    auto record = testing::action_record();
    const char* captions[] = {"PRINT", "SEND", "TENDER", "NO SALE"};
    for (int i = 0; i < 4; ++i) {
        record.code(i, static_cast<std::uint8_t>(0x70 + i)).caption(i, captions[i]);
        record.colours(i, {0xFF, 0xFF, 0xFF, 0x00}, {static_cast<std::uint8_t>(0x40 * i), 0x00, 0x80, 0x00});
    }
    run_bytes(REQ_ACTIVE_PANEL_LOAD, record.bytes());
    run(REQ_ACTIVE_PANEL_SHOW);
    EXPECT_EQ(action()->button(0, 3)->text(), QStringLiteral("NO SALE   "));
    EXPECT_EQ(action()->button(0, 3)->face_colour(), 0x8000C0u);
    click(action()->button(0, 3));
    click(action()->button(0, 0));
    EXPECT_EQ(queued(), (Bytes{0x73, 0x70}));
    save_screenshot(window.frame(), "action_panel_frame");
    run(REQ_ACTIVE_PANEL_HIDE);
    EXPECT_FALSE(action()->isVisible());
}

}  // namespace
}  // namespace pos::shell
