// CKeypadDlg: the numeric keypad (form 209), laid out over the key screen's free area in two rows
// of keys as large as the area allows (keypad_form::layout). Its keys and the keyboard's digits,
// ';', '=', '?', Ctrl+V and Enter (accelerator table 338) type into the engine through the
// document's PutKey; the pad shows the engine's prompt and echoes what was typed (NumericKeypad).
#pragma once

#include <QFont>
#include <functional>
#include <map>
#include <string_view>

#include "common/ui/btn_enh.h"
#include "terminal/shell/window/engine_panel.h"
#include "terminal/shell/window/model/key_screen_area.h"
#include "terminal/shell/window/model/pad_presses.h"

class QAbstractButton;
class QLineEdit;

namespace pos::shell {

class CKeypadDlg : public EnginePanel {
  public:
    static constexpr ColourRef kBackground = colour::kWhite;

    CKeypadDlg(QWidget* parent, PutKeyFunction put_key);

    // Placed over the key screen's free area and shown; 1 once created.
    int CreatePanel(const KeyScreenArea& area);
    // The same at a place of the key screen's free area.
    int CreatePanel(const PixelRect& place);
    // The engine's entry: its maximum length and prompt; the entry empties, the pad shows and
    // takes the focus.
    void SetMode(int max_length, int prompt_number, std::string_view prompt);
    // Maximum length 0, the prompt emptied, the pad hidden (the entry stays).
    void HidePanel();
    // A touch on the key of the id.
    void Press(int id);

    const NumericKeypad& keys() const { return keypad_; }
    std::string prompt() const { return prompt_->GetCaption(); }
    const QWidget* prompt_box() const { return prompt_; }
    QString display() const;
    QAbstractButton* key(int id) const;
    CBtnEnh* back_key() const { return back_; }

    // A key the pad does not take goes on by the panel's pass_on (the key screen's key table): a
    // letter, a point or a function key typed at a prompt still reaches the engine.

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void LayOutKeys() override;

  private:
    void show_entry();

    NumericKeypad keypad_;
    QFont entry_font_;
    QFont key_font_;
    QFont prompt_font_;
    // The prompt's font shrunk until its wrapped lines fit its box (a long prompt lost its top
    // line).
    void FitPromptFont();
    CBtnEnh* prompt_ = nullptr;
    CBtnEnh* back_ = nullptr;
    QLineEdit* entry_ = nullptr;
    std::map<int, QAbstractButton*> keys_;
};

}  // namespace pos::shell
