/*
 * Draws the parts of a colour button: bevel rings, focus frame and caption lines. The ring colours
 * and the choice of font size come from the rules in uimodel; the code here supplies Qt's font
 * measurements and does the drawing. fit_caption_font measures captions without their shortcut
 * marks, while paint_caption_lines draws with the font already set on the painter, so the caller
 * sets the fitted font first.
 */
#include "common/ui/button_painting.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPen>
#include <algorithm>

#include "common/ui/qt_text.h"

namespace pos::shell {

void paint_bevel(QPainter& p, const QRect& r, int depth, ButtonKind kind) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();  // exclusive
    const int bottom = r.top() + r.height();
    for (const BevelRing& ring : bevel_rings(depth, kind)) {
        const int l = left + ring.inset;
        const int t = top + ring.inset;
        const int rr = right - ring.inset;
        const int b = bottom - ring.inset;
        // A ring needs two pixels each way: at a width of 5, an inset of 2 leaves 1 and the
        // drawing stops.
        if (rr - l < 2 || b - t < 2) break;
        // Each line runs from its first point up to, not onto, its second.
        p.setPen(QPen(qcolour(ring.top), 1));
        // drawLine paints both end points, hence the -1. The order settles the corners: the left
        // line takes both of its own, the top line keeps the top right one and the right line
        // takes the bottom right one.
        p.drawLine(l, t, rr - 1, t);
        p.setPen(QPen(qcolour(ring.left), 1));
        p.drawLine(l, t, l, b - 1);
        p.setPen(QPen(qcolour(ring.bottom), 1));
        p.drawLine(l + 1, b - 1, rr - 1, b - 1);
        p.setPen(QPen(qcolour(ring.right), 1));
        p.drawLine(rr - 1, t + 1, rr - 1, b - 1);
    }
}

void paint_focus_frame(QPainter& p, const QRect& r, int inset_x, int inset_y) {
    // An outline drawn with a one-pixel pen is a pixel wider than its rectangle, hence the extra
    // 1: for a width of 20 and an inset of 3, `f` is 13 wide and the frame covers 14.
    const QRect f = r.adjusted(inset_x, inset_y, -inset_x - 1, -inset_y - 1);
    if (f.width() <= 0 || f.height() <= 0) return;
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
}

FittedFont fit_caption_font(const QFont& base, const std::vector<std::string>& lines, Size room) {
    auto at = [&base](int px) {
        QFont f = base;
        f.setPixelSize(std::max(1, px));
        return f;
    };
    CaptionMetrics m;
    m.width = [&](std::string_view text, int px) {
        return QFontMetrics(at(px)).horizontalAdvance(caption_without_marks(screen_text(text)));
    };
    m.line_height = [&](int px) { return QFontMetrics(at(px)).height(); };
    // pixelSize() is -1 for a font set in points; QFontInfo then gives the size in pixels.
    const int preferred = base.pixelSize() > 0 ? base.pixelSize() : QFontInfo(base).pixelSize();
    FittedFont f;
    f.fit = fit_caption(lines, room, preferred, kSmallestCaptionPixels, m);
    f.font = at(f.fit.pixel_size);
    return f;
}

void paint_caption_lines(QPainter& p, const QRect& area, const std::vector<std::string>& lines) {
    const QFontMetrics fm = p.fontMetrics();
    const int n = static_cast<int>(lines.size());
    // Three lines of 20 pixels in a height of 100 start 20 down. A block taller than the area
    // starts above it and is drawn unclipped.
    int y = area.top() + (area.height() - n * fm.height()) / 2;
    for (const std::string& line : lines) {
        p.drawText(QRect(area.left(), y, area.width(), fm.height()),
                   Qt::AlignCenter | Qt::TextDontClip | Qt::TextShowMnemonic,
                   caption_to_draw(screen_text(line)));
        y += fm.height();
    }
}

}  // namespace pos::shell
