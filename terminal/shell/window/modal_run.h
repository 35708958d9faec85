// The program's modal dialogs: each keeps its form's id and the system's dialog results (IDOK 1,
// IDCANCEL 2, or the button's own id), and runs through one function, so that a test drives the
// real dialog (its buttons, fields and keys) while it runs instead of an operator.
#pragma once

#include <QDialog>
#include <functional>

class QEvent;
class QLineEdit;
class QPushButton;
#include <string_view>

namespace pos::shell {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class FormDialog : public QDialog {
  public:
    // `name` is the dialog's class name, which tests find it by.
    FormDialog(QWidget* parent, int form_id, std::string_view name, std::string_view caption);

    int form_id() const { return form_id_; }

    // The form's OK button (IDOK, the default button: Enter presses it), which runs `on_ok` (none:
    // the dialog ends with IDOK), and its Cancel button (IDCANCEL), which ends it with IDCANCEL.
    struct OkCancel {
        QPushButton* ok;
        QPushButton* cancel;
    };
    OkCancel make_ok_cancel(std::function<void()> on_ok = {});
    // Enter ends with IDOK, Escape and the window's close with IDCANCEL, as a dialog's always did.
    void accept() override { done(kIdOk); }
    void reject() override { done(kIdCancel); }

  private:
    int form_id_;
};

// A form's field that selects its whole text when it is entered, so that what is typed next
// replaces it. The form's event filter passes each of the field's events. The selection waits
// until the event that gave the focus is done (a touch's press places the cursor after the focus
// came), but never past the field's first key: keys typed at once after the touch, before the
// event loop came round, would otherwise be selected and then replaced by the next ones. The
// focus given back to the field when its window is active again (the touch keys or a box shown
// meanwhile, a menu closed) is no entry: what was typed stays as it was.
void select_on_entry(QLineEdit& field, const QEvent& event);

// A test's hand on the dialogs: called with each dialog once it runs. A dialog that the driver
// leaves running is then ended with Escape, so that no test ever waits for a person.
using ModalDriver = std::function<void(QDialog&)>;
void set_modal_driver(ModalDriver driver);

// Runs the dialog modally and returns how it ended; the window it was opened over is then the
// active one again, with the keyboard.
int run_modal(QDialog& dialog);

// Ends every modal dialog and message box that is running, as Escape would (the program is
// closing under them).
void end_modal_dialogs();

}  // namespace pos::shell
