/*
 * Shows one help page in a read-only viewer. The constructor only builds the widgets; the caller
 * must set the file name and then call OnInitDialog, which reads the page and fills the viewer as
 * HTML or as plain text. ShowHelpFile goes through these steps and runs the dialog modally.
 */
#include "terminal/shell/window/help_file_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/message_box.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

}  // namespace

CHelpFileDlg::CHelpFileDlg(QWidget* parent) : FormDialog(parent, kFormId, "CHelpFileDlg", kCaption) {
    auto* layout = new QVBoxLayout(this);
    viewer_ = new QTextBrowser(this);
    set_control_id(viewer_, kRichEditId);
    viewer_->setReadOnly(true);
    // A page is shown, never followed: its links go nowhere.
    viewer_->setOpenLinks(false);
    viewer_->setOpenExternalLinks(false);
    viewer_->setFont(program_message_font());
    layout->addWidget(viewer_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    set_control_id(buttons->button(QDialogButtonBox::Cancel), kIdCancel);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    resize(kWidth, kHeight);
}

bool CHelpFileDlg::OnInitDialog() {
    // Cleared before the read, so that a page that is not found cannot leave an earlier one on
    // show.
    viewer_->clear();
    const HelpPage page = read_help_page(file_name_);
    if (!page.found) {
        show_message_box(parentWidget(), kInformationNotAvailable, MessageBoxStyle::kOk);
        return false;
    }
    if (page.kind == HelpPageKind::kHtml) {
        viewer_->setHtml(screen_text(page.text));
    } else {
        viewer_->setPlainText(screen_text(page.text));
    }
    return true;
}

std::string CHelpFileDlg::shown_text() const {
    return system_text(viewer_->toPlainText());
}

void ShowHelpFile(std::string_view windows_path) {
    CHelpFileDlg viewer(nullptr);
    viewer.set_file_name(std::string(windows_path));
    // The answer is not used: for a missing page the message box comes first, and the empty viewer
    // then still runs until the user closes it.
    viewer.OnInitDialog();
    run_modal(viewer);
}

}  // namespace pos::shell
