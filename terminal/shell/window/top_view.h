// CTopView: the frame's top row, the operator's display of the engine's message line, prompt
// and entry line and a 50-character line, in four fields that keep their last 30 or 50
// characters (requests 2 to 5 add a character, 12 to 15 a text).
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>

#include "common/ui/btn_enh.h"
#include "common/uimodel/screen_geometry.h"
#include "terminal/shell/window/model/top_view_fields.h"

namespace pos::shell {

class CTopView : public QWidget {
  public:
    CTopView(ScreenSize screen, QWidget* parent = nullptr);

    void AppendChar(int field, std::uint8_t c);
    void AppendText(int field, std::string_view text);
    void AppendChar1(std::uint8_t c) { AppendChar(1, c); }
    void AppendChar2(std::uint8_t c) { AppendChar(2, c); }
    void AppendChar3(std::uint8_t c) { AppendChar(3, c); }
    void AppendChar4(std::uint8_t c) { AppendChar(4, c); }
    void AppendText1(std::string_view text) { AppendText(1, text); }
    void AppendText2(std::string_view text) { AppendText(2, text); }
    void AppendText3(std::string_view text) { AppendText(3, text); }
    void AppendText4(std::string_view text) { AppendText(4, text); }

    // The rectangle the frame takes the top row's height from (0 high below 800 x 600).
    const PixelRect& layout_rect() const { return layout_; }
    const TopViewFields& fields() const { return fields_; }
    CBtnEnh* control(int field) const;

  private:
    void show_field(int field);

    TopViewFields fields_;
    std::array<CBtnEnh*, TopViewFields::kFields> controls_{};
    PixelRect layout_;
};

}  // namespace pos::shell
