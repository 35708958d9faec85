/*
 * Builds a fixed text box out of a two-column grid: the icon at the top left, the text lines
 * stacked beside it, and below them an OK button across both columns that accepts the dialog.
 */
#include "termserver/window/about_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace pos::tswindow {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About TKV_TS"));
    auto* grid = new QGridLayout(this);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);

    // Made without a parent: addLayout below hands it to the grid, which owns it from then on.
    auto* text = new QVBoxLayout;
    // The date stands two lines below the version.
    const char* lines[] = {"TKV_TS Version 3.8.15",
                           "",
                           "10--AUG-2004   08:45",
                           "Modifications:",
                           "1) Modified to Support WIN2000/XP",
                           "2) Release Concurrency on disconnected Terminals",
                           "3) Add JBC to Credit Card Verification List"};
    // Each string gets a label of its own, the empty one too; the dialog, as their parent, deletes
    // them.
    for (const char* line : lines) text->addWidget(new QLabel(QString::fromLatin1(line), this));
    grid->addLayout(text, 0, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 1, 0, 1, 2);
    setModal(true);
}

}  // namespace pos::tswindow
