// The small option dialogs of the back-office menu, built from one form: rows of labels, edit
// fields and hints, check boxes (in a titled group where the dialog has one), lists and a pair of
// radio buttons, over OK and Cancel. Each control carries its dialog id as its object name. The
// fields edit a copy of the dialog's members: OK takes every field into the copy, refuses with the
// first field's or the members' check message in an OK box, and only then hands the copy back;
// Cancel (Escape, the close box) leaves the members as they were.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

// How an edit field takes its text: at most `max_chars` characters (0: any length), digits only,
// or turned to upper case as it is typed.
struct FieldRule {
    int max_chars = 0;
    bool digits_only = false;
    bool upper_case = false;
};

// The integer check of a field's text: its value, or nullopt with the message.
using IntegerCheck = std::function<std::optional<long>(std::string_view text, std::string* message)>;

class OptionForm : public QDialog {
  public:
    OptionForm(QWidget* parent, int resource, std::string_view caption, MessageBoxes& boxes);

    int resource() const { return resource_; }
    // OK: see above. Enter presses OK, as in any dialog.
    void accept() override;

    // The control of dialog id `id`, or null.
    template <class W>
    W* control(int id) const {
        return findChild<W*>(QString::number(id));
    }

  protected:
    // A static text; "&&" shows one ampersand.
    QLabel* text(std::string_view s);
    // A row of the form: texts and controls side by side.
    void add_row(std::initializer_list<QWidget*> items);
    // A line of its own (a heading, a hint under the fields).
    void add_line(std::string_view s);
    // The check boxes and radio buttons that follow go into a group with this title, until
    // end_group().
    void begin_group(std::string_view title);
    void end_group();

    QLineEdit* make_text(int id, std::string& member, FieldRule rule = {});
    template <class N>
    QLineEdit* make_number(int id, N& member, IntegerCheck check, FieldRule rule = {}) {
        return make_field(id, std::to_string(member), rule,
                          [&member, check](std::string_view s, std::string* m) {
                              std::optional<long> v = check(s, m);
                              if (v) member = static_cast<N>(*v);
                              return v.has_value();
                          });
    }
    template <class N>
    QLineEdit* make_number(int id, N& member, long lo, long hi, FieldRule rule = {}) {
        return make_number(id, member, range_check(lo, hi), rule);
    }
    QCheckBox* add_check(int id, std::string_view label, int& member);
    // A drop-down list of `names`, opening on `selected`; OK stores `code_of` the chosen name.
    QComboBox* make_list(int id, std::span<const char* const> names, std::string_view selected, int& member,
                         std::function<int(std::string_view)> code_of);
    // Two radio buttons; a click on either calls its function.
    void add_radio_pair(int first_id, std::string_view first, int second_id, std::string_view second,
                        bool first_checked, std::function<void()> on_first, std::function<void()> on_second);

    // The members' own check after every field was taken (none by default).
    virtual std::optional<std::string> check_members() const { return std::nullopt; }
    // Hands the edited copy back.
    virtual void commit() = 0;

  private:
    struct Field {
        QLineEdit* edit;
        std::function<bool(std::string_view, std::string*)> save;
    };
    static IntegerCheck range_check(long lo, long hi);
    QLineEdit* make_field(int id, const std::string& shown, FieldRule rule,
                          std::function<bool(std::string_view, std::string*)> save);
    QBoxLayout* target();
    void refuse(const std::string& message, QWidget* focus);

    int resource_;
    MessageBoxes& boxes_;
    QVBoxLayout* layout_;
    QBoxLayout* group_ = nullptr;
    std::vector<Field> fields_;
    std::vector<std::function<void()>> savers_;
};

// A form over a copy of `Options`: the dialog's fields bind to edited()'s members; OK runs the
// members' check() when they have one and then copies them back.
template <class Options>
class OptionDialog : public OptionForm {
  public:
    OptionDialog(QWidget* parent, int resource, std::string_view caption, MessageBoxes& boxes,
                 Options& options)
        : OptionForm(parent, resource, caption, boxes), target_(options), edited_(options) {}

  protected:
    Options& edited() { return edited_; }
    std::optional<std::string> check_members() const override {
        if constexpr (requires(const Options& o) { o.check(); }) {
            return edited_.check();
        } else {
            return std::nullopt;
        }
    }
    void commit() override { target_ = edited_; }

  private:
    Options& target_;
    Options edited_;
};

}  // namespace pos::tswindow
