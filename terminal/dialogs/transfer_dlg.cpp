#include "terminal/dialogs/transfer_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "terminal/shell/window/btn_enh.h"
#include "terminal/shell/window/control_ids.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/model/help_page.h"
#include "terminal/shell/window/program_style.h"
#include "terminal/shell/window/qt_text.h"

namespace pos::shell {

namespace {
namespace transfer {

constexpr ColourRef kBackground = colour::kWhite;
constexpr ColourRef kButtonFace = 0xBCBCBC;  // the dialog's grey brush
constexpr int kButtonWidth = 190;
constexpr int kButtonHeight = 50;
constexpr int kTextWidth = 420;
constexpr int kTextHeight = 200;
constexpr int kGapUnderPrompt = 4;

struct ChoiceButton {
    int id;
    const char* caption;
};

constexpr ChoiceButton kChoices[] = {
    {CTransferDlg::kNewTransferId, "NEW Transfer"},
    {CTransferDlg::kChangeTransferId, "CHANGE Transfer"},
};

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
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    return button;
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
    for (const auto& c : transfer::kChoices) {
        CBtnEnh* button = transfer::make_button(selection, c.id, c.caption);
        const int answer = c.id == kNewTransferId ? kNewTransfer : kChangeTransfer;
        button->on_click = [this, answer] { choose(answer); };
        choices->addWidget(button);
    }

    auto* information = new QGroupBox(QStringLiteral("Information"), this);
    set_control_id(information, kInformationGroupId);
    transfer::paint_white(information);
    auto* info_layout = new QGridLayout(information);
    int kind = 1;
    for (const auto& r : transfer::kRules) {
        CBtnEnh* button = transfer::make_button(information, r.id, r.caption);
        button->on_click = [this, kind] { ShowHelpFile(kind); };
        info_layout->addWidget(button, (kind - 1) / 2, (kind - 1) % 2);
        ++kind;
    }
    text_ = new QTextBrowser(information);
    set_control_id(text_, kRichEditId);
    text_->setReadOnly(true);
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    text_->setFont(program_message_font());
    text_->setMinimumSize(transfer::kTextWidth, transfer::kTextHeight);
    transfer::paint_white(text_);
    text_->hide();
    info_layout->addWidget(text_, 2, 0, 1, 2);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selection);
    layout->addWidget(information);
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

void CTransferDlg::OnInitDialog(const QWidget* keypad_prompt) {
    text_->clear();
    text_->hide();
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
}

void CTransferDlg::ShowHelpFile(int kind) {
    if (kind < 1 || kind > static_cast<int>(std::size(transfer::kRules))) return;
    text_->clear();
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
}

void CTransferDlg::reject() {
    answer_ = kCancelled;
    FormDialog::reject();
}

void CTransferDlg::choose(int answer) {
    answer_ = answer;
    done(kIdOk);
}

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
