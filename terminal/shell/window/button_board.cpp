/*
 * Keeps the buttons in one vector, row by row, so a cell's index is row * columns_ + column
 * wherever a button is made, placed or looked up. Panel records fill the buttons in that same
 * order, while the setters go through button() and ignore a cell outside the board. A click passes
 * through reported_cell() and on to on_touch, if one is set.
 */
#include "terminal/shell/window/button_board.h"

#include "common/ui/control_ids.h"
#include "terminal/shell/window/model/panel_forms.h"

namespace pos::shell {

CButtonBoard::CButtonBoard(QWidget* parent, int columns, std::span<const int> ids)
    : EnginePanel(parent, kBackground), columns_(columns) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* b = new CColorButton(this);
        // The id has to be set first, because SubclassWithColors finds the button by its id among
        // this panel's controls.
        set_control_id(b, ids[i]);
        b->setFocusPolicy(Qt::NoFocus);
        CColorButton::SubclassWithColors(ids[i], this, kFace, kText, kThird, 0);
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        connect(b, &QAbstractButton::clicked, this, [this, row, column] {
            // Asked at the touch and not in the constructor, so that a derived board's override is
            // the one called.
            const auto [r, c] = reported_cell(row, column);
            if (on_touch) on_touch(r, c);
        });
        buttons_.push_back(b);
    }
}

PixelRect CButtonBoard::cell_rect(int row, int column, Size panel) const {
    return board_cell(row, column, rows(), columns_, panel);
}

void CButtonBoard::LayOutKeys() {
    for (int row = 0; row < rows(); ++row) {
        for (int column = 0; column < columns_; ++column) {
            const PixelRect r = cell_rect(row, column, {width(), height()});
            button(row, column)->setGeometry(r.left, r.top, r.width(), r.height());
        }
    }
}

CColorButton* CButtonBoard::button(int row, int column) const {
    // The column needs its own check: with 3 columns, (0, 3) would otherwise give index 3, the
    // first button of row 1. A row past the end is caught by the vector's size below.
    if (row < 0 || column < 0 || column >= columns_) return nullptr;
    const std::size_t i = static_cast<std::size_t>(row * columns_ + column);
    return i < buttons_.size() ? buttons_[i] : nullptr;
}

void CButtonBoard::LoadPanel(std::span<const std::uint8_t> records, ButtonRecord kind) {
    const auto units = read_panel_buttons(records, static_cast<int>(buttons_.size()), kind);
    for (std::size_t i = 0; i < units.size(); ++i) {
        buttons_[i]->SetText(units[i].caption);
        buttons_[i]->SetColors(units[i].face, units[i].text, units[i].face);
    }
}

void CButtonBoard::ShowPanel() {
    EnginePanel::ShowPanel();
    for (CColorButton* b : buttons_) b->update();
}

void CButtonBoard::SetButtonText(int row, int column, std::string_view text) {
    if (CColorButton* b = button(row, column)) b->SetText(text);
}

void CButtonBoard::SetButtonColors(int row, int column, ColourRef face, ColourRef text) {
    if (CColorButton* b = button(row, column)) b->SetColors(face, text, face);
}

}  // namespace pos::shell
