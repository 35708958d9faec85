/*
 * Takes a card's track text, or the choice to enter it by hand, through one password entry.
 * OnInitDialog clears the state; Enter in the entry runs OnOK and the Manual Entry button runs
 * OnManualEntry. Both keep the text and end with kIdOk, so manual_ is what tells them apart. For
 * use as a panel, CreatePanel places the form and Activate shows it.
 */
#include "terminal/dialogs/swipe_card_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "terminal/dialogs/form_widgets.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"

namespace pos::shell {

namespace {
namespace swipe {

constexpr char kPrompt[] = "SWIPE mag strip  CARD";
constexpr int kEditWidth = 260;

QPushButton* make_button(QWidget* parent, int id, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    set_control_id(b, id);
    // The reader's Enter belongs to the entry: no button takes it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace swipe
}  // namespace

CSwipeCardDlg::CSwipeCardDlg(QWidget* parent) : FormDialog(parent, kFormId, "CSwipeCardDlg", "") {
    form::paint(this, kBackground);

    prompt_ = new QLabel(QString::fromLatin1(swipe::kPrompt), this);
    form::paint(prompt_, kBackground);

    edit_ = form::line_edit(this, kSwipeEditId, kMaxText);
    // A card's track text never shows, nor can it be copied out of the entry.
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMinimumWidth(swipe::kEditWidth);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { OnOK(); });

    QPushButton* manual = swipe::make_button(this, kManualEntryId, "Manual Entry");
    connect(manual, &QPushButton::clicked, this, [this] { OnManualEntry(); });
    QPushButton* cancel = swipe::make_button(this, kIdCancel, "Cancel");
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(manual);
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_, 0, Qt::AlignHCenter);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
}

void CSwipeCardDlg::OnInitDialog() {
    manual_ = false;
    text_.clear();
    edit_->clear();
    edit_->setFocus(Qt::OtherFocusReason);
}

void CSwipeCardDlg::CreatePanel(QWidget* view) {
    // The window flags are passed along because setParent without them would turn the dialog into
    // a child inside the view.
    setParent(view, windowFlags() | Qt::FramelessWindowHint);
    OnInitDialog();
    // Sized first, since the move counts from width() and height(): the right edge stands
    // kPanelRightInset left of the view's right edge, the bottom edge kPanelBottom below its top.
    adjustSize();
    if (view) {
        const QPoint top_right = view->mapToGlobal(QPoint(view->width(), 0));
        move(top_right.x() - kPanelRightInset - width(), top_right.y() + kPanelBottom - height());
    }
}

void CSwipeCardDlg::Activate() {
    show();
    raise();
    activateWindow();
    edit_->setFocus(Qt::OtherFocusReason);
    // With the old text selected, the next swipe replaces it and does not add to it.
    edit_->selectAll();
}

void CSwipeCardDlg::keep_text() {
    text_ = system_text(edit_->text());
    // The limit here counts bytes of the converted text, not characters in the entry.
    if (text_.size() > static_cast<std::size_t>(kMaxText)) text_.resize(kMaxText);
}

void CSwipeCardDlg::OnOK() {
    keep_text();
    done(kIdOk);
}

void CSwipeCardDlg::OnManualEntry() {
    manual_ = true;
    keep_text();
    done(kIdOk);
}

QPushButton* CSwipeCardDlg::button(int id) const {
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (control_id(b) == id) return b;
    }
    return nullptr;
}

}  // namespace pos::shell
