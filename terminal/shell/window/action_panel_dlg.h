// CActionPanelDlg: one row of four keys under the top view (form 187). A touch sends the code of
// its position.
#pragma once

#include "terminal/shell/window/button_board.h"

namespace pos::shell {

class CActionPanelDlg : public CButtonBoard {
  public:
    explicit CActionPanelDlg(QWidget* parent);

    // Placed under the top view's layout rectangle, whose bottom edge is given, and shown.
    void CreatePanel(int top_view_bottom);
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
