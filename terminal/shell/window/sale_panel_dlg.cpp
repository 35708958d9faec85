#include "terminal/shell/window/sale_panel_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CSalePanelDlg::CSalePanelDlg(QWidget* parent)
    : CButtonBoard(parent, sale_form::kColumns, sale_form::kIds, [](int i) {
          return sale_form::cell_place(i / sale_form::kColumns, i % sale_form::kColumns);
      }) {
    for (int column = 0; column < sale_form::kColumns; ++column) button(1, column)->hide();
}

void CSalePanelDlg::CreatePanel() {
    Place(sale_form::panel_rect());
    EnginePanel::ShowPanel();
}

std::pair<int, int> CSalePanelDlg::reported_cell(int row, int column) const {
    if (row == 0) return {0, 0};
    return {row, column};
}

}  // namespace pos::shell
