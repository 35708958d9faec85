/*
 * Paints a caption on a bevelled face and turns a left-button release inside the control into a
 * call of on_click. The setters store a value and ask for a repaint with update(), so several
 * changes in a row can share one paintEvent. The caption is kept as the bytes it was given; the
 * '~' and the code page are worked out at each use. Painting and caption_cut() share the same text
 * area, flags and drawn text, and have to go on sharing them for the measurement to match the
 * picture.
 */
#include "common/ui/btn_enh.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QFontMetrics>

#include "common/ui/button_painting.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {

constexpr int kTextMargin = 6;
constexpr int kEdgeDepth = -1;

// The caption's lines as a '~' breaks them, without empty ones at its start and end.
QStringList tilde_lines(const QString& caption) {
    // split() keeps empty parts: "~Recall Active" gives two, of which the first is dropped, and
    // "~~" gives three, all dropped. An empty line between words, as in "A~~B", stays.
    QStringList lines = caption.split(QLatin1Char('~'));
    while (!lines.isEmpty() && lines.front().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// The caption as the control draws it: a '~' breaks the line, as on the keys, and a break at the
// caption's start or end leaves no empty line there, so that "~" alone shows nothing.
QString drawn_caption(const std::string& caption) {
    return tilde_lines(screen_text(caption)).join(QLatin1Char('\n'));
}

}  // namespace

CBtnEnh::CBtnEnh(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // rectangle itself; its fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBtnEnh* CBtnEnh::Create(std::string_view caption, const PixelRect& r, QWidget* parent, int id) {
    auto* b = new CBtnEnh(parent);
    set_control_id(b, id);
    b->setGeometry(r.left, r.top, r.width(), r.height());
    b->SetCaption(caption);
    // A child added to a parent that is already visible stays hidden until it is shown.
    b->show();
    return b;
}

void CBtnEnh::SetCaption(std::string_view caption) {
    caption_.assign(caption);
    update();
}

void CBtnEnh::SetEnabled(bool enabled) {
    setEnabled(enabled);
    update();
}

void CBtnEnh::SetProperty45(std::int32_t value) {
    property45_ = value;
    // A flag of its own, because 0 is a colour too (black). Once it is set, the face from
    // SetFaceColor or SetCaptionEx is still stored but no longer painted.
    property45_set_ = true;
    update();
}

void CBtnEnh::SetFaceColor(ColourRef colour) {
    face_ = colour;
    update();
}

void CBtnEnh::SetCaptionEx(std::string_view caption, ColourRef text, ColourRef face, std::int16_t,
                           std::int16_t, std::int16_t, std::int16_t, std::int16_t) {
    caption_.assign(caption);
    text_ = text;
    face_ = face;
    update();
}

void CBtnEnh::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, qcolour(property45_set_ ? static_cast<ColourRef>(property45_) : face_));
    paint_bevel(p, r, kEdgeDepth, ButtonKind::kColorButton2);
    p.setPen(isEnabled() ? qcolour(text_) : QColor(Qt::gray));
    p.setFont(font());
    p.drawText(text_area(), text_flags(), drawn_caption(caption_));
}

// A control 200 pixels wide leaves 188 for the text.
QRect CBtnEnh::text_area() const { return rect().adjusted(kTextMargin, 0, -kTextMargin, 0); }

int CBtnEnh::text_flags() const {
    // Lines broken by a '~' stay lines of their own.
    const bool single = !word_wrap_ && tilde_lines(screen_text(caption_)).size() < 2;
    // Qt::TextSingleLine would turn the line breaks into blanks, so "Bump~Active", with its two
    // lines, gets neither flag.
    return int(alignment_) | (word_wrap_ ? Qt::TextWordWrap : single ? Qt::TextSingleLine : 0);
}

bool CBtnEnh::caption_cut() const {
    const QString text = drawn_caption(caption_);
    // This index is used again in `line` below, which holds because a line break is replaced there
    // by one blank and no position shifts.
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("\\S")));
    if (first < 0) return false;
    const QRect area = text_area();
    const QFontMetrics fm(font());
    if (word_wrap_) {
        const QRect needed = fm.boundingRect(area, text_flags(), text.trimmed());
        return needed.width() > area.width() || needed.height() > area.height();
    }
    const QStringList broken = tilde_lines(screen_text(caption_));
    if (broken.size() > 1) {
        const QRect needed = fm.boundingRect(area, text_flags(), text);
        return needed.width() > area.width() || needed.height() > area.height();
    }
    // Where the line starts as the alignment places it, and where its letters begin and end.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int whole = fm.horizontalAdvance(line);
    // The offset goes negative when the line is wider than the area: 300 pixels centred in 188
    // start at -56. Leading blanks of 60 pixels would still put the first letter at 4, inside the
    // edge.
    int x = 0;
    if (alignment_ & Qt::AlignRight)
        x = area.width() - whole;
    else if (alignment_ & Qt::AlignHCenter)
        x = (area.width() - whole) / 2;
    const qsizetype last = line.lastIndexOf(QRegularExpression(QStringLiteral("\\S")));
    const int from = x + fm.horizontalAdvance(line.left(first));
    const int to = x + fm.horizontalAdvance(line.left(last + 1));
    return from < 0 || to > area.width() || fm.height() > area.height();
}

void CBtnEnh::mouseReleaseEvent(QMouseEvent* e) {
    // A press that is dragged off the control and released outside does nothing. Calling an empty
    // std::function would throw, so on_click is tested as well.
    if (e->button() == Qt::LeftButton && isEnabled() && rect().contains(e->position().toPoint()) &&
        on_click) {
        on_click();
    }
}

}  // namespace pos::shell
