/*
 * Builds the edits panel from its form's columns and key ids, and lays it out over the given area
 * before showing it.
 */
#include "terminal/shell/window/edits_panel_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CEditsPanelDlg::CEditsPanelDlg(QWidget* parent)
    : CButtonBoard(parent, edits_form::kColumns, edits_form::kIds) {}

void CEditsPanelDlg::CreatePanel(const KeyScreenArea& area) {
    Place(edits_form::panel_rect(area));
    EnginePanel::ShowPanel();
}

}  // namespace pos::shell
