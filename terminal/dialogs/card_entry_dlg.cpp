#include "terminal/dialogs/card_entry_dlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/keypad2_dlg.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/model/panel_forms.h"
#include "terminal/shell/widgets/touch_keys.h"

namespace pos::shell {

namespace {
namespace card_entry {

constexpr std::size_t kExpiryChars = 4;
constexpr char kExpiryShort[] = "Expiration date must have 4 digits";

struct Field {
    int id;
    const char* label;
    const char* prompt;
    int limit;
};

constexpr Field kFields[3] = {
    {CCardEntryDlg::kNumberId, "Credit Card Number", "Credit Card Number", 16},
    {CCardEntryDlg::kExpiryId, "Expiration Date (MMYY)", "Expiration Date", 4},
    {CCardEntryDlg::kZipId, "Zip Code", "Zip Code", 9},
};

constexpr int kEditWidth = 200;
constexpr int kWidth = keypad2_form::kRightShift - 10;  // the keypad opens beside the form

}  // namespace card_entry
}  // namespace

CCardEntryDlg::CCardEntryDlg(QWidget* parent) : FormDialog(parent, kFormId, "CCardEntryDlg", kCaption) {
    keeps_own_pad(this);
    // Each label over its field, the form narrow enough for the keypad beside it.
    auto* form = new QVBoxLayout;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        const auto& f = card_entry::kFields[i];
        auto* edit = new QLineEdit(this);
        set_control_id(edit, f.id);
        edit->setMaxLength(f.limit);
        edit->setMinimumWidth(card_entry::kEditWidth);
        edit->installEventFilter(this);
        form->addWidget(new QLabel(QString::fromLatin1(f.label), this));
        form->addWidget(edit);
        edits_[i] = edit;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, kIdOk);
    ok->setFocusPolicy(Qt::NoFocus);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* ends = new QHBoxLayout;
    ends->addStretch();
    ends->addWidget(ok);
    ends->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ends);
    setFixedWidth(card_entry::kWidth);
}

CCardEntryDlg::~CCardEntryDlg() = default;

void CCardEntryDlg::OnInitDialog(const CardEntry& entry) {
    entry_ = entry;
    typed_ = {entry.number, entry.expiry, entry.zip};
    for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText(screen_text(typed_[i]));
    if (!keypad_) {
        keypad_ = new CKeypad2Dlg(this);
        keypad_->CreateFor(&typed_[0], edits_[0]);
    }
    current_ = 0;
    edits_[0]->setFocus(Qt::OtherFocusReason);
    OnFieldFocus(0);
}

// The keypad was opened beside where the form stood before it showed: it follows the form.
void CCardEntryDlg::showEvent(QShowEvent* event) {
    FormDialog::showEvent(event);
    if (keypad_) keypad_->move(mapToGlobal(QPoint(keypad2_form::kRightShift, 0)));
}

void CCardEntryDlg::OnFieldFocus(int field) {
    // The keypad's own close key hid it: this focus only removes it, the next brings a new one.
    if (keypad_ && keypad_->closed()) {
        delete_keypad();
        return;
    }
    current_ = field;
    const auto at = static_cast<std::size_t>(field);
    // The keypad types on from what the field shows, also when it was typed at the keyboard.
    typed_[at] = system_text(edits_[at]->text());
    if (keypad_) {
        keypad_->show();
        keypad_->SetTarget(&typed_[at], edits_[at]);
    } else {
        keypad_ = new CKeypad2Dlg(this);
        keypad_->CreateFor(&typed_[at], edits_[at]);
    }
    keypad_->SetPrompt(card_entry::kFields[at].prompt);
}

// Tab goes on to the next field in the ring, whatever has the focus (the keypad's Enter sends it
// from the keypad). The field's focus handler runs once, here, also when the focus event does
// not come (a window that is not the active one).
bool CCardEntryDlg::focusNextPrevChild(bool) {
    current_ = (current_ + 1) % static_cast<int>(edits_.size());
    tabbing_ = true;
    edits_[static_cast<std::size_t>(current_)]->setFocus(Qt::TabFocusReason);
    tabbing_ = false;
    OnFieldFocus(current_);
    return true;
}

bool CCardEntryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && !tabbing_) {
        for (std::size_t i = 0; i < edits_.size(); ++i) {
            if (watched == edits_[i]) OnFieldFocus(static_cast<int>(i));
        }
    }
    return FormDialog::eventFilter(watched, event);
}

void CCardEntryDlg::OnOK() {
    if (system_text(edits_[1]->text()).size() != card_entry::kExpiryChars) {
        show_message_box(this, card_entry::kExpiryShort, MessageBoxStyle::kOk);
        return;
    }
    delete_keypad();
    entry_ = {system_text(edits_[0]->text()), system_text(edits_[1]->text()), system_text(edits_[2]->text())};
    done(kIdOk);
}

void CCardEntryDlg::OnCancel() {
    delete_keypad();
    done(kIdCancel);
}

// Later, not at once: the keypad may be in the middle of its own close key.
void CCardEntryDlg::delete_keypad() {
    if (!keypad_) return;
    keypad_->hide();
    keypad_->deleteLater();
    keypad_ = nullptr;
}

QLineEdit* CCardEntryDlg::edit(int id) const {
    for (QLineEdit* e : edits_) {
        if (control_id(e) == id) return e;
    }
    return nullptr;
}

}  // namespace pos::shell
