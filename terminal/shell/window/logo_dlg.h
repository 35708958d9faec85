// CLogoDlg: the two-picture banner (form 432) that covers the screen: key pictures 99 and 98
// side by side on blue, a caption line ("TIME" until the engine's first text) and a Hide key.
#pragma once

#include <optional>
#include <string_view>

#include "common/ui/btn_enh.h"
#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/key_pictures.h"

class QLineEdit;
class QMouseEvent;
class QPoint;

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
    // A touch on the banner anywhere but its Hide key was meant for the screen it covers (the
    // banner may come up between a person's look and his touch): the banner goes and the touch
    // lands where it would have without it.
    void PassTouchUnder(const QPoint& global);
    // A panel shown over the banner (the keypad of the prompt under it, in the parent's pixels):
    // the row of the caption and the Hide key stands under it (or over it, where the banner has
    // no room below), so that Hide stays whole in reach. None: where the form has them.
    void KeepHideClearOf(std::optional<PixelRect> over);

    int result() const { return result_; }
    CBtnEnh* caption() const { return caption_; }
    CBtnEnh* hide_key() const { return hide_; }
    CColorButton2* picture(int id) const;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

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
