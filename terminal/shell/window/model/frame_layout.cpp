/*
 * Turns a screen size into the heights of the main frame's three rows. The two layout functions
 * size the views from dialog units and the screen's scale; the screen overload of rows passes
 * their heights to the other overload, which does the arithmetic.
 */
#include "terminal/shell/window/model/frame_layout.h"

#include <algorithm>

namespace pos::shell {

namespace {

constexpr int kTopFormWidth = 392;
constexpr int kTopFormHeight = 47;
constexpr int kKeyFormWidth = 397;
constexpr int kKeyFormHeight = 82;
constexpr int kTopRowExtra = 2;
constexpr int kKeyRowExtra = 1;

}  // namespace

PixelRect top_view_layout(ScreenSize screen) {
    const ScreenScale s = screen_scale(screen);
    // Truncated before multiplying, so a factor of 1.9 counts as 1, and 0.9 as 0, which leaves no
    // height and so the created rows.
    const int fx = static_cast<int>(s.sx);
    const int fy = static_cast<int>(s.sy);
    return map_dialog_rect({0, 0, fx * kTopFormWidth, fy * kTopFormHeight});
}

PixelRect key_view_layout(ScreenSize screen) {
    const ScreenScale s = screen_scale(screen);
    return map_dialog_rect({0, 0, scale_trunc(kKeyFormWidth, s.sx), scale_trunc(kKeyFormHeight, s.sy)});
}

FrameRows FrameLayout::rows(int frame_height, int top_height, int key_height) {
    FrameRows r;
    if (top_height == 0 || key_height == 0) {
        r.top = kCreatedTop;
        r.list = kCreatedList;
    } else {
        // A frame of 600 with views of 100 and 150 gives rows of 102, 301 and 197.
        r.top = std::max(0, top_height + kTopRowExtra);
        r.list = std::max(0, frame_height - top_height - key_height - kListMargin);
    }
    // The last row takes what is left, and nothing when the rows above fill the frame.
    r.keys = std::max(0, frame_height - r.top - r.list);
    return r;
}

FrameRows FrameLayout::rows(ScreenSize screen, int frame_height) {
    return rows(frame_height, top_view_layout(screen).height(), key_view_layout(screen).height());
}

}  // namespace pos::shell
