// CVListView: the frame's middle row, the current order's lines as the engine shows them, drawn
// by the view: each line's text from the list's store in the OEM font (CP437), its colours from
// the marker characters and the colour mark. A touch makes a line the document's selected line;
// the arrow keys go to the engine as input bytes, every other key to the key screen (a touch
// gives the list the focus, and so may a panel hidden while it had it); the wheel never scrolls
// the list. While a panel stands over part of its row the list is narrower or shorter: its lines
// are then as wide as the list (cut at their end), and the line the operator works on stays in
// sight.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/shell/window/model/order_line_list.h"

namespace pos::shell {

class CVListView : public QAbstractScrollArea {
  public:
    // What the view reaches of its document.
    struct Host {
        std::function<void(int)> set_selected_line;
        std::function<void(std::uint8_t)> push_input;
        // A key pressed while the list has the focus that is not an arrow: the key screen's.
        std::function<void(QKeyEvent*)> pass_key;
        // The right button's settings sheet (server name and terminal number).
        std::function<void()> open_settings_sheet;
    };

    explicit CVListView(QWidget* parent = nullptr);

    void set_host(Host host) { host_ = std::move(host); }

    void AddLine(std::string_view text);
    void AddLineQuiet(std::string_view text);
    // Replaces the document's selected line (the document then forgets it); nothing for a line
    // that is not there.
    void ReplaceSelectedLine(int selected, std::string_view text);
    int ClearLineState(int index);
    void HighlightLine(int index);
    std::string ReadLine(int index) const { return list_.read_line(index); }
    LineColours GetLineColours(int index) const { return list_.colours(index); }
    void Clear();
    void Truncate(int n);
    void SetMark(int mark);
    void Redraw() { viewport()->update(); }
    // Request 35: the keyboard focus, and the control painted at once.
    void FocusAndRepaint();

    const OrderLineList& list() const { return list_; }
    const QFont& list_font() const { return font_; }
    // The text item `index` shows in a rectangle `width` wide (cut with "..." when too wide).
    QString fitted_text(int index, int width) const;
    // The item under a point of the viewport, or -1.
    int hit_test(const QPoint& p) const;
    int first_visible() const;
    void ensure_visible(int index);
    // A line's width: its column, or the list's width when that is narrower.
    int line_width() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    bool viewportEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

  private:
    void add(std::string_view text, bool into_view);
    void update_scroll_range();
    void paint_line(QPainter& p, int index, const QRect& r);

    OrderLineList list_;
    QFont font_;
    Host host_;
};

// The list's font: 28 pixels high, 9 wide, bold, fixed pitch.
QFont order_list_font();

}  // namespace pos::shell
