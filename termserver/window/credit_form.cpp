/*
 * Makes controls that carry their dialog id as object name, which is how control() finds them
 * again, and writes values into them with signals blocked. A derived dialog creates its controls
 * through the helpers, connects them, and later updates them through the show_ functions.
 */
#include "termserver/window/credit_form.h"

#include <QSignalBlocker>

#include "termserver/window/touch_check_box.h"

namespace pos::tswindow {

// The length is passed along because a string_view need not end in a null character.
QString latin1_text(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Characters outside Latin-1 do not survive this conversion.
std::string std_text(const QString& s) {
    return s.toLatin1().toStdString();
}

CreditForm::CreditForm(QWidget* parent, int resource, std::string_view caption) : QDialog(parent) {
    setObjectName(QString::number(resource));
    setWindowTitle(latin1_text(caption));
}

QLabel* CreditForm::label(std::string_view s, int id) {
    auto* l = new QLabel(latin1_text(s), this);
    // Keeps Qt from reading a text that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    if (id) l->setObjectName(QString::number(id));
    return l;
}

QLineEdit* CreditForm::edit(int id) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    return e;
}

QComboBox* CreditForm::list(int id, bool with_edit) {
    auto* l = new QComboBox(this);
    l->setObjectName(QString::number(id));
    l->setEditable(with_edit);
    // Otherwise Enter in the edit field would add the typed text to the entries.
    if (with_edit) l->setInsertPolicy(QComboBox::NoInsert);
    return l;
}

QCheckBox* CreditForm::check(int id, std::string_view caption) {
    auto* b = new TouchCheckBox(latin1_text(caption), this);
    b->setObjectName(QString::number(id));
    return b;
}

QPushButton* CreditForm::button(int id, std::string_view caption) {
    auto* b = new QPushButton(latin1_text(caption), this);
    b->setObjectName(QString::number(id));
    // Buttons in a QDialog are auto-default, so a focused one would take the Enter key from OK.
    b->setAutoDefault(false);
    return b;
}

QPushButton* CreditForm::ok_button() {
    QPushButton* b = button(1, "OK");
    b->setDefault(true);
    connect(b, &QPushButton::clicked, this, &QDialog::accept);
    return b;
}

QPushButton* CreditForm::cancel_button() {
    QPushButton* b = button(2, "Cancel");
    connect(b, &QPushButton::clicked, this, &QDialog::reject);
    return b;
}

void CreditForm::show_entries(QComboBox* list, std::span<const std::string> entries) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& e : entries) list->addItem(latin1_text(e));
}

void CreditForm::show_selection(QComboBox* list, int index, std::string_view text) {
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
    // After the index, because choosing an entry overwrites the edit field.
    if (list->isEditable()) list->setEditText(latin1_text(text));
}

void CreditForm::show_text(QLineEdit* edit, std::string_view text) {
    const QString t = latin1_text(text);
    // Leaves an unchanged edit alone, so showing the dialog again does not move its cursor.
    if (edit->text() == t) return;
    const QSignalBlocker quiet(edit);
    edit->setText(t);
    // A text put in shows from its start, as the operator reads it.
    edit->setCursorPosition(0);
}

void CreditForm::show_check(QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

}  // namespace pos::tswindow
