/*
 * Shows the order lines as fixed-height rows and turns touches and keys into calls on the list
 * model and the host's callbacks. The model keeps the texts, selection and colours; the view adds
 * the font and the scroll bar, whose value in pixels is what painting, hit testing and visibility
 * all start from. When rows are added or removed, the scroll range is set before anything scrolls,
 * because the bar clamps a value to its range. A touch passes through the model's press, move and
 * release, and the host hears of a line only if the release yields one.
 */
#include "terminal/shell/window/vlist_view.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "common/ui/qt_text.h"
#include "terminal/shell/window/model/key_table.h"

namespace pos::shell {

namespace {

constexpr int kFontPixels = 24;  // a cell of about 28 pixels
constexpr int kCharWidth = 9;
constexpr int kTextLeft = 2;
constexpr int kTextTop = 1;

// Gives 0 for a key that is neither Up nor Down; both key handlers pass the result to
// arrow_key_byte to tell the arrows from the rest.
int virtual_key_of(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Down: return vk::kDown;
        case Qt::Key_Up: return vk::kUp;
        default: return 0;
    }
}

}  // namespace

QFont order_list_font() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(true);
    f.setPixelSize(kFontPixels);
    // Narrow the face to the 9 pixels a character had.
    const int natural = QFontMetrics(f).horizontalAdvance(QLatin1Char('M'));
    // Stretch is a percentage: a natural width of 14 pixels gives 9 * 100 / 14 = 64. A width of 0
    // would divide by zero, so the face then stays unstretched.
    if (natural > 0) f.setStretch(std::clamp(kCharWidth * 100 / natural, 1, 4000));
    return f;
}

CVListView::CVListView(QWidget* parent) : QAbstractScrollArea(parent), font_(order_list_font()) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One step of the bar is one row, so stepping keeps the top row whole.
    verticalScrollBar()->setSingleStep(OrderLineList::kLineHeight);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

void CVListView::add(std::string_view text, bool into_view) {
    const int index = list_.add_line(text);
    // The range must grow first: ensure_visible on the new last row would otherwise be clamped to
    // the old end and leave that row out of sight.
    update_scroll_range();
    if (into_view) ensure_visible(index);
    viewport()->update();
}

void CVListView::AddLine(std::string_view text) { add(text, true); }
void CVListView::AddLineQuiet(std::string_view text) { add(text, false); }

void CVListView::ReplaceSelectedLine(int selected, std::string_view text) {
    if (!list_.replace_line(selected, text)) return;
    ensure_visible(selected);
    viewport()->update();
}

int CVListView::ClearLineState(int index) {
    const int r = list_.clear_line_state(index);
    viewport()->update();
    return r;
}

void CVListView::HighlightLine(int index) {
    if (list_.highlight_line(index)) viewport()->update();
}

void CVListView::Clear() {
    list_.clear();
    // With no rows the range shrinks to 0, which also pulls the bar's value back to the top.
    update_scroll_range();
    viewport()->update();
}

void CVListView::Truncate(int n) {
    if (!list_.truncate(n)) return;
    update_scroll_range();
    viewport()->update();
}

void CVListView::SetMark(int mark) {
    list_.set_mark(mark);
    viewport()->update();
}

void CVListView::FocusAndRepaint() {
    setFocus(Qt::OtherFocusReason);
    viewport()->repaint();
}

// The list scrolls by whole rows, so that its top row is never shown cut: at its end a band
// shorter than a row may stay empty under the last one.
namespace {
// Rounds up to a multiple of the row height: if a row is 28 pixels, 80 becomes 84 and 84 stays 84.
// A negative argument gives zero or a negative multiple, which update_scroll_range raises to 0.
int whole_rows(int pixels) {
    return (pixels + OrderLineList::kLineHeight - 1) / OrderLineList::kLineHeight * OrderLineList::kLineHeight;
}
}  // namespace

void CVListView::update_scroll_range() {
    const int content = list_.item_count() * OrderLineList::kLineHeight;
    verticalScrollBar()->setRange(0, std::max(0, whole_rows(content - viewport()->height())));
    verticalScrollBar()->setPageStep(viewport()->height());
}

// A list made shorter keeps the focused line, or else the last one, in sight: the line the
// operator was working on does not slip under the panel that took the room.
bool CVListView::viewportEvent(QEvent* e) {
    // The viewport already has its new size when this event arrives, so the range and the row to
    // keep in sight are worked out from that size. An empty list without a focused line gives
    // index -1 and scrolls nothing.
    if (e->type() == QEvent::Resize) {
        update_scroll_range();
        const int index = list_.focused_index() >= 0 ? list_.focused_index() : list_.item_count() - 1;
        if (index >= 0) ensure_visible(index);
    }
    return QAbstractScrollArea::viewportEvent(e);
}

int CVListView::line_width() const {
    return std::min(OrderLineList::kColumnWidth, viewport()->width());
}

int CVListView::first_visible() const { return verticalScrollBar()->value() / OrderLineList::kLineHeight; }

