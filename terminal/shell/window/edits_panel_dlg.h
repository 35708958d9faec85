// CEditsPanelDlg: the 4 x 3 edits panel (form 165). The engine fills it; a touch sends the code of
// its cell.
#pragma once

#include "terminal/shell/window/button_board.h"

namespace pos::shell {

class CEditsPanelDlg : public CButtonBoard {
  public:
    explicit CEditsPanelDlg(QWidget* parent);

    // Placed over the key screen's free area, and shown.
    void CreatePanel(const KeyScreenArea& area);
    void LoadPanel(std::span<const std::uint8_t> records) {
        CButtonBoard::LoadPanel(records, ButtonRecord::kPanel);
    }
};

}  // namespace pos::shell
