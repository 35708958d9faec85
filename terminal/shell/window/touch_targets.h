// What a finger can touch on the terminal's screen right now: the buttons (keys, pads, dialog
// buttons), the enhanced-button fields and the order line list of the windows that take input,
// with their captions and screen rectangles. A test reads them from the touch map
// (touch_map_writer.h) and touches keys by caption rather than by guessed pixels.
#pragma once

#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

namespace pos::shell {

struct TouchTarget {
    std::string window;   // the title of the top-level window it is on (UTF-8)
    // "button" (a key, a pad's or a dialog's button, an enhanced button that answers touches),
    // "field" (an enhanced button that only shows a text, or a line edit), "list" (the order
    // line list) or "lit" (a lit row of that list, its text as the caption).
    std::string kind;
    int id = 0;           // its control id; 0 when it has none
    QRect rect;           // on the screen, in the screen's pixels
    bool enabled = true;
    // As shown, UTF-8 ('~' splits a key's caption into two lines); of the list, its lines with
    // " | " between them.
    std::string caption;
    bool operator==(const TouchTarget&) const = default;
};

// The targets of the modal window when one is up (the others take no input then), else of every
// shown top-level window; a target whose centre is covered by another window or widget is left
// out, since a touch there would not reach it. In reading order: window, top to bottom, left to
// right.
std::vector<TouchTarget> visible_touch_targets();

// The map file's text: a first line "# touch targets GENERATION", then one line a target:
//   window TAB kind TAB id TAB x TAB y TAB width TAB height TAB enabled (1 or 0) TAB caption
// each ending in LF. Tabs and line breaks in a window title or caption become blanks.
std::string format_touch_map(std::uint64_t generation, const std::vector<TouchTarget>& targets);

}  // namespace pos::shell
