// CKeypad2Dlg: the entry keypad of the dialogs (form 270). It types into a field of its owner's
// dialog, never into the engine: its digits go into the owner's text and the pad's copy, and both
// are written into the pad's edit and the target field; Enter moves the owner's dialog on to its
// next field; X closes the pad, and the owner makes a new one the next time it needs one.
//
// While the pad shows, a keyboard (or a reader that types) at any widget of the owner's dialog
// is the pad's keyboard: the keys of its accelerator table that it has a key for (digits, Return,
// Backspace) act as at the pad, whichever widget has the focus; other keys go where they would
// without the pad.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <string_view>

#include "terminal/shell/window/model/pad_presses.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace pos::shell {

class CKeypad2Dlg : public QWidget {
  public:
    static constexpr int kCancelled = 2;

    // The pad of the parent dialog; nothing is shown until CreateFor.
    explicit CKeypad2Dlg(QWidget* parent_dialog);

    // Opens the pad 310 pixels right of the parent's origin, aimed at the owner's text and the
    // target field.
    void CreateFor(std::string* owner_text, QLineEdit* target);
    // Re-aims the open pad; with a null text only the target changes.
    void SetTarget(std::string* owner_text, QLineEdit* target);
    void SetPrompt(std::string_view text);
    void Press(int id);
    // The pad's window closed by the system: it ends with result 2 and the closed flag stays.
    void EndDialogCancel();

    bool closed() const { return keys_.closed(); }
    int result() const { return result_; }
    QLineEdit* edit() const { return edit_; }
    QString prompt() const;
    QAbstractButton* key(int id) const;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    // A key going down at a widget of the owner's dialog while the pad shows: true when the pad
    // took it.
    bool take_owners_key(QObject* watched, const QKeyEvent& e);
    void act(EntryKeypad::Action action);
    void rewrite();

    QWidget* parent_dialog_;
    QLineEdit* target_ = nullptr;
    EntryKeypad keys_;
    QLabel* prompt_;
    QLineEdit* edit_;
    std::map<int, QAbstractButton*> buttons_;
    int result_ = 0;
};

}  // namespace pos::shell
