// Drawing shared by the colour buttons: the bevel's rings and the focus frame.
#pragma once

#include <QPainter>
#include <QRect>

#include "terminal/shell/window/model/colour_button_rules.h"

namespace pos::shell {

// The rings drawn on `r` (right and bottom exclusive, as the rules count).
void paint_bevel(QPainter& p, const QRect& r, int depth, ButtonKind kind);
// A dotted frame on `r` inset by `inset` pixels.
void paint_focus_frame(QPainter& p, const QRect& r, int inset_x, int inset_y);

}  // namespace pos::shell
