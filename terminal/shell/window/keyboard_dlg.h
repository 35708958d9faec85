// CKeyboardDlg: the on-screen keyboard (form 225). Each key types one byte into the engine
// through the document's PutKey, as a key of the key screen does: letters their capitals (the
// keyboard has no shift key), digits, ',', '.', '/', a space, 21 for "<=", CR for Enter and 20
// for CLEAR (the keyboard covers the key screen's CLEAR). A keyboard's own keys typed while it has
// the focus go where the key screen's go (the engine panel's rule), Return as Enter.
#pragma once

#include <map>

#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/model/key_screen_area.h"
#include "terminal/shell/window/model/pad_presses.h"

class QAbstractButton;

namespace pos::shell {

class CKeyboardDlg : public EnginePanel {
  public:
    static constexpr ColourRef kBackground = colour::kWhite;

    CKeyboardDlg(QWidget* parent, PutKeyFunction put_key);

    // Placed over the key screen, its keys stretched to it, and shown.
    void CreatePanel(const KeyScreenArea& area);
    void Press(int id) { send_pad_key(keyboard_keys(), id, put_key_); }
    QAbstractButton* key(int id) const;

  protected:
    void LayOutKeys() override;

  private:
    PutKeyFunction put_key_;
    std::map<int, QAbstractButton*> keys_;
};

}  // namespace pos::shell
