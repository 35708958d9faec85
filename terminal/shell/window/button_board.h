// A board of plain colour buttons that the engine loads from its button records: the sale panel
// (2 x 3), the edits panel (4 x 3) and the action panel (one row of 4). The buttons are kept row
// by row and spread over the panel's room whenever it is placed; a button's caption and colours
// are set by row and column, and a touch reports the cell that the board says it stands for.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "terminal/shell/window/colour_button.h"
#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/model/panel_buttons.h"
#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

class CButtonBoard : public EnginePanel {
  public:
    static constexpr ColourRef kFace = colour::kWhite;
    static constexpr ColourRef kText = colour::kNearBlack;
    static constexpr ColourRef kThird = colour::kGrey;
    static constexpr ColourRef kBackground = 0xC0C0C0;

    // The buttons of the ids, row by row, `columns` to a row.
    CButtonBoard(QWidget* parent, int columns, std::span<const int> ids);

    // Caption = the unit's caption, colours from the unit (third = face), for each unit in order.
    void LoadPanel(std::span<const std::uint8_t> records, ButtonRecord kind);
    // Shown with the normal show command, every button redrawn.
    void ShowPanel();
    void SetButtonText(int row, int column, std::string_view text);
    void SetButtonColors(int row, int column, ColourRef face, ColourRef text);

    CColorButton* button(int row, int column) const;
    int rows() const { return static_cast<int>(buttons_.size()) / columns_; }
    int columns() const { return columns_; }

    // A touch on the button of a cell; the board reports the cell it stands for.
    std::function<void(int row, int column)> on_touch;

  protected:
    // Which cell a touch on the button of (row, column) reports; the cell itself unless a board
    // says otherwise.
    virtual std::pair<int, int> reported_cell(int row, int column) const { return {row, column}; }
    // Where the button of (row, column) goes in a panel of `panel` pixels: the cells spread evenly
    // unless a board says otherwise.
    virtual PixelRect cell_rect(int row, int column, Size panel) const;
    void LayOutKeys() override;

  private:
    int columns_;
    std::vector<CColorButton*> buttons_;
};

}  // namespace pos::shell
