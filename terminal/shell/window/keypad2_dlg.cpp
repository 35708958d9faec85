#include "terminal/shell/window/keypad2_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/model/panel_forms.h"
#include "terminal/shell/widgets/touch_keys.h"
#include "terminal/shell/window/qt_key_stroke.h"

namespace pos::shell {

namespace {

void set_rect(QWidget* w, DluPlace place) {
    const PixelRect r = panel_place(place);
    w->setGeometry(r.left, r.top, r.width(), r.height());
}

// Select all, scroll to the caret, replace the selection.
void write_text(QLineEdit* edit, const std::string& text) {
    if (!edit) return;
    edit->selectAll();
    edit->insert(screen_text(text));
    edit->end(false);
}

}  // namespace

CKeypad2Dlg::CKeypad2Dlg(QWidget* parent_dialog)
    : QWidget(parent_dialog, Qt::Tool | Qt::FramelessWindowHint), parent_dialog_(parent_dialog) {
    setFocusPolicy(Qt::StrongFocus);
    prompt_ = new QLabel(this);
    set_control_id(prompt_, pad_id::kPadPrompt);
    set_rect(prompt_, kKeypad2PromptPlace);
    edit_ = new QLineEdit(this);
    set_control_id(edit_, pad_id::kPadEdit);
    // The pad focuses its edit when it is re-aimed; a key typed there goes through the pad's key
    // table before the edit sees it, or a digit would go into the pad's copy of the text alone and
    // a Return would be lost.
    edit_->installEventFilter(this);
    set_rect(edit_, kKeypad2EditPlace);
    for (const PadKey& k : keypad2_keys()) {
        if (!k.shown) continue;
        auto* b =
            new QPushButton(QString::fromLatin1(k.caption.data(), static_cast<int>(k.caption.size())), this);
        set_control_id(b, k.id);
        set_rect(b, k.place);
        b->setFocusPolicy(Qt::NoFocus);
        const int id = k.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { Press(id); });
        buttons_[id] = b;
    }
    const PixelRect size = panel_place(kKeypad2Form);
    resize(size.width(), size.height());
    // The owner's dialog keeps the keyboard focus (the pad is a window beside it that is never
    // the active one), so the pad looks at the keys of the whole program to take those typed
    // there (take_owners_key).
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void CKeypad2Dlg::CreateFor(std::string* owner_text, QLineEdit* target) {
    keys_.open();
    result_ = 0;
    target_ = target;
    keys_.set_target(owner_text);
    rewrite();
    const QPoint origin = parent_dialog_ ? parent_dialog_->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    move(origin.x() + keypad2_form::kRightShift, origin.y());
    show();
}

void CKeypad2Dlg::SetTarget(std::string* owner_text, QLineEdit* target) {
    target_ = target;
    if (!owner_text) return;
    keys_.set_target(owner_text);
    rewrite();
    edit_->setFocus(Qt::OtherFocusReason);
}

void CKeypad2Dlg::SetPrompt(std::string_view text) { prompt_->setText(screen_text(text)); }

QString CKeypad2Dlg::prompt() const { return prompt_->text(); }

QAbstractButton* CKeypad2Dlg::key(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void CKeypad2Dlg::rewrite() {
    write_text(edit_, keys_.copy());
    write_text(target_, keys_.copy());
}

void CKeypad2Dlg::Press(int id) { act(keys_.press(id)); }

void CKeypad2Dlg::act(EntryKeypad::Action action) {
    switch (action) {
        case EntryKeypad::Action::kNone: break;
        case EntryKeypad::Action::kRewrite: rewrite(); break;
        case EntryKeypad::Action::kTab:
            if (parent_dialog_) {
                QApplication::postEvent(parent_dialog_,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
            }
            break;
        case EntryKeypad::Action::kClosed: hide(); break;
    }
}

void CKeypad2Dlg::EndDialogCancel() {
    result_ = kCancelled;
    hide();
}

void CKeypad2Dlg::keyPressEvent(QKeyEvent* e) {
    const KeyStroke s = key_stroke(*e);
    act(keys_.key_down(s.virtual_key, s.modifiers, s.typed));
    e->accept();
}

bool CKeypad2Dlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    if (watched == edit_) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    if (take_owners_key(watched, *static_cast<QKeyEvent*>(e))) return true;
    return QWidget::eventFilter(watched, e);
}

bool CKeypad2Dlg::take_owners_key(QObject* watched, const QKeyEvent& e) {
    if (!parent_dialog_ || !isVisible() || keys_.closed()) return false;
    const auto* at = qobject_cast<const QWidget*>(watched);
    if (!at || at == this || isAncestorOf(at) || at->window() != parent_dialog_->window()) return false;
    // A field of the dialog that its on-screen keys are aimed at (touched since) has those keys for
    // its pad: what they, or a keyboard, type there is that field's.
    if (const TouchKeys* keys = TouchKeys::find(at->window()); keys && keys->isVisible() && keys->target() == at)
        return false;
    const KeyStroke s = key_stroke(e);
    // A command the pad has no key for (';', '=', '?', the scan keys) goes where it would go
    // without the pad.
    const std::optional<int> command = keypad_command(s.virtual_key, s.modifiers, s.typed);
    if (!command || !key(*command)) return false;
    act(keys_.press(*command));
    return true;
}

void CKeypad2Dlg::closeEvent(QCloseEvent* e) {
    EndDialogCancel();
    e->ignore();
}

}  // namespace pos::shell
