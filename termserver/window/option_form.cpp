/*
 * Builds an option dialog's controls and carries their values between the screen and the form's
 * members. A derived constructor calls the make_ and add_ functions, which fill each control from
 * its member and queue a function that writes it back later. Edit fields queue in fields_, where a
 * save can refuse; check boxes and lists queue in savers_, where it cannot. accept() runs both
 * queues, then the members' own check, then commit(). The queued functions hold references, so the
 * members must stay in place while the form can still be accepted.
 */
#include "termserver/window/option_form.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "termserver/backoffice/report_options.h"
#include "termserver/window/touch_check_box.h"

namespace pos::tswindow {

namespace {
namespace option_form {

QString latin1(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// A dialog's text doubles the ampersand that it shows.
QString shown_text(std::string_view s) {
    // "Time && Attendence Reports" comes out with a single ampersand.
    QString t = latin1(s);
    t.replace(QLatin1String("&&"), QLatin1String("&"));
    return t;
}

}  // namespace option_form
}  // namespace

OptionForm::OptionForm(QWidget* parent, int resource, std::string_view caption, MessageBoxes& boxes)
    : QDialog(parent), resource_(resource), boxes_(boxes), layout_(new QVBoxLayout(this)) {
    setWindowTitle(option_form::latin1(caption));
    setObjectName(QString::number(resource));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // accept() is virtual, so this reaches OptionForm::accept() and its checks, not QDialog's
    // plain close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_->addWidget(buttons);
}

QLabel* OptionForm::text(std::string_view s) {
    auto* label = new QLabel(option_form::shown_text(s), this);
    // Without this Qt guesses whether a text is rich text and could take a "<" for a tag.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QBoxLayout* OptionForm::target() {
    return group_ ? group_ : layout_;
}

void OptionForm::add_row(std::initializer_list<QWidget*> items) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : items) row->addWidget(w);
    row->addStretch();
    // Rows go above the buttons, which the constructor placed last.
    if (group_) {
        group_->addLayout(row);
    } else {
        // With only the buttons in the layout count() is 1 and the row goes in at 0; the next one
        // goes in at 1.
        layout_->insertLayout(layout_->count() - 1, row);
    }
}

void OptionForm::add_line(std::string_view s) {
    add_row({text(s)});
}

void OptionForm::begin_group(std::string_view title) {
    auto* box = new QGroupBox(option_form::shown_text(title), this);
    group_ = new QVBoxLayout(box);
    layout_->insertWidget(layout_->count() - 1, box);
}

void OptionForm::end_group() {
    group_ = nullptr;
}

IntegerCheck OptionForm::range_check(long lo, long hi) {
    // The limits are captured by value because the check runs at OK, long after this call has
    // returned.
    return [lo, hi](std::string_view s, std::string* m) {
        return backoffice::check_integer_field(s, lo, hi, m);
    };
}

QLineEdit* OptionForm::make_field(int id, const std::string& shown, FieldRule rule,
                                  std::function<bool(std::string_view, std::string*)> save) {
    auto* edit = new QLineEdit(option_form::latin1(shown), this);
    edit->setObjectName(QString::number(id));
    // A limit of 0 must skip the call: a maximum length of 0 would let nothing be typed.
    if (rule.max_chars > 0) edit->setMaxLength(rule.max_chars);
    if (rule.digits_only) {
        // The pattern also accepts an empty text, so an emptied field still reaches its save
        // function at OK.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    if (rule.upper_case) {
        // textEdited comes from the user's typing and not from setText(), so the correction below
        // does not trigger itself.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const QString upper = t.toUpper();
            if (upper == t) return;
            // setText() moves the cursor to the end, which would disturb typing in the middle of a
            // text.
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        });
    }
    fields_.push_back({edit, std::move(save)});
    return edit;
}

QLineEdit* OptionForm::make_text(int id, std::string& member, FieldRule rule) {
    // This save never refuses; a text that needs a test has to get it in check_members().
    return make_field(id, member, rule, [&member](std::string_view s, std::string*) {
        member.assign(s);
        return true;
    });
}

QCheckBox* OptionForm::add_check(int id, std::string_view label, int& member) {
    auto* box = new TouchCheckBox(option_form::shown_text(label), this);
    box->setObjectName(QString::number(id));
    box->setChecked(member != 0);
    // Any nonzero member opens checked but is stored as 1, so a 5 becomes 1 after OK.
    savers_.push_back([box, &member] { member = box->isChecked() ? 1 : 0; });
    target()->addWidget(box);
    return box;
}

QComboBox* OptionForm::make_list(int id, std::span<const char* const> names, std::string_view selected,
                                 int& member, std::function<int(std::string_view)> code_of) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::number(id));
    for (const char* name : names) list->addItem(QString::fromLatin1(name));
    // A name that is not in the list gives index -1: the list opens with nothing chosen, and
    // code_of gets an empty text unless the user picks an entry.
    list->setCurrentIndex(list->findText(option_form::latin1(selected)));
    savers_.push_back(
        [list, &member, code_of] { member = code_of(list->currentText().toLatin1().toStdString()); });
    return list;
}

void OptionForm::add_radio_pair(int first_id, std::string_view first, int second_id, std::string_view second,
                                bool first_checked, std::function<void()> on_first,
                                std::function<void()> on_second) {
    auto* a = new QRadioButton(option_form::shown_text(first), this);
    auto* b = new QRadioButton(option_form::shown_text(second), this);
    a->setObjectName(QString::number(first_id));
    b->setObjectName(QString::number(second_id));
    (first_checked ? a : b)->setChecked(true);
    // clicked comes from a click and not from setChecked() above, so opening the dialog calls
    // neither function; the caller sets the members to match the button checked first.
    connect(a, &QRadioButton::clicked, this, [on_first] { on_first(); });
    connect(b, &QRadioButton::clicked, this, [on_second] { on_second(); });
    target()->addWidget(a);
    target()->addWidget(b);
}

void OptionForm::refuse(const std::string& message, QWidget* focus) {
    boxes_.box(this, message, Buttons::kOk);
    if (focus) focus->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
}

void OptionForm::accept() {
    // Fields are taken in the order they were made, and the first refusal ends the attempt.
    // Earlier fields have then already written their members, but commit() has not run, and the
    // next OK takes every field again.
    for (Field& f : fields_) {
        std::string message;
        if (!f.save(f.edit->text().toLatin1().toStdString(), &message)) {
            refuse(message, f.edit);
            return;
        }
    }
    for (auto& save : savers_) save();
    // This check comes after all values are written, so it can compare members with each other.
    // Its message belongs to no single control, hence no focus.
    if (std::optional<std::string> message = check_members()) {
        refuse(*message, nullptr);
        return;
    }
    commit();
    QDialog::accept();
}

}  // namespace pos::tswindow
