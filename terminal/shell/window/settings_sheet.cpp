/*
 * Edits the connection settings in a tabbed sheet and hands them back only once they pass the
 * check. The caller's values fill the page when the sheet is built. OK sends the text of both
 * fields through the check, and a pass stores the result and closes the sheet. After Cancel
 * settings() is empty, which tells the caller that there is nothing to take over.
 */
#include "terminal/shell/window/settings_sheet.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/ui/control_ids.h"
#include "common/ui/qt_text.h"
#include "terminal/shell/window/message_box.h"

namespace pos::shell {

CPPage1::CPPage1(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout;
    server_ = new QLineEdit(this);
    set_control_id(server_, kServerNameId);
    server_->setMaxLength(static_cast<int>(kServerNameChars));
    terminal_ = new QLineEdit(this);
    set_control_id(terminal_, kTerminalId);
    // This limits the length only; what the text holds is judged when OK is pressed.
    terminal_->setMaxLength(6);
    form->addRow(QString::fromLatin1(kServerNameLabel), server_);
    form->addRow(QString::fromLatin1(kTerminalLabel), terminal_);
    note_ = new QLabel(QString::fromLatin1(text::kSettingsTakeEffect), this);
    note_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note_);
    layout->addStretch();
}

void CPPage1::set(const ConnectionSettings& settings) {
    server_->setText(screen_text(settings.server));
    terminal_->setText(QString::number(settings.terminal));
}

CPSheet::CPSheet(QWidget* parent, const ConnectionSettings& settings)
    : FormDialog(parent, CPPage1::kFormId, "CPSheet", kCaption) {
    auto* tabs = new QTabWidget(this);
    page_ = new CPPage1(tabs);
    page_->set(settings);
    tabs->addTab(page_, QString::fromLatin1(CPPage1::kCaption));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    set_control_id(buttons->button(QDialogButtonBox::Ok), kIdOk);
    set_control_id(buttons->button(QDialogButtonBox::Cancel), kIdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void CPSheet::accept() {
    const SettingsCheck check = check_connection_settings(system_text(page_->server_name()->text()),
                                                          system_text(page_->terminal()->text()));
    if (!check.settings) {
        // Returning without the base class's accept leaves the typed text in the fields to be
        // corrected.
        show_message_box(this, check.refusal, MessageBoxStyle::kOk);
        return;
    }
    // Stored before the sheet closes, so that settings() is filled when the caller goes on.
    settings_ = check.settings;
    FormDialog::accept();
}

}  // namespace pos::shell
