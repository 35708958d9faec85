// CKeyboardDlg: the on-screen keyboard (form 225). Each key types one byte into the engine
// through the document's PutKey, as a key of the key screen does: letters their capitals (the
// keyboard has no shift key), digits, ',', '.', a space, 21 for "<=" and CR for Enter. A
// keyboard's own keys do nothing on it.
#pragma once

#include <map>

#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/model/pad_presses.h"

class QAbstractButton;

namespace pos::shell {

class CKeyboardDlg : public EnginePanel {
  public:
    static constexpr ColourRef kBackground = colour::kWhite;

    CKeyboardDlg(QWidget* parent, PutKeyFunction put_key);

    // Placed 120 pixels down from the form's position, and shown.
    void CreatePanel();
    void Press(int id) { send_pad_key(keyboard_keys(), id, put_key_); }
    QAbstractButton* key(int id) const;

  private:
    PutKeyFunction put_key_;
    std::map<int, QAbstractButton*> keys_;
};

}  // namespace pos::shell
