/*
 * Builds a modal dialog from two tables of buttons: one pair ends it with an answer, the other
 * four load a help page into a text box that starts hidden. OnInitDialog resets the text box and
 * places the dialog, so it belongs before each run. ShowHelpFile then grows the dialog, and both
 * pass through the same step that keeps it on the screen. The outcome travels in answer_, which is
 * set before the dialog closes and read by the caller afterwards.
 */
#include "terminal/dialogs/transfer_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/model/help_page.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

namespace {
namespace transfer {

constexpr ColourRef kBackground = colour::kWhite;
constexpr ColourRef kButtonFace = 0xBCBCBC;  // the dialog's grey brush
// One row of buttons, low enough to open under the keypad's prompt on an 800 x 600 screen.
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 44;
constexpr int kTextHeight = 200;
constexpr int kGapUnderPrompt = 4;
constexpr int kMargin = 4;

struct ChoiceButton {
    int id;
    const char* caption;
};

constexpr ChoiceButton kChoices[] = {
    {CTransferDlg::kNewTransferId, "NEW Transfer"},
    {CTransferDlg::kChangeTransferId, "CHANGE Transfer"},
};

// A row's position in the table is its kind, so a row inserted in the middle shifts the kinds
// after it.
struct RuleButton {
    int id;
    const char* caption;
    const char* page;
};

// In the order of their kinds 1 to 4.
constexpr RuleButton kRules[] = {
    {CTransferDlg::kNewRulesId, "NEW  Rules", "C:\\POSHelp\\TransferNew.rtf"},
    {CTransferDlg::kChangeRulesId, "CHANGE  Rules", "C:\\POSHelp\\TransferChange.rtf"},
    {CTransferDlg::kOrderDefinitionId, "ORDER Definition", "C:\\POSHelp\\TransferOrder.rtf"},
    {CTransferDlg::kAccountabilityId, "ACCOUNTABILITY", "C:\\POSHelp\\TransferAccount.rtf"},
};

CBtnEnh* make_button(QWidget* parent, int id, const char* caption) {
    auto* button = new CBtnEnh(parent);
    set_control_id(button, id);
    button->SetCaptionEx(caption, colour::kBlack, kButtonFace);
    // Wide enough for the caption's longest word, the rest wrapped under it.
    int width = kButtonWidth;
    // The widest single word sets the width, with 16 pixels added for the edges: a word of 90
    // pixels gives 106, one of 70 keeps the minimum of 100. Empty parts are skipped because some
    // captions hold two blanks in a row.
    for (const QString& word : QString::fromLatin1(caption).split(u' ', Qt::SkipEmptyParts)) {
        width = std::max(width, button->fontMetrics().horizontalAdvance(word) + 4 * kMargin);
    }
    button->setMinimumSize(width, kButtonHeight);
    button->set_word_wrap(true);
    return button;
}

void tighten(QLayout* layout) {
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
}

// A dialog that would reach below the screen is moved up until it ends at the screen's bottom.
void keep_on_screen(QWidget* dialog) {
    const QScreen* screen = dialog->screen();
    if (!screen) return;
    // QRect's bottom is the last row inside it, so a 600 pixel screen starting at 0 ends at 599. A
    // frame from 300 to 639 is 40 too low and moves up to 260; one taller than the screen stops at
    // the screen's top and still reaches below.
    const int bottom = screen->geometry().bottom();
    const QRect frame = dialog->frameGeometry();
    if (frame.bottom() > bottom)
        dialog->move(frame.left(),
                     std::max(screen->geometry().top(), frame.top() - (frame.bottom() - bottom)));
}

void paint_white(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolour(kBackground));
    p.setColor(QPalette::Base, qcolour(kBackground));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace transfer
}  // namespace

CTransferDlg::CTransferDlg(QWidget* parent) : FormDialog(parent, kFormId, "CTransferDlg", "") {
    transfer::paint_white(this);

    auto* selection = new QGroupBox(QStringLiteral("  Make Selection"), this);
    set_control_id(selection, kSelectionGroupId);
    transfer::paint_white(selection);
    auto* choices = new QHBoxLayout(selection);
    transfer::tighten(choices);
    for (const auto& c : transfer::kChoices) {
        CBtnEnh* button = transfer::make_button(selection, c.id, c.caption);
        // Any id other than the new transfer's answers as a change, so a third choice in the table
        // would need its own case here.
        const int answer = c.id == kNewTransferId ? kNewTransfer : kChangeTransfer;
        button->on_click = [this, answer] { choose(answer); };
        choices->addWidget(button);
    }

    auto* information = new QGroupBox(QStringLiteral("Information"), this);
    set_control_id(information, kInformationGroupId);
    transfer::paint_white(information);
    auto* info_layout = new QHBoxLayout(information);
    transfer::tighten(info_layout);
    int kind = 1;
    for (const auto& r : transfer::kRules) {
        CBtnEnh* button = transfer::make_button(information, r.id, r.caption);
        // The kind is captured by value, so each button keeps its own number while the counter
        // moves on.
        button->on_click = [this, kind] { ShowHelpFile(kind); };
        info_layout->addWidget(button);
        ++kind;
    }
    text_ = new QTextBrowser(this);
    set_control_id(text_, kRichEditId);
    text_->setReadOnly(true);
    // A link in a help page must not replace the page shown or open another program.
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    text_->setFont(program_message_font());
    text_->setMinimumHeight(transfer::kTextHeight);
    transfer::paint_white(text_);
    // A hidden widget takes no room in the layout, so the dialog opens only as tall as its
    // buttons.
    text_->hide();

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    cancel->setMinimumHeight(transfer::kButtonHeight);

    // The buttons in a row; the text box under them once a page is shown.
    auto* row = new QHBoxLayout;
    row->setSpacing(transfer::kMargin);
    row->addWidget(selection);
    row->addWidget(information);
    row->addWidget(cancel, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    transfer::tighten(layout);
    layout->addLayout(row);
    layout->addWidget(text_);
}

void CTransferDlg::OnInitDialog(const QWidget* keypad_prompt) {
    text_->clear();
    text_->hide();
    // The size must be settled before placing, since the centring below uses width().
    adjustSize();
    if (!keypad_prompt) return;
    // Under the keypad's prompt, across where the dialog would open over its owner.
    const int top =
        keypad_prompt->mapToGlobal(QPoint(0, keypad_prompt->height())).y() + transfer::kGapUnderPrompt;
    int left = x();
    if (const QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        left = area.left() + (area.width() - width()) / 2;
    }
    move(left, top);
    transfer::keep_on_screen(this);
}

void CTransferDlg::ShowHelpFile(int kind) {
    // A kind outside the table changes nothing: the page shown and help_file_ stay. Kind 3 reads
    // entry 2, the order definition.
    if (kind < 1 || kind > static_cast<int>(std::size(transfer::kRules))) return;
    text_->clear();
    // Set before the read, so it names the page asked for even when that page is not found.
    help_file_ = transfer::kRules[kind - 1].page;
    const HelpPage page = read_help_page(help_file_);
    if (page.found) {
        if (page.kind == HelpPageKind::kHtml) {
            text_->setHtml(screen_text(page.text));
        } else {
            text_->setPlainText(screen_text(page.text));
        }
    } else {
        show_message_box(this, kInformationNotAvailable, MessageBoxStyle::kOk);
    }
    text_->show();
    // The dialog grows by the text box, still on the screen.
    adjustSize();
    transfer::keep_on_screen(this);
}

// Resets the answer, so a cancelled run does not report a choice left from an earlier one.
void CTransferDlg::reject() {
    answer_ = kCancelled;
    FormDialog::reject();
}

// Both choices close with the same dialog result; only answer_ tells them apart.
void CTransferDlg::choose(int answer) {
    answer_ = answer;
    done(kIdOk);
}

// Searches at every depth, as the buttons sit inside the group boxes. Cancel is a plain
// QPushButton, so its id gives null here.
CBtnEnh* CTransferDlg::button(int id) const {
    for (CBtnEnh* b : findChildren<CBtnEnh*>()) {
        if (control_id(b) == id) return b;
    }
    return nullptr;
}

std::string CTransferDlg::shown_text() const {
    return system_text(text_->toPlainText());
}

}  // namespace pos::shell
