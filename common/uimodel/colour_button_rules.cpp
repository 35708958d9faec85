/*
 * Computes colours and positions for drawing a button, without painting anything. Each function
 * depends only on its arguments, so they can be called in any order. Picture and caption placement
 * share the same layout settings and centring arithmetic, and both move by one pixel right and
 * down when the button is pressed.
 */
#include "common/uimodel/colour_button_rules.h"

#include <algorithm>
#include <cstdlib>

namespace pos::shell {

namespace {

constexpr int kSmallSide = 16;
constexpr int kFocusInset = 3;

// Repeats one level in all three colour bytes, so the level must lie within 0 to 255; 0x55 gives
// 0x555555.
constexpr ColourRef grey(int level) {
    const auto l = static_cast<ColourRef>(level);
    return l | (l << 8) | (l << 16);
}

// Negative when the inner extent is the larger, so an oversized picture or text starts outside the
// client area.
int centred(int extent, int inner) { return (extent - inner) / 2; }

}  // namespace

std::vector<BevelRing> bevel_rings(int depth, ButtonKind kind) {
    std::vector<BevelRing> rings;
    const int n = std::abs(depth);
    for (int i = 0; i < n; ++i) {
        ColourRef light = colour::kWhite;
        ColourRef dark = colour::kGrey;
        // A single ring keeps plain white and grey. Deeper bevels use integer divisions that
        // darken both colours inward: ring 0 gets levels 255 and 127, ring 1 gets 223 and 85.
        if (n > 1) {
            light = grey(192 + 63 / (i + 1));
            dark = grey(255 / (i + 2));
        }
        BevelRing r;
        r.inset = i;
        if (depth > 0) {
            r.top = r.left = light;
            r.bottom = r.right = dark;
        } else {
            r.top = r.left = dark;
            r.bottom = r.right = light;
            // Only the innermost ring of a sunken bevel at least two deep gets these colours, and
            // the button kind affects nothing but its right side.
            if (n > 1 && i == n - 1) {
                r.bottom = colour::kNearBlack;
                r.right = kind == ButtonKind::kColorButton ? colour::kNearBlack : colour::kWhite;
            }
        }
        rings.push_back(r);
    }
    return rings;
}

int focus_inset(int width, int height) {
    const int smaller = std::min(width, height);
    // 15 / 4 is already 3, so the inset does not jump at the 16-pixel limit. Sides under 4 pixels
    // give 0.
    return smaller < kSmallSide ? smaller / 4 : kFocusInset;
}

CaptionLines caption_lines(std::string_view caption) {
    const std::size_t tilde = caption.find('~');
    // A leading '~' stays in the text as an ordinary character. Otherwise the first '~' is removed
    // and splits the caption; later ones remain in the second line.
    if (tilde == std::string_view::npos || tilde == 0) return {std::string(caption), {}, false};
    return {std::string(caption.substr(0, tilde)), std::string(caption.substr(tilde + 1)), true};
}

Point image_place(const ButtonLayout& layout, Size client, Size image, bool has_caption, bool pressed) {
    Point p;
    if (layout.automatic) {
        p.x = has_caption ? layout.image_margin : centred(client.width, image.width);
        p.y = centred(client.height, image.height);
    } else {
        p.x = layout.image_position.x == kCentred ? centred(client.width, image.width) : layout.image_position.x;
        p.y = layout.image_position.y == kCentred ? centred(client.height, image.height) : layout.image_position.y;
    }
    if (pressed) {
        ++p.x;
        ++p.y;
    }
    return p;
}

Point caption_place(const ButtonLayout& layout, Size client, Size image, bool has_image, Size text, bool pressed) {
    Point p;
    bool y_centred = true;
    if (layout.automatic && has_image) {
        const int used = layout.image_margin + image.width + layout.caption_gap;
        // The maximum keeps wide text from sliding back over the picture. With 44 pixels used of
        // 100, text 30 wide starts at 44 + 13 = 57, while text wider than 56 starts at 44.
        p.x = used + std::max(0, client.width - used - text.width) / 2;
        p.y = centred(client.height, text.height);
    } else if (layout.automatic) {
        p.x = centred(client.width, text.width);
        p.y = centred(client.height, text.height);
    } else {
        p.x = layout.caption_position.x == kCentred ? centred(client.width, text.width) : layout.caption_position.x;
        y_centred = layout.caption_position.y == kCentred;
        p.y = y_centred ? centred(client.height, text.height) : layout.caption_position.y;
    }
    if (pressed) {
        ++p.x;
        ++p.y;
    }
    // Only a centred y is raised by one pixel; an explicit y is used as given.
    if (y_centred) --p.y;
    return p;
}

PixelRect span_rect(const PixelRect& initial, int columns, int rows) {
    return {initial.left, initial.top, initial.left + initial.width() * columns,
            initial.top + initial.height() * rows};
}

}  // namespace pos::shell
