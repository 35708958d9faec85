/*
 * Offers rows with a code and a name, a clear button and a masked field for a typed or swiped
 * code. The choices go through form_, and the number it answers becomes the dialog's result. The
 * widgets hold the text being edited: a row button reads its code field, and the number pad
 * changes the typed field as a keyboard would. That field has the focus from the start, so input
 * needs no touch first.
 */
#include "terminal/shell/window/sign_on_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/program_style.h"
#include "terminal/shell/widgets/touch_keys.h"

namespace pos::shell {

namespace {

constexpr ColourRef kButtonFace = 0xC0C0C0;
constexpr int kRowButtonWidth = 120;
constexpr int kRowHeight = 40;
constexpr int kCodeWidth = 80;
constexpr int kNameWidth = 200;
constexpr int kPadKeyWidth = 56;
constexpr int kPadColumns = 3;

QLineEdit* make_field(QWidget* parent, int id, const std::string& text, int max_chars, int width) {
    auto* e = new QLineEdit(parent);
    set_control_id(e, id);
    e->setMaxLength(max_chars);
    e->setText(screen_text(text));
    e->setFixedSize(width, kRowHeight);
    return e;
}

CBtnEnh* make_button(QWidget* parent, int id, const char* caption) {
    auto* b = new CBtnEnh(parent);
    set_control_id(b, id);
    b->SetCaptionEx(caption, colour::kBlack, kButtonFace);
    b->setFixedSize(kRowButtonWidth, kRowHeight);
    return b;
}

}  // namespace

// The rows are moved into form_ before the body runs, so the fields below read them from there and
// not from `rows`.
CSignOnDlg::CSignOnDlg(QWidget* parent, std::array<SignOnRow, SignOnForm::kRows> rows, std::string_view typed)
    : FormDialog(parent, kFormId, "CSignOnDlg", kCaption), form_(std::move(rows)) {
    keeps_own_pad(this);
    setFont(program_message_font());
    QPalette p = palette();
    p.setColor(QPalette::Window, qcolour(kBackground));
    setPalette(p);
    setAutoFillBackground(true);

    title_ = new QLabel(QString::fromLatin1(kTitle), this);
    set_control_id(title_, kTitleId);
    title_->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by itself; without this the title's face colour would
    // not show.
    title_->setAutoFillBackground(true);
    QPalette tp = title_->palette();
    tp.setColor(QPalette::Window, qcolour(kTitleFace));
    tp.setColor(QPalette::WindowText, qcolour(colour::kBlack));
    title_->setPalette(tp);

    auto* grid = new QGridLayout;
    for (int r = 0; r < SignOnForm::kRows; ++r) {
        const auto& ids = kRowIds[static_cast<std::size_t>(r)];
        const auto i = static_cast<std::size_t>(r);
        row_buttons_[i] = make_button(this, ids[0], kRowCaption);
        codes_[i] = make_field(this, ids[1], form_.row(r).code, SignOnForm::kCodeChars, kCodeWidth);
        names_[i] = make_field(this, ids[2], form_.row(r).name, SignOnForm::kNameChars, kNameWidth);
        QLineEdit* code = codes_[i];
        // The code is read at the touch, so one edited in the field counts, not the one the row
        // began with.
        row_buttons_[i]->on_click = [this, code] { done(form_.TouchRow(system_text(code->text()))); };
        grid->addWidget(row_buttons_[i], r, 0);
        grid->addWidget(codes_[i], r, 1);
        grid->addWidget(names_[i], r, 2);
    }
    clear_ = make_button(this, kClearId, kClearCaption);
    clear_->on_click = [this] { done(form_.TouchClear()); };
    grid->addWidget(clear_, SignOnForm::kRows, 0);

    typed_ = new QLineEdit(this);
    set_control_id(typed_, kTypedCodeId);
    typed_->setMaxLength(SignOnForm::kTypedChars);
    // A card swiped here arrives as its tracks: the field shows none of it.
    typed_->setEchoMode(QLineEdit::Password);
    typed_->setText(screen_text(typed));
    typed_->setFixedHeight(kRowHeight);
    // The typed field shares the clear button's line, below the last row, and spans the code and
    // name columns.
    grid->addWidget(typed_, SignOnForm::kRows, 1, 1, 2);

    const auto [ok, cancel] = make_ok_cancel();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    // The pad never takes the focus: a card swiped meanwhile still lands in the typed code.
    auto* pad = new QGridLayout;
    const auto keys = SignOnForm::pad_keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const PadKey& k = keys[i];
        auto* b = new QPushButton(QString::fromLatin1(k.caption.data(), static_cast<int>(k.caption.size())), this);
        set_control_id(b, k.id);
        b->setFocusPolicy(Qt::NoFocus);
        const bool enter = k.id == pad_id::kEnter;
        b->setFixedSize(enter ? 2 * kPadKeyWidth + pad->horizontalSpacing() : kPadKeyWidth, kRowHeight);
        // The click comes after this constructor has ended, when `keys` is gone, so the handler
        // keeps its own copy of the id.
        const int id = k.id;
        connect(b, &QPushButton::clicked, this, [this, id] { press_pad(id); });
        // The index gives the place: key 7 goes to row 2, column 1. Each key counts as one cell
        // though Enter covers two, so a key listed after Enter in the same row would lie on top of
        // it.
        pad->addWidget(b, static_cast<int>(i) / kPadColumns, static_cast<int>(i) % kPadColumns, 1, enter ? 2 : 1);
        pad_[id] = b;
    }
    auto* rows_and_pad = new QHBoxLayout;
    rows_and_pad->addLayout(grid);
    rows_and_pad->addSpacing(kRowHeight / 2);
    rows_and_pad->addLayout(pad);
    // The empty row after the last key takes up spare height and keeps the keys together at the
    // top.
    pad->setRowStretch(pad->rowCount(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addLayout(rows_and_pad);
    layout->addLayout(buttons);
    typed_->setFocus(Qt::OtherFocusReason);
}

// An id that is not on the pad gives null.
QAbstractButton* CSignOnDlg::pad_key(int id) const {
    auto it = pad_.find(id);
    return it == pad_.end() ? nullptr : it->second;
}

// Works on a copy of the field's text, which is written back only when the key changed it. setText
// leaves the cursor at the end, so keyboard input goes on after the pad's. Enter needs no writing
// back, as accept() reads the field itself.
void CSignOnDlg::press_pad(int id) {
    std::string typed = system_text(typed_->text());
    switch (SignOnForm::PressPad(id, typed)) {
        case SignOnForm::PadPress::kNone: break;
        case SignOnForm::PadPress::kTyped: typed_->setText(screen_text(typed)); break;
        case SignOnForm::PadPress::kEnter: accept(); break;
    }
}

// Showing a dialog focuses its field as a tab would, and a line edit focused so selects all it
// holds: the next digit would replace a code typed before the dialog opened instead of going on.
void CSignOnDlg::setVisible(bool visible) {
    FormDialog::setVisible(visible);
    // This has to follow the base call, since the focus that selects the text is given while the
    // dialog is being shown.
    if (visible) typed_->end(false);
}

// Ends with the number form_ answers for the typed text instead of the usual accepted value.
void CSignOnDlg::accept() {
    done(form_.Ok(system_text(typed_->text())));
}

}  // namespace pos::shell
