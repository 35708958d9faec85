#include "terminal/shell/window/action_panel_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CActionPanelDlg::CActionPanelDlg(QWidget* parent)
    : CButtonBoard(parent, action_form::kButtons, action_form::kIds, action_form::button_place) {}

void CActionPanelDlg::CreatePanel(int top_view_bottom) {
    Place(action_form::panel_rect(top_view_bottom));
    EnginePanel::ShowPanel();
}

}  // namespace pos::shell
