// CSalePanelDlg: the 2 x 3 sale panel (form 168). Row 1 stays hidden, and the three buttons of
// row 0 all stand for cell (0, 0): whichever of them is touched, the engine gets unit 0's code.
#pragma once

#include "terminal/shell/window/button_board.h"

namespace pos::shell {

class CSalePanelDlg : public CButtonBoard {
  public:
    explicit CSalePanelDlg(QWidget* parent);

    // Placed in the strip under the key screen's keys, at its right end, and shown.
    void CreatePanel(const KeyScreenArea& area, ScreenScale scale);
    void LoadPanel(std::span<const std::uint8_t> records) {
        CButtonBoard::LoadPanel(records, ButtonRecord::kSale);
    }

  protected:
    std::pair<int, int> reported_cell(int row, int column) const override;
    PixelRect cell_rect(int row, int column, Size panel) const override;
};

}  // namespace pos::shell
