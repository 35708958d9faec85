/*
 * Draws a colour button that can also carry a picture, span several cells or be dragged. Two
 * placements drive its geometry: initial_ is the home cell, set by attach and Reposition, and
 * current_ is the last rectangle stored, loaded or spanned to. SetSpan works from the home cell,
 * while StretchTo and saving read the live geometry. Painting takes the icon before the bitmap,
 * and both share image_size_.
 */
#include "terminal/shell/window/colour_button2.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "common/ui/button_painting.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/arrow_icons.h"

namespace pos::shell {

CColorButton2::CColorButton2(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorButton2::attach(ColourRef face, ColourRef text, ColourRef third, int depth) {
    SetColors(face, text, third);
    depth_ = depth;
    movable_ = false;
    // Drops any earlier caption font, so SetFont has to come after the button is created or
    // attached.
    caption_font_ = nullptr;
    // The geometry of this moment becomes the home cell, which is why CreateWithColors sets the
    // rectangle before it attaches.
    initial_ = StorePlacement();
    update();
}

CColorButton2* CColorButton2::SubclassWithColors(int id, QWidget* parent, ColourRef face, ColourRef text,
                                                 ColourRef third, int depth) {
    CColorButton2* b = find_control<CColorButton2>(parent, id);
    if (b) b->attach(face, text, third, depth);
    return b;
}

CColorButton2* CColorButton2::CreateWithColors(int id, QWidget* parent, const PixelRect& r, ColourRef face,
                                               ColourRef text, ColourRef third, int depth) {
    auto* b = new CColorButton2(parent);
    set_control_id(b, id);
    b->setGeometry(r.left, r.top, r.width(), r.height());
    b->attach(face, text, third, depth);
    b->show();
    return b;
}

// Stores the colours without asking for a repaint; the caller does that, as attach does.
void CColorButton2::SetColors(ColourRef face, ColourRef text, ColourRef third) {
    face_ = face;
    text_ = text;
    third_ = pos::shell::third_colour(face, third);
}

Point CColorButton2::SetTextFormat(int x, int y) {
    const Point previous = layout_.caption_position;
    layout_.caption_position = {x, y};
    // A position given by hand ends the automatic layout, and fitted_caption then no longer sets
    // width aside for the picture.
    layout_.automatic = false;
    update();
    return previous;
}

int CColorButton2::SetIcon(int icon_id, int width, int height) {
    QPixmap pixmap = arrow_icon(icon_id, width, height);
    // An id without a picture is the way to clear the icon: it returns 0 and leaves a bitmap from
    // SetImage in place.
    if (pixmap.isNull()) {
        icon_ = QPixmap();
        icon_id_ = 0;
        update();
        return 0;
    }
    icon_ = pixmap;
    icon_id_ = icon_id;
    image_size_ = {width, height};
    update();
    return 1;
}

int CColorButton2::SetImage(const QPixmap& bitmap, int width, int height) {
    // A key too small for its picture is refused here and keeps what it had: the grid passes the
    // height less 5, so a key 5 pixels high asks for 0.
    if (bitmap.isNull() || width <= 0 || height <= 0) return 0;
    bitmap_ = bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The grey copy is made once here, so that painting a disabled button needs no conversion.
    QImage grey = bitmap_.toImage().convertToFormat(QImage::Format_Grayscale8);
    disabled_bitmap_ = QPixmap::fromImage(grey);
    if (bitmap_.isNull() || disabled_bitmap_.isNull()) return 0;
    // The icon has to go, because paintEvent would draw it in place of the new bitmap.
    icon_ = QPixmap();
    icon_id_ = 0;
    image_size_ = {width, height};
    update();
    return 1;
}

void CColorButton2::FreeImages() {
    icon_ = QPixmap();
    icon_id_ = 0;
    bitmap_ = QPixmap();
    disabled_bitmap_ = QPixmap();
    update();
}

void CColorButton2::SetText(std::string_view text) {
    setText(screen_text(text));
    update();
}

void CColorButton2::SetVisible(bool visible) {
    setVisible(visible);
    update();
}

PixelRect CColorButton2::current_rect() const {
    const QRect g = geometry();
    // Right and bottom are exclusive, so they are added up from the size: left 10 and width 50
    // give 60, where QRect::right() would give 59.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

WindowPlacement CColorButton2::StorePlacement() {
    current_.normal = current_rect();
    return current_;
}

void CColorButton2::Reposition(const PixelRect& r) {
    setGeometry(r.left, r.top, r.width(), r.height());
    // Moves the home cell along, so that a later SetSpan counts from the new place.
    initial_ = StorePlacement();
    update();
}

void CColorButton2::SetSpan(int columns, int rows) {
    // Measured from the home cell and not from the present size, so repeated calls do not add up.
    const PixelRect r = span_rect(initial_.normal, columns, rows);
    setGeometry(r.left, r.top, r.width(), r.height());
    current_.normal = r;
    update();
}

void CColorButton2::StretchTo(CColorButton2& other) {
    const PixelRect own = StorePlacement().normal;
    const PixelRect far = other.StorePlacement().normal;
    // Runs from this button's top left to the other's bottom right: (0, 0, 50, 40) stretched to
    // (100, 80, 150, 120) becomes 150 by 120. The other must not lie to the left or above. The
    // home cell is unchanged, and the grid puts its keys back to one cell before it stretches them
    // again.
    setGeometry(own.left, own.top, far.right - own.left, far.bottom - own.top);
    update();
}

void CColorButton2::Serialize(shared::Archive& ar) {
    if (ar.is_storing()) {
        WindowPlacement p = StorePlacement();
        serialize_placement(ar, p);
        return;
    }
    // Read into a local first, so that a failed archive leaves the button where it was. A
    // successful load moves the button but not its home cell.
    WindowPlacement p;
    serialize_placement(ar, p);
    if (!ar.ok()) return;
    current_ = p;
    setGeometry(p.normal.left, p.normal.top, p.normal.width(), p.normal.height());
}

void CColorButton2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const QRect r = rect();
    p.fillRect(r, qcolour(face_));
    // A negative depth stands for the pressed bevel, so a depth of 3 is passed as -3 while the
    // button is down.
    paint_bevel(p, r, pressed ? -depth_ : depth_, ButtonKind::kColorButton2);
    if (has_picture()) {
        const Point at = image_place(layout_, {width(), height()}, image_size_, !text().isEmpty(), pressed);
        const QRect target(at.x, at.y, image_size_.width, image_size_.height);
        if (!icon_.isNull()) {
            if (disabled) {
                // An icon has no grey copy and is faded instead. The opacity must go back to 1
                // because the same painter draws the caption next.
                p.setOpacity(0.4);
                p.drawPixmap(target, icon_);
                p.setOpacity(1.0);
            } else {
                p.drawPixmap(target, icon_);
            }
        } else {
            p.drawPixmap(target, disabled ? disabled_bitmap_ : bitmap_);
        }
    }
    paint_caption(p, pressed);
    if (!disabled && hasFocus()) {
        const int inset = focus_inset(width(), height());
        paint_focus_frame(p, r, inset, inset);
    }
}

FittedFont CColorButton2::fitted_caption() const {
    const CaptionLines lines = caption_lines(system_text(text()));
    std::vector<std::string> given{lines.first};
    if (lines.two_lines) given.push_back(lines.second);
    Size room = caption_room({width(), height()}, depth_);
    // The automatic layout shares the width between picture and caption: a room of 80 less a
    // margin of 4, a picture of 32 and a gap of 4 would leave 40. The floor of 0 covers a picture
    // wider than the key.
    if (has_picture() && layout_.automatic)
        room.width = std::max(0, room.width - layout_.image_margin - image_size_.width - layout_.caption_gap);
    return fit_caption_font(caption_font_ ? *caption_font_ : font(), given, room);
}

// The caption in the font fitted to the key: its own one or two lines where the rules place them,
// or the lines it was broken onto one under another in the middle.
void CColorButton2::paint_caption(QPainter& p, bool pressed) {
    if (system_text(text()).empty()) return;
    p.save();
    const FittedFont fitted = fitted_caption();
    p.setFont(fitted.font);
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(qcolour(text_));
    const std::vector<std::string>& lines = fitted.fit.lines;
    const Size client{width(), height()};
    if (fitted.fit.rewrapped) {
        // paint_caption_lines is not told about the press, so the one-pixel shift is made here; on
        // the other path caption_place receives the flag.
        const int shift = pressed ? 1 : 0;
        paint_caption_lines(p, rect().translated(shift, shift), lines);
        p.restore();
        return;
    }
    auto draw_line = [&](const std::string& line, int dy) {
        const QString s = screen_text(line);
        // Measured without its marks, since Qt draws a mnemonic's ampersand as an underline that
        // takes no width.
        const Size size{fm.horizontalAdvance(caption_without_marks(s)), fm.height()};
        const Point at = caption_place(layout_, client, image_size_, has_picture(), size, pressed);
        p.drawText(QRect(at.x, at.y + dy, size.width, size.height),
                   Qt::AlignCenter | Qt::TextDontClip | Qt::TextShowMnemonic, caption_to_draw(s));
    };
    if (lines.size() == 2) {
        // Both lines are placed as if each stood alone, then moved apart by the fixed offsets.
        draw_line(lines[0], -kFirstLineUp);
        draw_line(lines[1], kSecondLineDown);
    } else {
        draw_line(lines.front(), 0);
    }
    p.restore();
}

// A movable button follows the mouse instead of being pressed.
void CColorButton2::mousePressEvent(QMouseEvent* e) {
    if (movable_ && e->button() == Qt::LeftButton) {
        // Kept in global coordinates, because the button's own coordinates move with it during the
        // drag. The base class is not called, so the button does not go down and no click follows.
        drag_from_ = e->globalPosition().toPoint();
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void CColorButton2::mouseMoveEvent(QMouseEvent* e) {
    if (movable_ && (e->buttons() & Qt::LeftButton)) {
        const QPoint now = e->globalPosition().toPoint();
        move(pos() + (now - drag_from_));
        // Each move adds just the step since the last event: from (100, 100) to (103, 98) is 3
        // right and 2 up.
        drag_from_ = now;
        return;
    }
    QAbstractButton::mouseMoveEvent(e);
}

void CColorButton2::mouseReleaseEvent(QMouseEvent* e) {
    // The base class did not see the press, so it is not given the release either.
    if (movable_ && e->button() == Qt::LeftButton) return;
    QAbstractButton::mouseReleaseEvent(e);
}

// A second touch in quick succession is a second press (the original's double-click
// notification runs the same handler); a movable button ignores it.
void CColorButton2::mouseDoubleClickEvent(QMouseEvent* e) {
    if (movable_) return;
    // The default handler passes the event to mousePressEvent, which is how the second touch
    // becomes a press.
    QAbstractButton::mouseDoubleClickEvent(e);
}

}  // namespace pos::shell
