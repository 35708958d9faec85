#include "terminal/shell/window/keypad_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "terminal/shell/window/control_ids.h"
#include "terminal/shell/window/model/panel_forms.h"
#include "terminal/shell/window/qt_key_stroke.h"
#include "terminal/shell/window/qt_text.h"

namespace pos::shell {

namespace {

// The entry's font: 38 pixels high, 9 wide, bold, fixed pitch.
constexpr int kEntryFontPixels = 30;
constexpr int kEntryFontStretch = 50;
constexpr int kKeyFontPixels = 11;

void set_rect(QWidget* w, const PixelRect& r) { w->setGeometry(r.left, r.top, r.width(), r.height()); }

}  // namespace

CKeypadDlg::CKeypadDlg(ScreenSize screen, QWidget* parent, PutKeyFunction put_key)
    : EnginePanel(parent, kBackground), screen_(screen), keypad_(std::move(put_key)) {
    const ScreenScale s = screen_scale(screen);
    entry_font_ = QFont(QStringLiteral("DejaVu Sans Mono"));
    entry_font_.setStyleHint(QFont::TypeWriter);
    entry_font_.setBold(true);
    entry_font_.setPixelSize(kEntryFontPixels);
    entry_font_.setStretch(kEntryFontStretch);

    QFont key_font = font();
    key_font.setPixelSize(kKeyFontPixels);
    key_font.setBold(true);
    prompt_ = CBtnEnh::Create("", scaled_control(kKeypadPromptPlace, s), this, pad_id::kPrompt);
    prompt_->setFont(key_font);
    prompt_->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    entry_ = new QLineEdit(this);
    set_control_id(entry_, pad_id::kEntry);
    set_rect(entry_, scaled_control(kKeypadEntryPlace, s));
    entry_->setReadOnly(true);
    entry_->setFocusPolicy(Qt::NoFocus);
    entry_->setFont(entry_font_);
    for (const PadKey& k : keypad_keys()) {
        if (!k.shown) continue;
        const PixelRect r = scaled_control(k.place, s);
        const int id = k.id;
        if (id == pad_id::kBack) {
            back_ = CBtnEnh::Create(k.caption, r, this, id);
            back_->setFont(key_font);
            back_->on_click = [this] { Press(pad_id::kBack); };
            continue;
        }
        auto* b =
            new QPushButton(QString::fromLatin1(k.caption.data(), static_cast<int>(k.caption.size())), this);
        set_control_id(b, id);
        set_rect(b, r);
        b->setFont(key_font);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this, id] { Press(id); });
        keys_[id] = b;
    }
    const PixelRect size = keypad_form::size(screen);
    resize(size.width(), size.height());
}

int CKeypadDlg::CreatePanel(int view_right, int scroll_bar_width) {
    Place(keypad_form::panel_rect(screen_, view_right, scroll_bar_width));
    ShowAndFocus();
    return 1;
}

void CKeypadDlg::SetMode(int max_length, int, std::string_view prompt) {
    keypad_.set_mode(max_length);
    prompt_->SetCaption(prompt);
    show_entry();
    ShowAndFocus();
}

void CKeypadDlg::HidePanel() {
    keypad_.hide();
    prompt_->SetCaption("");
    EnginePanel::HidePanel();
}

void CKeypadDlg::Press(int id) {
    if (keypad_.press(id)) show_entry();
}

QAbstractButton* CKeypadDlg::key(int id) const {
    auto it = keys_.find(id);
    return it == keys_.end() ? nullptr : it->second;
}

QString CKeypadDlg::display() const { return entry_->text(); }

void CKeypadDlg::show_entry() { entry_->setText(oem_text(keypad_.entry())); }

void CKeypadDlg::keyPressEvent(QKeyEvent* e) {
    const KeyStroke s = key_stroke(*e);
    if (keypad_.key_down(s.virtual_key, s.modifiers, s.typed)) {
        show_entry();
        e->accept();
        return;
    }
    EnginePanel::keyPressEvent(e);
}

}  // namespace pos::shell
