#include "terminal/shell/window/about_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "common/ui/control_ids.h"

namespace pos::shell {

CAboutDlg::CAboutDlg(QWidget* parent) : FormDialog(parent, kFormId, "CAboutDlg", "About Pelmora") {
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(new QLabel(QString::fromLatin1(kVersionText), this), 0, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, kIdOk);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    grid->addWidget(ok, 1, 0, 1, 2, Qt::AlignCenter);
}

}  // namespace pos::shell
