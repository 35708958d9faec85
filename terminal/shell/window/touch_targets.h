// What a finger can touch on the terminal's screen right now: the buttons (keys, pads, dialog
// buttons), the enhanced-button fields and the order line list of the windows that take input,
// with their captions and screen rectangles, as the touch map library finds them
// (platform/touchmap) with the terminal's own widgets added. A test reads them from the touch
// map (touch_map_writer.h) and touches keys by caption rather than by guessed pixels.
#pragma once

#include <vector>

#include "platform/touchmap/touch_targets.h"

namespace pos::shell {

// Of the terminal's own widgets: a key's caption as it is ('~' splits it into two lines); an
// enhanced button that answers touches is a "button", one that only shows a text a "field"; the
// order line list is a "list" with its lines, " | " between them, and each of its lit rows a
// "lit" target with the row's text. Control ids are the forms' ids.
using touchmap::TouchTarget;
touchmap::WidgetKinds terminal_widget_kinds();

// The targets on the terminal's screen (touchmap::visible_touch_targets with the terminal's
// widgets).
std::vector<TouchTarget> visible_touch_targets();

using touchmap::format_touch_map;

}  // namespace pos::shell
