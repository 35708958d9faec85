// Drawing shared by the colour buttons: the bevel's rings, the focus frame and the caption fitted
// to its key.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <string>
#include <vector>

#include "common/uimodel/caption_fit.h"
#include "common/uimodel/colour_button_rules.h"

namespace pos::shell {

// The rings drawn on `r` (right and bottom exclusive, as the rules count).
void paint_bevel(QPainter& p, const QRect& r, int depth, ButtonKind kind);
// A dotted frame on `r` inset by `inset` pixels.
void paint_focus_frame(QPainter& p, const QRect& r, int inset_x, int inset_y);

// The caption's lines fitted to `room` in `base` (its pixel size the largest tried), and the font
// at the size chosen.
struct FittedFont {
    QFont font;
    FittedCaption fit;
};
FittedFont fit_caption_font(const QFont& base, const std::vector<std::string>& lines, Size room);
// Lines one under another, each centred across `area`, the block centred down it.
void paint_caption_lines(QPainter& p, const QRect& area, const std::vector<std::string>& lines);

}  // namespace pos::shell
