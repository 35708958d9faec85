/*
 * Paints a flat-coloured button from its stored colours and depth, in layers: face, bevel,
 * caption, then the focus frame or the disabled caption. Colours come either from
 * SubclassWithColors, which sets up a button that already exists, or later from SetColors; both
 * ask for a repaint.
 */
#include "terminal/shell/window/colour_button.h"

#include <QPainter>

#include "common/ui/button_painting.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {

constexpr int kFocusInsetX = 5;
constexpr int kFocusInsetY = 4;

}  // namespace

// Qt does not clear the background under this attribute, so paintEvent has to fill the whole
// rectangle itself.
CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

CColorButton* CColorButton::SubclassWithColors(int id, QWidget* parent, ColourRef face, ColourRef text,
                                               ColourRef third, int depth) {
    CColorButton* b = find_control<CColorButton>(parent, id);
    if (!b) return nullptr;
    b->face_ = face;
    b->text_ = text;
    b->third_ = third;
    b->depth_ = depth;
    b->caption_font_ = nullptr;
    b->update();
    return b;
}

void CColorButton::SetColors(ColourRef face, ColourRef text, ColourRef third) {
    face_ = face;
    text_ = text;
    // The qualified name is needed, since the member third_colour() hides the namespace function
    // of the same name.
    third_ = pos::shell::third_colour(face, third);
    update();
}

void CColorButton::SetText(std::string_view text) {
    setText(screen_text(text));
    update();
}

FittedFont CColorButton::fitted_caption() const {
    // The caption font is held by pointer and not copied, so it must live as long as the button
    // uses it.
    return fit_caption_font(caption_font_ ? *caption_font_ : font(), {system_text(text())},
                            caption_room({width(), height()}, depth_));
}

// One line centred both ways, in the font fitted to the key; or the lines it was broken onto.
void CColorButton::draw_caption(QPainter& p, ColourRef colour) {
    p.save();
    p.setPen(qcolour(colour));
    const FittedFont fitted = fitted_caption();
    p.setFont(fitted.font);
    paint_caption_lines(p, rect(), fitted.fit.lines);
    p.restore();
}

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, qcolour(face_));
    paint_bevel(p, r, depth_, ButtonKind::kColorButton);
    draw_caption(p, text_);
    if (hasFocus()) {
        paint_focus_frame(p, r, kFocusInsetX, kFocusInsetY);
        // The pressed look is painted over the raised one, and just for a button that has the
        // focus; without the focus, the button looks the same up or down.
        if (isDown()) {
            p.fillRect(r, qcolour(face_));
            paint_bevel(p, r, -1, ButtonKind::kColorButton);
            draw_caption(p, text_);
            paint_focus_frame(p, r, kFocusInsetX, kFocusInsetY);
        }
        return;
    }
    if (!isEnabled()) draw_caption(p, third_);
}

}  // namespace pos::shell
