#include "terminal/shell/window/keypad_dlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>

#include "common/ui/button_painting.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/model/panel_forms.h"
#include "terminal/shell/window/qt_key_stroke.h"

namespace pos::shell {

namespace {

// The entry's font: bold, fixed pitch, condensed, as high as most of its display.
constexpr int kEntryFontStretch = 50;
constexpr int kEntryFontPercent = 60;
// The keys' captions and the prompt against the keys' height.
constexpr int kKeyFontPercent = 36;
constexpr int kPromptFontPercent = 24;
// Room kept free round the prompt's text: the button's text margin (6) and its bevel at the sides,
// the bevel above and below.
constexpr int kPromptSideMargin = 7;
constexpr int kPromptMargin = 3;
constexpr int kSmallestFontPixels = 9;
// What a key keeps between its edge and its caption: a push button's frame, BACK's text margin.
constexpr int kKeyEdge = 3;
constexpr int kBackEdge = 6;

void set_rect(QWidget* w, const PixelRect& r) {
    w->setGeometry(r.left, r.top, r.width(), r.height());
}

int percent_of(int pixels, int percent) {
    return std::max(kSmallestFontPixels, pixels * percent / 100);
}

}  // namespace

CKeypadDlg::CKeypadDlg(QWidget* parent, PutKeyFunction put_key)
    : EnginePanel(parent, kBackground), keypad_(std::move(put_key)) {
    entry_font_ = QFont(QStringLiteral("DejaVu Sans Mono"));
    entry_font_.setStyleHint(QFont::TypeWriter);
    entry_font_.setBold(true);
    entry_font_.setStretch(kEntryFontStretch);
    key_font_ = font();
    key_font_.setBold(true);
    prompt_font_ = key_font_;

    prompt_ = CBtnEnh::Create("", {}, this, pad_id::kPrompt);
    prompt_->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The engine's prompts are 40 characters; the pad's column shows them on a few lines.
    prompt_->set_word_wrap(true);
    entry_ = new QLineEdit(this);
    set_control_id(entry_, pad_id::kEntry);
    entry_->setReadOnly(true);
    entry_->setFocusPolicy(Qt::NoFocus);
    for (const PadKey& k : keypad_keys()) {
        if (!k.shown) continue;
        const int id = k.id;
        if (id == pad_id::kBack) {
            back_ = CBtnEnh::Create(k.caption, {}, this, id);
            back_->on_click = [this] { Press(pad_id::kBack); };
            continue;
        }
        auto* b =
            new QPushButton(QString::fromLatin1(k.caption.data(), static_cast<int>(k.caption.size())), this);
        set_control_id(b, id);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this, id] { Press(id); });
        keys_[id] = b;
    }
}

int CKeypadDlg::CreatePanel(const KeyScreenArea& area) { return CreatePanel(keypad_form::panel_rect(area)); }

int CKeypadDlg::CreatePanel(const PixelRect& place) {
    Place(place);
    ShowAndFocus();
    return 1;
}

// Each key's caption as large as the key's height suggests, smaller where it would not fit its
// key ("Enter" and "BACK" are the widest).
void CKeypadDlg::LayOutKeys() {
    const keypad_form::Layout l = keypad_form::layout({width(), height()});
    key_font_.setPixelSize(percent_of(l.key_height, kKeyFontPercent));
    prompt_font_.setPixelSize(percent_of(l.key_height, kPromptFontPercent));
    entry_font_.setPixelSize(percent_of(l.entry.height(), kEntryFontPercent));
    set_rect(prompt_, l.prompt);
    FitPromptFont();
    set_rect(entry_, l.entry);
    entry_->setFont(entry_font_);
    for (const PadKey& k : keypad_keys()) {
        if (!k.shown) continue;
        QWidget* w = k.id == pad_id::kBack ? static_cast<QWidget*>(back_) : key(k.id);
        const PixelRect r = l.key(k.id);
        set_rect(w, r);
        const int edge = k.id == pad_id::kBack ? kBackEdge : kKeyEdge;
        w->setFont(
            fit_caption_font(key_font_, {std::string(k.caption)}, caption_room({r.width(), r.height()}, edge))
                .font);
    }
}

void CKeypadDlg::SetMode(int max_length, int, std::string_view prompt) {
    keypad_.set_mode(max_length);
    prompt_->SetCaption(prompt);
    FitPromptFont();
    show_entry();
    ShowAndFocus();
}

void CKeypadDlg::FitPromptFont() {
    constexpr int kSmallest = 8;
    const QString text = screen_text(prompt_->GetCaption());
    const QRect room =
        prompt_->rect().adjusted(kPromptSideMargin, kPromptMargin, -kPromptSideMargin, -kPromptMargin);
    QFont f = prompt_font_;
    for (int px = prompt_font_.pixelSize(); px > kSmallest; --px) {
        f.setPixelSize(px);
        const QRect needed = QFontMetrics(f).boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, text);
        if (needed.height() <= room.height() && needed.width() <= room.width()) break;
    }
    prompt_->setFont(f);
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

QString CKeypadDlg::display() const {
    return entry_->text();
}

void CKeypadDlg::show_entry() {
    entry_->setText(oem_text(keypad_.entry()));
}

void CKeypadDlg::keyPressEvent(QKeyEvent* e) {
    const KeyStroke s = key_stroke(*e);
    if (keypad_.key_down(s.virtual_key, s.modifiers, s.typed)) {
        show_entry();
        e->accept();
        return;
    }
    // Escape does nothing on the engine's panels; any other key goes where the key screen's go.
    if (pass_on && e->key() != Qt::Key_Escape) {
        pass_on(e);
        return;
    }
    EnginePanel::keyPressEvent(e);
}

}  // namespace pos::shell