// Scrolls no further than needed: a row above the view becomes the top row, a row below it comes
// in at the bottom, and a row fully in view moves nothing. With 28-pixel rows and a viewport of
// 200, row 9 ends at 280; 80 rounds up to 84, so row 3 is then on top.
void CVListView::ensure_visible(int index) {
    const int top = index * OrderLineList::kLineHeight;
    const int bottom = top + OrderLineList::kLineHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value()) {
        bar->setValue(top);
    } else if (bottom > bar->value() + viewport()->height()) {
        bar->setValue(whole_rows(bottom - viewport()->height()));
    }
}

int CVListView::hit_test(const QPoint& p) const {
    // A negative y must be refused before the division, which rounds toward zero and would take a
    // point just above the list for row 0.
    if (p.x() < 0 || p.x() >= line_width() || p.y() < 0) return -1;
    const int index = (p.y() + verticalScrollBar()->value()) / OrderLineList::kLineHeight;
    return index < list_.item_count() ? index : -1;
}

QString CVListView::fitted_text(int index, int width) const {
    const QFontMetrics fm(font_);
    // Measures the decoded text, the same form that is drawn, so that the cut matches the width on
    // the screen.
    auto measure = [&fm](std::string_view t) { return fm.horizontalAdvance(oem_text(t)); };
    return oem_text(fit_line(list_.draw_text(index), width, measure));
}

void CVListView::paint_line(QPainter& p, int index, const QRect& r) {
    // Selection takes precedence over the model's colours: a selected row uses the palette's
    // highlight pair for its text and background.
    const bool selected = list_.selected(index);
    const LineColours c = list_.colours(index);
    const QColor text = selected ? palette().color(QPalette::HighlightedText) : qcolour(c.text);
    const QColor back = selected ? palette().color(QPalette::Highlight) : qcolour(c.background);
    p.fillRect(r, back);
    p.setPen(text);
    p.setFont(font_);
    // The clip keeps the glyphs inside their own row; it is lifted again before the edges are
    // drawn.
    p.setClipRect(r);
    const QRect text_rect = r.adjusted(kTextLeft, kTextTop, 0, 0);
    p.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted_text(index, r.width()));
    p.setClipping(false);
    // The row's own edges, in the window-text colour.
    p.setPen(palette().color(QPalette::WindowText));
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    p.drawLine(r.left() + 1, bottom, right, bottom);
    p.drawLine(right, bottom, right, r.top());
    if (list_.focused(index) && hasFocus()) {
        QPen pen(text, 1, Qt::DotLine);
        p.setPen(pen);
        // A one-pixel pen draws a rectangle's right and bottom sides one pixel beyond its size, so
        // the rectangle is made smaller by one to keep the dots inside the row.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void CVListView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int h = OrderLineList::kLineHeight;
    const int offset = verticalScrollBar()->value();
    // Starts at the top visible row and stops at the first one below the viewport, so the work
    // depends on the rows in sight and not on the length of the order.
    for (int i = first_visible(); i < list_.item_count(); ++i) {
        const QRect r(0, i * h - offset, line_width(), h);
        if (r.top() >= viewport()->height()) break;
        paint_line(p, i, r);
    }
}

void CVListView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // The model is told of the press even when no row was hit (-1). The focus moves only for a
    // touch left of kTouchLimitX.
    list_.press(at.x(), hit_test(at));
    if (at.x() < OrderLineList::kTouchLimitX) setFocus(Qt::MouseFocusReason);
    viewport()->update();
}

void CVListView::mouseMoveEvent(QMouseEvent* e) {
    if (!list_.button_held()) return;
    list_.move(hit_test(e->position().toPoint()));
    viewport()->update();
}

void CVListView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        // Calling an empty std::function throws, so each host callback is tested before it is
        // used.
        if (host_.open_settings_sheet) host_.open_settings_sheet();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const std::optional<int> line = list_.release(at.x(), hit_test(at));
    if (line && host_.set_selected_line) host_.set_selected_line(*line);
    viewport()->update();
}

// A quick second touch is a second press.
void CVListView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CVListView::keyPressEvent(QKeyEvent* e) {
    // An arrow's press goes to the base class, which steps the scroll bar; its input byte is
    // pushed on release. Other keys go there too while the host has no pass_key.
    if (!OrderLineList::arrow_key_byte(virtual_key_of(e->key())) && host_.pass_key) {
        host_.pass_key(e);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void CVListView::keyReleaseEvent(QKeyEvent* e) {
    const std::optional<std::uint8_t> b = OrderLineList::arrow_key_byte(virtual_key_of(e->key()));
    // A held key can produce repeated release events; skipping those sends one byte for each real
    // release.
    if (b && host_.push_input && !e->isAutoRepeat()) {
        host_.push_input(*b);
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(e);
}

// Accepting the event also keeps it from passing on to the parent widget.
void CVListView::wheelEvent(QWheelEvent* e) { e->accept(); }

}  // namespace pos::shell
