// TouchKeys: the on-screen keys of the terminal's dialogs. A counter terminal has no keyboard, so
// wherever a dialog's edit field is touched its keys come up beside the dialog: the digit
// pad for a field whose validator takes no letter (a number, a count, an amount), the keyboard
// of form 225's keys for any other. A key types into the field as the keyboard's key would (the
// field's validator and length still hold); "<<--" or "<=" rubs out, Enter is the keyboard's
// Return (the dialog's own: its next field, a number's look-up) and X (the keyboard's Close) puts
// the keys away until a field is touched again. When the focus moves on, the keys follow it.
//
// The keys stand where they cover none of the dialog when the screen has room beside it, else
// over the dialog where they hide neither its buttons nor the field being typed (keys_place).
// Each dialog gets its own keys as a child window, so that they take touches while the dialog
// runs modally and go with the dialog.
//
// install_touch_keys() watches the whole program; a dialog or field with a pad of its own (the
// sign-on digits, the entry keypad of the card form and of the inventory form's two entries)
// says so with keeps_own_pad().
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <map>
#include <vector>

class QAbstractButton;

namespace pos::shell {

class TouchKeys : public QWidget {
  public:
    enum class Layout { kDigits, kKeyboard };

    // The keys of `dialog`, built the first time a field of it asks for them.
    static TouchKeys* of(QWidget* dialog);
    // The keys of `dialog` when it has them.
    static TouchKeys* find(const QWidget* dialog);

    // Types into `field` from now on, laid out for what it takes, placed clear of the dialog
    // (or of the field) and shown.
    void aim(QLineEdit* field);
    // A touch on the key of the caption (as the key shows it); false when no such key shows.
    bool press(const QString& caption);

    Layout layout() const { return layout_; }
    QLineEdit* target() const { return target_; }
    QAbstractButton* key(const QString& caption) const;

    // What a field takes decides the layout: digits when its validator refuses a letter or its
    // form marked it (wants_digit_pad).
    static Layout layout_for(const QLineEdit* field);

  protected:
    bool event(QEvent* e) override;

  private:
    explicit TouchKeys(QWidget* dialog);
    void build(Layout layout);
    void type(char code);
    void place();

    QWidget* dialog_;
    QPointer<QLineEdit> target_;
    Layout layout_ = Layout::kKeyboard;
    bool built_ = false;
    std::map<QString, QAbstractButton*> keys_;
};

// Where keys of `keys` size stand on `screen` (all rectangles in the screen's pixels) for the
// dialog at `dialog` while `field` is typed into, its buttons at `buttons`: beside the dialog
// (below, above, right, left) where the screen has room; else on the half of the screen the
// field is not on, clear of the field, unless they would hide a button there; else as near that
// place as they hide no button and not the field, over as little of the dialog as can be; else
// (no such place) on that half, clear of the field.
QPoint keys_place(const QRect& screen, const QRect& dialog, const QSize& keys, const QRect& field,
                  const std::vector<QRect>& buttons);

// Watches every window of the program for a touch on an edit field of a dialog, which brings up
// that dialog's keys; while they show they follow the focus from field to field. Once per program; later
// calls do nothing.
void install_touch_keys();

// Marks a field that takes a number though it refuses no letter as typed (its form reads the
// number when it is saved): it gets the digit pad.
void wants_digit_pad(QLineEdit* field);

// Marks a dialog, or one field of a dialog, that shows a pad of its own: no TouchKeys come up
// for it.
void keeps_own_pad(QWidget* dialog_or_field);

}  // namespace pos::shell
