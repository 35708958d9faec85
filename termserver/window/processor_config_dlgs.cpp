/*
 * Shows a card processor's settings as a form generated from the model's field table and sends the
 * edited values back to the model. The constructor creates the controls without values; DoModal()
 * then opens the model, fills the controls and runs the dialog. A field's table index addresses it
 * in the model, and its control id finds its control. A list reports a choice to the model at
 * once, while edits and check boxes wait for accept(). The model is held by reference and must
 * outlive the dialog.
 */
#include "termserver/window/processor_config_dlgs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

namespace pos::tswindow {

using creditconfig::FieldKind;
using creditconfig::ProcessorField;

namespace {
namespace processor_dlg {

// NDC's dialog sets its credit and its check values apart, each in a group.
constexpr int kNdcResource = 156;
constexpr std::string_view kCheckPrefix = "Check Auth";

// The value's name decides the group, not its label: one that starts with "Check Auth", in exactly
// this case, is a check value.
bool check_value(const ProcessorField& f) {
    return std::string_view(f.value_name).starts_with(kCheckPrefix);
}

bool is_list(const ProcessorField& f) {
    return f.kind == FieldKind::kList || f.kind == FieldKind::kEditList;
}

// What an edit lets the operator type: digits only where the table says so, and no more than the
// limit. A longer stored text is still shown, and OK refuses it.
QValidator* typing_rule(const ProcessorField& f, QObject* owner) {
    QString pattern = f.digits_only ? QStringLiteral("[0-9]") : QStringLiteral(".");
    // A limit of 6 with digits only gives "[0-9]{0,6}"; no limit and any character gives ".*".
    // Both accept an empty text. A validator restrains typing only, whereas a maximum length would
    // cut a longer stored text.
    pattern += f.limit > 0 ? QStringLiteral("{0,%1}").arg(f.limit) : QStringLiteral("*");
    return new QRegularExpressionValidator(QRegularExpression(pattern), owner);
}

}  // namespace processor_dlg
}  // namespace

CDlgProcessorConfiguration::CDlgProcessorConfiguration(QWidget* parent,
                                                       creditconfig::ProcessorConfiguration& model,
                                                       DialogRunner run)
    : CreditForm(parent, model.table().resource, model.table().caption), model_(model), run_(std::move(run)) {
    build();
}

void CDlgProcessorConfiguration::build() {
    using namespace processor_dlg;
    auto* top = new QVBoxLayout(this);
    auto* plain = new QGridLayout;
    top->addLayout(plain);
    // These stay null for every other processor, and all fields then go into the plain grid.
    QGridLayout* credit = nullptr;
    QGridLayout* check = nullptr;
    if (model_.table().resource == kNdcResource) {
        auto* credit_box = new QGroupBox(QStringLiteral("Credit Authorization"), this);
        auto* check_box = new QGroupBox(QStringLiteral("Check Authorization/Verification"), this);
        credit = new QGridLayout(credit_box);
        check = new QGridLayout(check_box);
        // The plain grid is already at index 0; inserting at 0 and 1 pushes it down, so the order
        // is credit, check, plain grid, buttons.
        top->insertWidget(0, credit_box);
        top->insertWidget(1, check_box);
    }
    // The table runs in the order the values are saved; the form shows the edits and check boxes
    // first and the lists below them.
    for (bool lists : {false, true}) {
        for (std::size_t i = 0; i < model_.field_count(); ++i) {
            const ProcessorField& f = model_.field(i);
            // The first pass skips the lists and the second skips all the rest, so each field is
            // added once.
            if (is_list(f) != lists) continue;
            QGridLayout* grid = plain;
            // Check boxes stay in the plain grid even when the groups exist.
            if (credit && f.kind != FieldKind::kFlag) grid = check_value(f) ? check : credit;
            // i is the table index, not the place on the form; the model knows the field by it.
            add_field(grid, i);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel_button());
    top->addLayout(buttons);
}

void CDlgProcessorConfiguration::add_field(QGridLayout* grid, std::size_t i) {
    const ProcessorField& f = model_.field(i);
    // rowCount() lies past every row in use, so a new field never lands on an earlier one.
    const int row = grid->rowCount();
    switch (f.kind) {
        case FieldKind::kText: {
            QLineEdit* e = edit(f.control_id);
            e->setValidator(processor_dlg::typing_rule(f, e));
            e->setReadOnly(f.read_only);
            grid->addWidget(label(f.label), row, 0);
            grid->addWidget(e, row, 1);
            return;
        }
        case FieldKind::kFlag:
            // The check box carries its own label and so spans both columns.
            grid->addWidget(check(f.control_id, f.label), row, 0, 1, 2);
            return;
        case FieldKind::kList:
        case FieldKind::kEditList: {
            QComboBox* l = list(f.control_id, f.kind == FieldKind::kEditList);
            // The entries go in before the signal is connected, so filling the list does not reach
            // the model as a choice.
            show_entries(l, std::vector<std::string>(f.entries.begin(), f.entries.end()));
            // Only the list shows its value again: the edits keep what was typed until OK.
            connect(l, &QComboBox::currentIndexChanged, this, [this, i, l](int entry) {
                model_.choose_entry(i, static_cast<std::size_t>(entry));
                // The selection is read back from the model, not taken from entry, so a choice the
                // model did not take jumps back on screen.
                show_selection(l, static_cast<int>(model_.selected_entry(i)), model_.text(i));
            });
            grid->addWidget(label(f.label), row, 0);
            grid->addWidget(l, row, 1);
            return;
        }
    }
}

void CDlgProcessorConfiguration::show_all() {
    for (std::size_t i = 0; i < model_.field_count(); ++i) {
        const ProcessorField& f = model_.field(i);
        switch (f.kind) {
            case FieldKind::kText: {
                QLineEdit* e = control<QLineEdit>(f.control_id);
                show_text(e, model_.text(i));
                // A read-only edit stays enabled in any case: it cannot be typed in, and its text
                // can still be selected and copied.
                e->setEnabled(f.read_only || model_.fields_enabled());
                break;
            }
            case FieldKind::kFlag: {
                QCheckBox* b = control<QCheckBox>(f.control_id);
                show_check(b, model_.flag(i));
                b->setEnabled(model_.fields_enabled());
                break;
            }
            case FieldKind::kList:
            case FieldKind::kEditList:
                // Lists are not disabled here; choose_entry() in the model decides whether a
                // change counts.
                show_selection(control<QComboBox>(f.control_id), static_cast<int>(model_.selected_entry(i)),
                               model_.text(i));
                break;
        }
    }
}

int CDlgProcessorConfiguration::DoModal() {
    // open() comes first because the title and the values shown next are read from the model.
    model_.open();
    setWindowTitle(latin1_text(model_.title()));
    show_all();
    return run_(*this);
}

void CDlgProcessorConfiguration::accept() {
    // Every value goes to the model before confirm(), so its checks see the whole form as it
    // stands on screen.
    for (std::size_t i = 0; i < model_.field_count(); ++i) {
        const ProcessorField& f = model_.field(i);
        if (f.kind == FieldKind::kFlag) {
            model_.set_flag(i, control<QCheckBox>(f.control_id)->isChecked());
        } else if (f.kind == FieldKind::kText) {
            model_.set_text(i, std_text(control<QLineEdit>(f.control_id)->text()));
        } else {
            // The current text also covers what was typed into an editable list, which need not
            // match an entry.
            model_.set_text(i, std_text(control<QComboBox>(f.control_id)->currentText()));
        }
    }
    // An empty result means the values were accepted. Otherwise the refusal names the field by
    // table index, and the dialog stays open because QDialog::accept() is not called.
    const std::optional<creditconfig::ProcessorConfiguration::Refusal> refusal = model_.confirm();
    if (!refusal) {
        QDialog::accept();
        return;
    }
    QWidget* refused = findChild<QWidget*>(QString::number(model_.field(refusal->field).control_id));
    if (!refused) return;
    refused->setFocus();
    // Only an edit gets its text selected, ready to be overtyped; a list just takes the focus.
    if (auto* e = qobject_cast<QLineEdit*>(refused)) e->selectAll();
}

}  // namespace pos::tswindow
