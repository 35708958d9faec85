/*
 * Builds a hidden frameless tool window around one empty list box.
 */
#include "terminal/shell/window/list_box_panel_dlg.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "common/ui/control_ids.h"

namespace pos::shell {

CListBoxPanelDlg::CListBoxPanelDlg(QWidget* view) : QWidget(view, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("CListBoxPanelDlg"));
}

bool CListBoxPanelDlg::CreatePanel() {
    // The list's pointer marks the panel as built, so a repeated call adds no second list or
    // layout.
    if (list_) return true;
    list_ = new QListWidget(this);
    set_control_id(list_, kListId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    hide();
    return true;
}

}  // namespace pos::shell
