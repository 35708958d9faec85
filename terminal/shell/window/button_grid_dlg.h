// CButtonGridDlg: the preset grid (form 101), 5 rows of 10 colour keys laid out from the engine's
// preset record (ButtonGridLayout): a tall panel at the screen's right, the five rows side by side
// and the ten keys of each top down, each key at its cell's place whatever the page holds. A
// touch on a key sends the code of its origin cell; while the preset editor runs with the grid as
// its canvas, the editor gets the touched cell instead.
#pragma once

#include <QFont>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/key_pictures.h"
#include "terminal/shell/window/model/button_grid_layout.h"
#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

// The preset editor, which takes the grid's touches while it runs.
class PresetEditor {
  public:
    virtual ~PresetEditor() = default;
    virtual void EditPresetButton(int row, int column) = 0;
};

class CButtonGridDlg : public EnginePanel {
  public:
    static constexpr int kRows = ButtonGridLayout::kRows;
    static constexpr int kColumns = ButtonGridLayout::kColumns;
    static constexpr ColourRef kBackground = 0xC3FFFF;
    static constexpr ColourRef kInitialFace = colour::kDarkRed;
    static constexpr ColourRef kInitialText = colour::kWhite;
    static constexpr int kEdgeDepth = 3;
    static constexpr int kCaptionFontHeight = 20;

    // `queue_key` hands a touched cell's code to the document; `pictures` are the document's.
    CButtonGridDlg(ScreenSize screen, QWidget* parent, std::function<void(int row, int column)> queue_key,
                   const KeyPictures& pictures);

    // Every key back to one hidden cell, edit mode off; the grid placed at `place`
    // (grid_form::panel_rect), and shown.
    void CreatePanel(const PixelRect& place);
    void LoadButtons(std::span<const std::uint8_t> record);
    // Shown with the normal show command, the 50 keys redrawn.
    void ShowPanel();
    void SetButtonText(int row, int column, std::string_view text);
    void SetButtonColors(int row, int column, ColourRef face, ColourRef text);
    void ShowButton(int row, int column, bool visible);
    void RedrawButton(int row, int column);
    void OnCellTouched(int row, int column);

    // The editor that takes the touches (edit mode); null ends it.
    void SetEditMode(PresetEditor* editor) { editor_ = editor; }
    bool edit_mode() const { return editor_ != nullptr; }

    CColorButton2* button(int row, int column) const;
    CColorButton2* extra_button(int row, int column) const;
    const ButtonGridLayout& layout() const { return layout_; }

  protected:
    // Each cell's key (and extra key) at its cell, one cell in size.
    void LayOutKeys() override;

  private:
    CColorButton2* make_button(int id, int row, int column);
    void show_picture(CColorButton2& b, int picture);

    std::function<void(int, int)> queue_key_;
    const KeyPictures& pictures_;
    PresetEditor* editor_ = nullptr;
    QFont caption_font_;
    std::array<CColorButton2*, kRows * kColumns> buttons_{};
    std::array<CColorButton2*, kRows * kColumns> extras_{};
    ButtonGridLayout layout_;
};

}  // namespace pos::shell
