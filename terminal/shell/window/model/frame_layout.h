// The main frame's three rows: the top view, the order line list and the key screen. The top
// and the key rows take their heights from what those views compute from the screen; the list
// takes the rest less 49 pixels; the key row, the last, takes whatever is left below the list.
#pragma once

#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

// The top view's form: its layout rectangle is 392 x 47 dialog units times the whole-number
// screen factors, so one size for every screen from 800 x 600 up to 1599 x 1199 and nothing
// below 800 x 600.
PixelRect top_view_layout(ScreenSize screen);
// The key screen's form: 397 x 82 dialog units scaled by the screen.
PixelRect key_view_layout(ScreenSize screen);

struct FrameRows {
    int top = 0;   // row 0
    int list = 0;  // row 1
    int keys = 0;  // row 2: the frame's height less rows 0 and 1
    friend bool operator==(const FrameRows&, const FrameRows&) = default;
};

class FrameLayout {
  public:
    static constexpr int kCreatedTop = 90;
    static constexpr int kCreatedList = 300;
    static constexpr int kListMargin = 49;

    // Rows for the frame's height and the two views' layout heights. A view without a layout
    // height (0) leaves the rows as they were created.
    static FrameRows rows(int frame_height, int top_layout_height, int key_layout_height);
    static FrameRows rows(ScreenSize screen, int frame_height);
};

}  // namespace pos::shell
