// What a finger can touch on the console's window, for its touch map (POS_TOUCH_MAP): the
// enhanced buttons by caption, each tile as a "tile" with its lines' texts as they show, " | "
// between them, and the report lists as lists with their rows after them, so that a test reads
// the tiles back and touches by caption.
#pragma once

#include "platform/touchmap/touch_targets.h"

namespace pos::od {

touchmap::WidgetKinds console_widget_kinds();

}  // namespace pos::od
