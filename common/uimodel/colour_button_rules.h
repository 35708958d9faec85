// How the colour buttons draw, as arithmetic: the bevel's rings and colours, the focus frame's
// inset, where the picture and the caption go, the two-line caption, and a button's span over
// grid cells. The widgets paint what these say.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/uimodel/colour_ref.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

enum class ButtonKind { kColorButton, kColorButton2 };

// One ring of a bevel, drawn on the button's rectangle shrunk by `inset` pixels on every side.
struct BevelRing {
    int inset = 0;
    ColourRef top = 0;
    ColourRef left = 0;
    ColourRef bottom = 0;
    ColourRef right = 0;
};

// The rings of a bevel of `depth` (positive raised, negative sunken, 0 none), outermost first.
std::vector<BevelRing> bevel_rings(int depth, ButtonKind kind);

// The focus frame's inset: a quarter of the smaller side when that is under 16 pixels, else 3.
int focus_inset(int width, int height);

// A stored third colour of 0 means the face colour.
inline ColourRef third_colour(ColourRef face, ColourRef third) { return third == 0 ? face : third; }

// A caption with '~' after its first character is drawn as two lines.
struct CaptionLines {
    std::string first;
    std::string second;
    bool two_lines = false;
};
CaptionLines caption_lines(std::string_view caption);

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

inline constexpr int kCentred = -1;

// What places a colour button's picture and caption.
struct ButtonLayout {
    bool automatic = true;
    Point image_position{kCentred, kCentred};    // without automatic layout
    Point caption_position{kCentred, kCentred};  // without automatic layout
    int image_margin = 4;
    int caption_gap = 8;
};

struct Size {
    int width = 0;
    int height = 0;
};

Point image_place(const ButtonLayout& layout, Size client, Size image, bool has_caption, bool pressed);
// Where one caption line of size `text` goes; `has_image` when the button shows a picture.
Point caption_place(const ButtonLayout& layout, Size client, Size image, bool has_image, Size text, bool pressed);
// The two lines of a '~' caption move up 5 and down 15 pixels from their places.
inline constexpr int kFirstLineUp = 5;
inline constexpr int kSecondLineDown = 15;

// A button spanning columns x rows grid cells from its initial rectangle.
PixelRect span_rect(const PixelRect& initial, int columns, int rows);

}  // namespace pos::shell
