#include "terminal/shell/window/edits_panel_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CEditsPanelDlg::CEditsPanelDlg(QWidget* parent)
    : CButtonBoard(parent, edits_form::kColumns, edits_form::kIds, [](int i) {
          return edits_form::cell_place(i / edits_form::kColumns, i % edits_form::kColumns);
      }) {}

void CEditsPanelDlg::CreatePanel() {
    Place(edits_form::panel_rect());
    EnginePanel::ShowPanel();
}

}  // namespace pos::shell
