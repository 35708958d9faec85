// Where on the key screen the engine's panels may go. The frame shows the top view, the order line
// list and the key screen in three rows; a panel over the list or the top view hides the order's
// lines, the prompt or the total. The key screen's own fourteen keys take a block at the left and
// a row at the bottom right; what they leave is the free area at the top right, where the numeric
// keypad and the edits panel go, and a strip under the keys, where the Active panel and the sale
// panel go. The on-screen keyboard takes the whole key screen.
//
// The preset grid is too tall for the free area: it stands at the screen's right from the list's
// top down to the free area's bottom, and the list gives it room (order_list_room). While it is
// shown the other panels keep clear of it (beside_grid): the keyboard keeps the key screen left of
// it, the keypad and the edits panel stand left of it on the key screen's top edge, and the list
// ends above them.
#pragma once

#include <span>
#include <vector>

#include "terminal/shell/window/model/key_table.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

// A shown key's rectangle in the key screen: its place on the Fixedsys form, scaled by the
// screen against 800 x 600.
PixelRect key_rect(const KeyDef& key, ScreenScale scale);
// The rectangles of the fourteen shown keys.
std::vector<PixelRect> shown_key_rects(ScreenSize screen);

// The largest rectangle in a view of `width` x `height` that touches its top right corner and
// overlaps none of the keys (empty when there is none).
PixelRect free_top_right(int width, int height, std::span<const PixelRect> keys);

struct KeyScreenArea {
    PixelRect view;   // the key screen in the frame
    PixelRect free;   // the free area at its top right, clear of the keys by a small gap
    PixelRect below;  // the strip under its keys, as wide as the key screen
};

// Pixels kept between a panel and the keys beside it.
inline constexpr int kPanelGap = 2;
// The area for the key screen of this screen at `view` (its rectangle in the frame).
KeyScreenArea key_screen_area(ScreenSize screen, const PixelRect& view);

// The area the other panels get while the grid stands at `grid`: the key screen left of it, and
// for the free area's panels a room as high as the free area, left of the grid, just above the key
// screen (over the foot of the list's row). The strip under the keys stays.
KeyScreenArea beside_grid(const KeyScreenArea& area, const PixelRect& grid);

// The order line list's rectangle in its row (`row`), clear of the panels shown over the row: one
// that reaches the row's top (the grid) narrows the list to the room at its left, any other
// (a panel beside the grid) ends the list above it. Panels that miss the row change nothing.
PixelRect order_list_room(const PixelRect& row, std::span<const PixelRect> panels);

}  // namespace pos::shell
