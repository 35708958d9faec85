/*
 * Turns touches and keyboard strokes into calls on one KeyScreen, which was given the function
 * that takes the resulting bytes. The buttons refuse the focus and the view holds it, so keyboard
 * input arrives here whichever key was touched last. Both routes return a Press, whose flag can
 * switch the programmable keys back on. Buttons are found by id through key(), which gives null
 * for a key that was not made.
 */
#include "terminal/shell/window/button_view.h"

#include <QKeyEvent>
#include <QPalette>

#include "common/ui/qt_text.h"
#include "terminal/shell/window/model/frame_layout.h"
#include "terminal/shell/window/model/key_screen_area.h"
#include "terminal/shell/window/qt_key_stroke.h"

namespace pos::shell {

namespace {

constexpr int kKeyFontPixels = 16;
constexpr char kEnterCaption[] = "Enter";
constexpr char kAtCaption[] = "@";

}  // namespace

CButtonView::CButtonView(ScreenSize screen, std::function<void(std::uint8_t)> put_key, QWidget* parent)
    : QWidget(parent), keys_(std::move(put_key)), layout_(key_view_layout(screen)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolour(colour::kLightBlue));
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    key_font_ = QFont(QStringLiteral("DejaVu Sans Mono"));
    key_font_.setStyleHint(QFont::TypeWriter);
    key_font_.setBold(true);
    // At a scale of 1 this is 16 pixels; the floor of 8 keeps the font usable and its size above
    // zero on a small screen.
    key_font_.setPixelSize(std::max(8, scale_trunc(kKeyFontPixels, screen_scale(screen).sy)));
    place_keys(screen);
}

// The form's keys, in pixels of the Fixedsys form, scaled by the screen against 800 x 600. (The
// old view took them in screen pixels less the view's place on the screen at that moment, 2
// across and 14 down; here they are in the view's own pixels from the start.)
void CButtonView::place_keys(ScreenSize screen) {
    const ScreenScale s = screen_scale(screen);
    for (const KeyDef& k : key_screen_keys()) {
        // A key that is not shown gets no button at all, so callers of key() have to allow for
        // null.
        if (!k.shown) continue;
        const PixelRect r = key_rect(k, s);
        CColorButton2* b = CColorButton2::CreateWithColors(k.id, this, r, k.colours.face, k.colours.text,
                                                           k.colours.third, kKeyEdgeDepth);
        b->setFocusPolicy(Qt::NoFocus);
        // This sets the widget's own font, which the button falls back on while no caption font
        // has been given through SetFont.
        b->setFont(key_font_);
        const int id = k.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { Press(id); });
        buttons_[k.id] = b;
    }
    if (CColorButton2* enter = key(key_id::kEnter)) enter->SetText(kEnterCaption);
    if (CColorButton2* at = key(key_id::kAt)) at->SetText(kAtCaption);
}

void CButtonView::OnInitialUpdate(PosDeviceStart& devices) {
    card_reader_online_ = false;
    if (devices.PosInitialize()) {
        // Stops at the first answer from the reader. The pause follows each failed try, the last
        // one included, so an absent reader costs 10 waits of 100 ms, about a second. If
        // PosInitialize fails, the reader is not asked and stays offline.
        for (int i = 0; i < kMsrTries; ++i) {
            if (devices.MSROnline()) {
                card_reader_online_ = true;
                break;
            }
            devices.WaitForDeviceEvents(kMsrPauseMs);
        }
    }
    setFocus(Qt::OtherFocusReason);
}

CColorButton2* CButtonView::key(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void CButtonView::SetProgramKeyCaptions(const std::array<std::string, kProgramKeys>& captions) {
    for (int k = 1; k <= kProgramKeys; ++k) {
        CColorButton2* b = key(program_key_id(k));
        if (!b) continue;
        // Keys count from 1 and captions from 0, so key 12 takes captions[11].
        const ProgramKeyFace face = program_key_face(captions[static_cast<std::size_t>(k - 1)]);
        // Called for a plain caption too: when there is no picture for the icon id, SetIcon
        // removes the arrow that the key had before.
        b->SetIcon(face.icon, key_icon::kSize, key_icon::kSize);
        b->SetText(face.caption);
    }
}

void CButtonView::EnableProgramKeys(bool enabled) {
    for (int k = 1; k <= kProgramKeys; ++k) {
        if (CColorButton2* b = key(program_key_id(k))) b->setEnabled(enabled);
    }
}

void CButtonView::Press(int id) {
    if (keys_.press(id).enable_program_keys) EnableProgramKeys(true);
}

// Tab is a key of the table like any other, never a move of the focus.
bool CButtonView::event(QEvent* e) {
    // QWidget::event would first offer these two keys to the focus chain, so they are handed
    // straight to keyPressEvent before it sees them.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void CButtonView::keyPressEvent(QKeyEvent* e) {
    const KeyStroke s = key_stroke(*e);
    KeyScreen::Press press;
    // The press is read only if the key table took the stroke. Any other stroke goes to QWidget,
    // which ignores it and so lets it travel on to the parent.
    if (keys_.key_down(s.virtual_key, s.modifiers, s.typed, &press)) {
        if (press.enable_program_keys) EnableProgramKeys(true);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace pos::shell
