// CActionPanelDlg: the Active panel, one row of four keys (form 187) that show which toggle
// functions are on. A touch sends the code of its position.
#pragma once

#include "terminal/shell/window/button_board.h"

namespace pos::shell {

class CActionPanelDlg : public CButtonBoard {
  public:
    explicit CActionPanelDlg(QWidget* parent);

    // Placed in the strip under the key screen's keys, at its left end, and shown.
    void CreatePanel(const KeyScreenArea& area, ScreenScale scale);
    void LoadPanel(std::span<const std::uint8_t> records) {
        CButtonBoard::LoadPanel(records, ButtonRecord::kPanel);
    }
    void SetButtonText(int position, std::string_view text) {
        CButtonBoard::SetButtonText(0, position, text);
    }
    void SetButtonColors(int position, ColourRef face, ColourRef text) {
        CButtonBoard::SetButtonColors(0, position, face, text);
    }
};

}  // namespace pos::shell
