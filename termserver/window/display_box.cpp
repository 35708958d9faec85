/*
 * Draws a framed box of text lines placed on a grid of character cells. The constructor works out
 * the font, the frame and each line's rectangle once; SetLine then only stores a text and returns
 * the area to repaint, and Draw paints what meets the clip. Lines count from 1 in the interface
 * and from 0 in the arrays.
 */
#include "termserver/window/display_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "platform/codepage.h"

namespace pos::tswindow {

namespace {

// Built from corner and size because right and bottom are exclusive: left 10 and right 30 give a
// width of 20, pixels 10 to 29.
QRect to_qrect(const ts::ViewRect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// Red is in the high byte of the three: 0xFF8000 gives 255, 128, 0.
QColor rgb(std::uint32_t v) {
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

}  // namespace

QString view_text(std::string_view bytes) {
    return QString::fromStdString(platform::to_utf8(platform::CodePage::kWindows1252, bytes));
}

QFont cell_font(int cell_height, int cell_width) {
    // The cell is the text's whole line height; the glyphs are squeezed to the cell's width, as a
    // font asked for by cell height and average width is.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    font.setPixelSize(cell_height);
    const int height = QFontMetrics(font).height();
    // Scales the font so that its line height fits the cell: with a cell of 20 and a measured
    // height of 25, the size becomes 20 * 20 / 25 = 16.
    if (height > 0) font.setPixelSize(std::max(1, cell_height * cell_height / height));
    // Measured anew, as the pixel size has just changed. An average of 10 in a cell 8 wide gives a
    // stretch of 80 percent; the clamp keeps to the range Qt accepts.
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0) font.setStretch(std::clamp(100 * cell_width / average, 1, 4000));
    return font;
}

CDisplayBox::CDisplayBox(int column, int row, int lines, int columns, int cell_height, int cell_width,
                         int pen_width, std::uint32_t text_rgb, std::uint32_t background_rgb)
    : font_(cell_font(cell_height, cell_width)),
      lines_(std::clamp(lines, 1, kMaxLines)),
      columns_(columns),
      pen_width_(pen_width),
      text_(rgb(text_rgb)),
      background_(rgb(background_rgb)) {
    // Uses the clamped lines_, not the argument, so the frame matches the lines that can be
    // stored.
    const ts::DisplayBoxSpec shape{column, row, lines_, columns, text_rgb, background_rgb};
    frame_ = to_qrect(ts::box_frame_rect(shape, cell_width, cell_height));
    for (int i = 1; i <= lines_; ++i)
        line_rects_[static_cast<std::size_t>(i - 1)] =
            to_qrect(ts::box_line_rect(shape, i, cell_width, cell_height));
}

CDisplayBox::CDisplayBox(const ts::DisplayBoxSpec& shape, int cell_height, int cell_width, int pen_width)
    : CDisplayBox(shape.column, shape.row, shape.lines, shape.columns, cell_height, cell_width, pen_width,
                  shape.text_rgb, shape.background_rgb) {}

QRect CDisplayBox::line_rect(int line) const {
    if (line < 1 || line > lines_) return {};
    return line_rects_[static_cast<std::size_t>(line - 1)];
}

const std::string& CDisplayBox::line_text(int line) const {
    // Static, so that a reference can be returned for a line out of range.
    static const std::string kNone;
    if (line < 1 || line > lines_) return kNone;
    return texts_[static_cast<std::size_t>(line - 1)];
}

// A line out of range changes nothing and returns an empty rectangle. The text is kept whole; Draw
// shortens it.
QRect CDisplayBox::SetLine(int line, std::string_view text) {
    if (line < 1 || line > lines_) return {};
    texts_[static_cast<std::size_t>(line - 1)] = text;
    return line_rect(line);
}

void CDisplayBox::Draw(QPainter& painter, const QRect& clip) const {
    // The clip only decides what to skip; it is not set on the painter.
    if (!frame_.intersects(clip)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, pen_width_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(background_);
    // The frame's last row and column of pixels belong to the next cell, as with a rectangle
    // drawn from corner to corner.
    painter.drawRect(frame_.adjusted(0, 0, -1, -1));

    painter.setFont(font_);
    painter.setPen(text_);
    painter.setBackground(background_);
    // Fills the cells behind the glyphs with the box's color as the text is drawn.
    painter.setBackgroundMode(Qt::OpaqueMode);
    const QFontMetrics metrics(font_);
    for (int i = 1; i <= lines_; ++i) {
        const std::string& s = texts_[static_cast<std::size_t>(i - 1)];
        const QRect r = line_rect(i);
        if (s.empty() || !r.intersects(clip)) continue;
        // Only the first N - 1 characters: the last column stays clear of the frame.
        const std::size_t shown = static_cast<std::size_t>(std::max(columns_ - 1, 0));
        // drawText takes the baseline, hence the ascent added to the top. The cut is made on the
        // bytes before conversion, where one byte is one character: 10 columns show at most 9.
        painter.drawText(r.topLeft() + QPoint(0, metrics.ascent()),
                         view_text(std::string_view(s).substr(0, shown)));
    }
    painter.restore();
}

}  // namespace pos::tswindow
