// CDisplayBox: one framed box of the status view, a grid of character cells with up to 16 lines
// of text. The box's place and size come in cells; the view's cell size makes them pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "termserver/server/status_view_model.h"

class QPainter;

namespace pos::tswindow {

// The status view's texts are in the system's code page (Windows-1252).
QString view_text(std::string_view bytes);

// A bold sans-serif font whose character cell is `cell_height` pixels high and, on average,
// `cell_width` pixels wide.
QFont cell_font(int cell_height, int cell_width);

class CDisplayBox {
  public:
    static constexpr int kMaxLines = 16;

    CDisplayBox(int column, int row, int lines, int columns, int cell_height, int cell_width, int pen_width,
                std::uint32_t text_rgb, std::uint32_t background_rgb);
    // A box of the view's layout table.
    CDisplayBox(const ts::DisplayBoxSpec& spec, int cell_height, int cell_width, int pen_width);

    // Stores line 1 to L; the result is the line's rectangle, which the caller repaints (empty
    // for a line the box does not have).
    QRect SetLine(int line, std::string_view text);
    // Draws the box when its frame meets `clip`; each line only where it meets it.
    void Draw(QPainter& painter, const QRect& clip) const;

    QRect frame_rect() const { return frame_; }
    // Line 1 to L; empty for a line the box does not have.
    QRect line_rect(int line) const;
    int lines() const { return lines_; }
    int columns() const { return columns_; }
    const std::string& line_text(int line) const;

  private:
    QRect frame_;
    std::array<QRect, kMaxLines> line_rects_{};
    QFont font_;
    int lines_, columns_, pen_width_;
    QColor text_, background_;
    std::array<std::string, kMaxLines> texts_{};
};

}  // namespace pos::tswindow
