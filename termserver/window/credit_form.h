// What the credit settings' dialogs share: controls made with their dialog ids as object names,
// the texts of the settings (Latin-1, as stored) in and out of the controls, and a list or edit
// refilled without calling back into the dialog that reacts to its changes.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pos::tswindow {

QString latin1_text(std::string_view s);
std::string std_text(const QString& s);

class CreditForm : public QDialog {
  public:
    CreditForm(QWidget* parent, int resource, std::string_view caption);

    // The control of dialog id `id`, or null.
    template <class W>
    W* control(int id) const {
        return findChild<W*>(QString::number(id));
    }

  protected:
    // A static text, with its id when it has one.
    QLabel* label(std::string_view s, int id = 0);
    QLineEdit* edit(int id);
    // A drop-down list, or with `with_edit` a combo box whose edit field takes any text.
    QComboBox* list(int id, bool with_edit = false);
    QCheckBox* check(int id, std::string_view caption);
    QPushButton* button(int id, std::string_view caption);
    // OK (1) and Cancel (2), OK the default button.
    QPushButton* ok_button();
    QPushButton* cancel_button();

    // Shows the texts without a change signal reaching the dialog.
    static void show_entries(QComboBox* list, std::span<const std::string> entries);
    static void show_selection(QComboBox* list, int index, std::string_view text);
    static void show_text(QLineEdit* edit, std::string_view text);
    static void show_check(QCheckBox* box, bool on);
};

}  // namespace pos::tswindow
