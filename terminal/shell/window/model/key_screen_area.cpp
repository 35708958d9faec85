/*
 * Works out which parts of the key screen its own keys leave free. The shown keys are placed and
 * scaled for the screen, free_top_right searches the room beside and above them, and
 * key_screen_area adds the gaps and moves the results from view to frame coordinates.
 */
#include "terminal/shell/window/model/key_screen_area.h"

#include <algorithm>

namespace pos::shell {

PixelRect key_rect(const KeyDef& key, ScreenScale s) {
    const PixelRect form = map_dialog_rect(key.place);
    // The edges are scaled, not the width and height, so keys that share an edge still share it
    // after truncation.
    return {scale_trunc(form.left, s.sx), scale_trunc(form.top, s.sy), scale_trunc(form.right, s.sx),
            scale_trunc(form.bottom, s.sy)};
}

std::vector<PixelRect> shown_key_rects(ScreenSize screen) {
    const ScreenScale s = screen_scale(screen);
    std::vector<PixelRect> rects;
    for (const KeyDef& k : key_screen_keys()) {
        if (k.shown) rects.push_back(key_rect(k, s));
    }
    return rects;
}

// Each key's top is a candidate bottom edge (and so is the view's bottom); the keys that reach
// above that edge bound the rectangle on the left. The largest such rectangle wins.
PixelRect free_top_right(int width, int height, std::span<const PixelRect> keys) {
    // The height must not be negative, as std::clamp needs ordered bounds.
    std::vector<int> bottoms{height};
    for (const PixelRect& k : keys) bottoms.push_back(std::clamp(k.top, 0, height));
    PixelRect best;
    long best_area = 0;
    for (int bottom : bottoms) {
        int left = 0;
        for (const PixelRect& k : keys) {
            // In a view of 100 x 50 with keys {0, 0, 40, 30} and {60, 30, 90, 50}, bottom 50 meets
            // both keys and leaves 10 x 50 = 500; bottom 30 meets only the first and leaves 60 x
            // 30 = 1800, which wins.
            if (k.top < bottom && k.bottom > 0) left = std::max(left, k.right);
        }
        left = std::min(left, width);
        const long area = static_cast<long>(width - left) * bottom;
        if (area > best_area) {
            best_area = area;
            best = {left, 0, width, bottom};
        }
    }
    return best;
}

KeyScreenArea key_screen_area(ScreenSize screen, const PixelRect& view) {
    const std::vector<PixelRect> keys = shown_key_rects(screen);
    const PixelRect free = free_top_right(view.width(), view.height(), keys);
    int keys_bottom = 0;
    for (const PixelRect& k : keys) keys_bottom = std::max(keys_bottom, k.bottom);
    KeyScreenArea a;
    a.view = view;
    if (free.width() > 0 && free.height() > 0) {
        // The gap is kept only on a side where a key bounds the area; at the view's own edge none
        // is needed.
        const int left = free.left > 0 ? free.left + kPanelGap : 0;
        const int bottom = free.bottom < view.height() ? free.bottom - kPanelGap : free.bottom;
        a.free = {view.left + left, view.top, view.left + free.right, view.top + std::max(0, bottom)};
    } else {
        // No room: an empty rectangle at the view's top right corner.
        a.free = {view.right, view.top, view.right, view.top};
    }
    // Limited to the view's height, so that keys reaching the bottom leave an empty strip and not
    // an inverted one.
    const int below_top = std::min(view.height(), keys_bottom + kPanelGap);
    a.below = {view.left, view.top + below_top, view.right, view.bottom};
    return a;
}

}  // namespace pos::shell
