#include "terminal/shell/window/action_panel_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CActionPanelDlg::CActionPanelDlg(QWidget* parent)
    : CButtonBoard(parent, action_form::kButtons, action_form::kIds) {}

void CActionPanelDlg::CreatePanel(const KeyScreenArea& area, ScreenScale scale) {
    Place(action_form::panel_rect(area, scale));
    EnginePanel::ShowPanel();
}

}  // namespace pos::shell
