// Where the panels go on the screen and the ids of the preset grid's buttons.
#include "terminal/shell/window/model/panel_forms.h"

#include <gtest/gtest.h>

namespace pos::shell {
namespace {

TEST(PanelFormsTest, ThePresetGridSitsAtTheTopAgainstTheViewsRightEdge) {
    // 245 x 285 units of 6 x 13: 368 x 463 pixels at 800 x 600 (367.5 rounds up, 463.125 down).
    EXPECT_EQ(grid_form::panel_rect({800, 600}, 800), (PixelRect{432, 0, 800, 463}));
    // At 1024 x 768 the units are scaled first: 313 x 364 units, 470 x 592 pixels (469.5 and
    // 591.5 round up).
    EXPECT_EQ(grid_form::panel_rect({1024, 768}, 1024), (PixelRect{554, 0, 1024, 592}));
}

TEST(PanelFormsTest, GridButtonIds) {
    EXPECT_EQ(grid_form::control_id(0, 0), 1012);
    EXPECT_EQ(grid_form::control_id(2, 9), 1029);
    EXPECT_EQ(grid_form::control_id(4, 5), 1070);
    EXPECT_EQ(grid_form::control_id(5, 0), 0);
    EXPECT_EQ(grid_form::extra_id(0, 0), 1059);
    EXPECT_EQ(grid_form::extra_id(0, 8), 1060);
    EXPECT_EQ(grid_form::extra_id(3, 4), 1066);
    EXPECT_EQ(grid_form::extra_id(3, 3), 0);
    EXPECT_EQ(grid_form::extra_id(1, 0), 0);
}

// The grid's rows stand upright: row 1 is the second column of keys, column 9 the bottom key.
TEST(PanelFormsTest, GridRowsAreColumnsOfKeys) {
    const DluPlace a = grid_form::cell_place(0, 0);
    const DluPlace b = grid_form::cell_place(1, 0);
    const DluPlace c = grid_form::cell_place(0, 9);
    EXPECT_GT(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
    EXPECT_GT(c.y, a.y);
    EXPECT_EQ(c.x, a.x);
    EXPECT_LE(grid_form::cell_place(4, 9).x + grid_form::cell_place(4, 9).width, grid_form::kSize.width);
    EXPECT_LE(grid_form::cell_place(4, 9).y + grid_form::cell_place(4, 9).height, grid_form::kSize.height);
}

TEST(PanelFormsTest, PanelsPlacedFromTheirForms) {
    // 250 x 54 units are 375 x 88 pixels; 5 right and 303 down.
    EXPECT_EQ(sale_form::panel_rect(), (PixelRect{5, 303, 380, 391}));
    // 188 x 106 units are 282 x 172 pixels; 300 right of and 213 up from 303 down.
    EXPECT_EQ(edits_form::panel_rect(), (PixelRect{300, 90, 582, 262}));
    // 250 x 28 units are 375 x 46 pixels: left 5, right 380, top B + 17, bottom B + 46 + 14.
    EXPECT_EQ(action_form::panel_rect(88), (PixelRect{5, 105, 380, 148}));
    // 330 x 136 units are 495 x 221 pixels, 120 down from (152, 60).
    EXPECT_EQ(keyboard_form::panel_rect(), (PixelRect{152, 180, 647, 401}));
    EXPECT_EQ(logo_form::panel_rect({800, 600}), (PixelRect{1, 1, 800, 600}));
}

TEST(PanelFormsTest, TheNumericKeypadStandsHalfWayDownAtTheRight) {
    // 84 x 105 units: 126 x 171 pixels at 800 x 600; scroll bars 40 wide.
    EXPECT_EQ(keypad_form::size({800, 600}), (PixelRect{0, 0, 126, 171}));
    EXPECT_EQ(keypad_form::panel_rect({800, 600}, 800, 40), (PixelRect{594, 214, 735, 385}));
    // 1024 x 768: trunc(84 x 1.28) = 107 and trunc(105 x 1.28) = 134 units: 161 x 218 pixels.
    EXPECT_EQ(keypad_form::panel_rect({1024, 768}, 1024, 40), (PixelRect{783, 275, 959, 493}));
}

}  // namespace
}  // namespace pos::shell
