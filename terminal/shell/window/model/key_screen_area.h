// Where on the key screen the engine's panels may go. The frame shows the top view, the order line
// list and the key screen in three rows; a panel over the list or the top view hides the order's
// lines, the prompt or the total, so the panels stay inside the key screen. Its own fourteen keys
// take a block at the left and a row at the bottom right; what they leave is the free area at the
// top right, where the preset grid, the numeric keypad and the edits panel go, and a strip under
// the keys, where the Active panel and the sale panel go. The on-screen keyboard takes the whole
// key screen.
#pragma once

#include <span>
#include <vector>

#include "terminal/shell/window/model/key_table.h"
#include "terminal/shell/window/model/screen_geometry.h"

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

}  // namespace pos::shell
