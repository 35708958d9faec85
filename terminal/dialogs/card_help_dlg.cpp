/*
 * Lays out the entry choices, the help buttons and the help area, and connects them to two paths.
 * The entry buttons and Cancel go through choose, which stores the answer and ends the dialog; the
 * help buttons go through ShowHelpFile, which loads a page into the text browser and leaves the
 * dialog open. The caller learns the choice from answer(), since each of these endings gives the
 * same dialog result.
 */
#include "terminal/dialogs/card_help_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "common/ui/btn_enh.h"
#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/model/help_page.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

namespace {
namespace card_help {

constexpr ColourRef kEntryFace = 0xC0C0C0;
constexpr ColourRef kHelpFace = colour::kBlue;

struct Button {
    int id;
    const char* caption;
};

constexpr Button kEntries[] = {
    {CCardHelpDlg::kManualEntryId, "MANUAL Card # Entry"},
    {CCardHelpDlg::kForcedEntryId, "FORCED Card # and Authorization # Entry"},
};

// The help buttons and their pages, by kind 1 to 4.
struct HelpButton {
    int id;
    const char* caption;
    const char* page;
};

// A row's position plus one is its kind, so the order must match the kManualHelp to
// kAuthorizationHelp constants. A row added at the end also needs the upper bound in ShowHelpFile
// raised, or its button does nothing.
constexpr HelpButton kHelps[] = {
    {CCardHelpDlg::kManualHelpId, "MANUAL", "C:\\POSHelp\\CCManual.rtf"},
    {CCardHelpDlg::kForcedHelpId, "FORCED", "C:\\POSHelp\\CCForced.rtf"},
    {CCardHelpDlg::kReversalHelpId, "REVERSAL", "C:\\POSHelp\\CCReversal.rtf"},
    {CCardHelpDlg::kAuthorizationHelpId, "Authorization", "C:\\POSHelp\\CCAuthorize.rtf"},
};

constexpr int kEntryWidth = 300;
constexpr int kEntryHeight = 60;
constexpr int kHelpWidth = 130;
constexpr int kHelpHeight = 44;
constexpr int kHelpAreaWidth = 540;
constexpr int kHelpAreaHeight = 260;

CBtnEnh* make_button(QWidget* parent, int id, const char* caption, ColourRef text, ColourRef face, int width,
                     int height) {
    auto* b = new CBtnEnh(parent);
    set_control_id(b, id);
    b->SetCaptionEx(caption, text, face);
    b->set_word_wrap(true);
    b->setMinimumSize(width, height);
    return b;
}

}  // namespace card_help
}  // namespace

CCardHelpDlg::CCardHelpDlg(QWidget* parent) : FormDialog(parent, kFormId, "CCardHelpDlg", kCaption) {
    using namespace card_help;
    auto* layout = new QVBoxLayout(this);

    auto* entries = new QHBoxLayout;
    for (const Button& e : kEntries) {
        CBtnEnh* b =
            make_button(this, e.id, e.caption, colour::kBlack, kEntryFace, kEntryWidth, kEntryHeight);
        entries->addWidget(b);
    }
    // button() searches by control id, so the actions can be set only after the loop has created
    // the buttons.
    button(kManualEntryId)->on_click = [this] { choose(kManualEntry); };
    button(kForcedEntryId)->on_click = [this] { choose(kForcedEntry); };
    layout->addLayout(entries);

    auto* helps = new QHBoxLayout;
    for (std::size_t k = 0; k < std::size(kHelps); ++k) {
        CBtnEnh* b = make_button(this, kHelps[k].id, kHelps[k].caption, colour::kWhite, kHelpFace, kHelpWidth,
                                 kHelpHeight);
        // Captured by value, as k is gone when the button is touched. Index 2 gives kind 3, the
        // REVERSAL page.
        const int kind = static_cast<int>(k) + 1;
        b->on_click = [this, kind] { ShowHelpFile(kind); };
        helps->addWidget(b);
    }
    layout->addLayout(helps);

    help_area_ = new QGroupBox(QStringLiteral("HELP Information"), this);
    help_area_->setMinimumSize(kHelpAreaWidth, kHelpAreaHeight);
    auto* area = new QVBoxLayout(help_area_);
    help_ = new QTextBrowser(help_area_);
    set_control_id(help_, kHelpTextId);
    help_->setReadOnly(true);
    // A page is shown, never followed: its links go nowhere.
    help_->setOpenLinks(false);
    help_->setOpenExternalLinks(false);
    help_->setFont(program_message_font());
    area->addWidget(help_);
    layout->addWidget(help_area_, 1);

    auto* ends = new QHBoxLayout;
    ends->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    set_control_id(cancel, kIdCancel);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { choose(kCancelled); });
    ends->addWidget(cancel);
    layout->addLayout(ends);
    OnInitDialog();
}

// Hides the text browser alone; the titled box around it keeps its place and minimum size. Needs
// help_, so the constructor calls it last.
void CCardHelpDlg::OnInitDialog() {
    help_->hide();
}

// The result is kIdCancel whatever was chosen: a forced entry ends with kIdCancel and answer() 2.
void CCardHelpDlg::choose(int answer) {
    answer_ = answer;
    done(kIdCancel);
}

void CCardHelpDlg::ShowHelpFile(int kind) {
    // Keeps the index below within the table: kind 1 reads row 0, kind 4 row 3.
    if (kind < kManualHelp || kind > kAuthorizationHelp) return;
    help_->clear();
    const HelpPage page = read_help_page(card_help::kHelps[kind - 1].page);
    if (!page.found) {
        show_message_box(this, kInformationNotAvailable, MessageBoxStyle::kOk);
    } else if (page.kind == HelpPageKind::kHtml) {
        help_->setHtml(screen_text(page.text));
    } else {
        help_->setPlainText(screen_text(page.text));
    }
    help_->show();
}

CBtnEnh* CCardHelpDlg::button(int id) const {
    return find_control<CBtnEnh>(const_cast<CCardHelpDlg*>(this), id);
}

// An HTML page comes back as its plain text, without the markup.
std::string CCardHelpDlg::shown_help() const {
    return system_text(help_->toPlainText());
}

}  // namespace pos::shell
