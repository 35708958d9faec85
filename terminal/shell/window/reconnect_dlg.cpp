/*
 * Asks one question and ends with the id of the button pressed as the dialog's result, so the
 * caller compares that result with kRetry and kExitProgram instead of accepted or rejected.
 */
#include "terminal/shell/window/reconnect_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/control_ids.h"
#include "terminal/shell/window/program_style.h"

namespace pos::shell {

CReconnectDlg::CReconnectDlg(QWidget* parent) : FormDialog(parent, kFormId, "CReconnectDlg", kCaption) {
    setFont(program_message_font());
    auto* text = new QLabel(QString::fromLatin1(kText), this);
    retry_ = new QPushButton(QStringLiteral("Retry"), this);
    set_control_id(retry_, kRetry);
    retry_->setDefault(true);
    connect(retry_, &QPushButton::clicked, this, [this] { done(kRetry); });
    exit_ = new QPushButton(QStringLiteral("Exit Program"), this);
    set_control_id(exit_, kExitProgram);
    connect(exit_, &QPushButton::clicked, this, [this] { done(kExitProgram); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retry_);
    buttons->addWidget(exit_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // Both buttons can take the keyboard, so the focus starts on Retry: a Space pressed without
    // looking then repeats the attempt.
    retry_->setFocus(Qt::OtherFocusReason);
}

}  // namespace pos::shell
