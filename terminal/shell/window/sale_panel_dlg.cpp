/*
 * Fits the general button board to the sale panel by giving its grid, its place on the key screen,
 * the bounds of its cells and the cell a touch is reported as.
 */
#include "terminal/shell/window/sale_panel_dlg.h"

#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CSalePanelDlg::CSalePanelDlg(QWidget* parent)
    : CButtonBoard(parent, sale_form::kColumns, sale_form::kIds) {
    for (int column = 0; column < sale_form::kColumns; ++column) button(1, column)->hide();
}

void CSalePanelDlg::CreatePanel(const KeyScreenArea& area, ScreenScale scale) {
    Place(sale_form::panel_rect(area, scale));
    EnginePanel::ShowPanel();
}

PixelRect CSalePanelDlg::cell_rect(int row, int column, Size panel) const {
    return sale_form::cell_rect(row, column, panel);
}

std::pair<int, int> CSalePanelDlg::reported_cell(int row, int column) const {
    if (row == 0) return {0, 0};
    return {row, column};
}

}  // namespace pos::shell
