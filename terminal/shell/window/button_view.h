// CButtonView: the key screen, the frame's bottom row. Its fourteen shown keys are placed from
// the form by the screen's scale; every touch or keyboard key becomes bytes in the document's
// input queue through the key table. The twelve programmable keys take their captions (or arrow
// pictures) from the engine's request 50; ENTER enables them all again.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "terminal/shell/window/colour_button2.h"
#include "terminal/shell/window/model/key_screen.h"
#include "common/uimodel/screen_geometry.h"
#include "terminal/shell/window/pos_device_seam.h"

namespace pos::shell {

class CButtonView : public QWidget {
  public:
    static constexpr int kMsrTries = 10;
    static constexpr int kMsrPauseMs = 100;

    // `put_key` is the document's PutKey.
    CButtonView(ScreenSize screen, std::function<void(std::uint8_t)> put_key, QWidget* parent = nullptr);

    // The start-up after the frame is built: the device window, the card reader.
    void OnInitialUpdate(PosDeviceStart& devices);

    void SetProgramKeyCaptions(const std::array<std::string, kProgramKeys>& captions);
    // A touch on the key of the id (also what the keyboard's accelerators do).
    void Press(int id);
    void EnableProgramKeys(bool enabled);

    // The rectangle the frame takes the key row's height from.
    const PixelRect& layout_rect() const { return layout_; }
    CColorButton2* key(int id) const;
    bool card_reader_online() const { return card_reader_online_; }

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

  private:
    void place_keys(ScreenSize screen);

    KeyScreen keys_;
    std::map<int, CColorButton2*> buttons_;
    PixelRect layout_;
    QFont key_font_;
    bool card_reader_online_ = false;
};

}  // namespace pos::shell
