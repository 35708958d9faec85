// CLogoDlg: the two-picture banner (form 432) that covers the screen: key pictures 99 and 98
// side by side on blue, a caption line ("TIME" until the engine's first text) and a Hide key.
#pragma once

#include <string_view>

#include "common/ui/btn_enh.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/key_pictures.h"

class QLineEdit;

namespace pos::shell {

class CLogoDlg : public EnginePanel {
  public:
    static constexpr ColourRef kBlue = colour::kBlue;
    static constexpr int kLeftPictureSlot = 99;
    static constexpr int kRightPictureSlot = 98;
    static constexpr std::size_t kTextWidth = 29;
    static constexpr int kCancelled = 2;

    CLogoDlg(QWidget* parent, const KeyPictures& pictures);

    // From (1, 1) to the screen's width and height, shown.
    void CreatePanel(ScreenSize screen);
    // The first 29 characters, white on blue.
    void SetText(std::string_view text);
    // Ends the banner with the result (Hide and the close use 2): it hides.
    void EndDialog(int result);

    int result() const { return result_; }
    CBtnEnh* caption() const { return caption_; }
    CBtnEnh* hide_key() const { return hide_; }
    CColorButton2* picture(int id) const;

  private:
    const KeyPictures& pictures_;
    CColorButton2* left_;
    CColorButton2* right_;
    CBtnEnh* caption_;
    CBtnEnh* hide_;
    QLineEdit* edit_;
    int result_ = 0;
};

}  // namespace pos::shell
