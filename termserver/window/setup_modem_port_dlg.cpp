/*
 * Binds five editable lists and three read-only edits to a ModemPortSetup, which holds the values
 * while the dialog just shows them. A choice in a list goes to the model, and then every control
 * is written again from it, so a choice the model does not take falls back on screen to the value
 * it kept. DoModal must open the model and fill the lists before the first showing, since the
 * entries and values come from there. On OK the shown texts go to the model, which is confirmed
 * before the dialog closes.
 */
#include "termserver/window/setup_modem_port_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <string>
#include <utility>

namespace pos::tswindow {

using creditconfig::ModemList;

namespace {
namespace modem_dlg {

struct ListControl {
    ModemList list;
    int id;
    const char* label;
};
// In the order the dialog shows them.
constexpr ListControl kLists[] = {
    {ModemList::kDataLength, 1116, "Data Length (Bits):"},
    {ModemList::kParity, 1115, "Parity:"},
    {ModemList::kStopBits, 1117, "Nbr Stop Bits:"},
    {ModemList::kPortSpeed, 1119, "Serial Port Speed:"},
    {ModemList::kModemType, 1118, "Modem Type:"},
};

// The result refers into v and lives no longer than v does. The modem type is returned after the
// switch, so the function returns a value on every path.
const std::string& value_of(const creditconfig::ModemValues& v, ModemList list) {
    switch (list) {
        case ModemList::kDataLength:
            return v.data_length;
        case ModemList::kParity:
            return v.parity;
        case ModemList::kStopBits:
            return v.stop_bits;
        case ModemList::kPortSpeed:
            return v.port_speed;
        case ModemList::kModemType:
            break;
    }
    return v.modem_type;
}

}  // namespace modem_dlg
}  // namespace

CDlgSetupModemPort::CDlgSetupModemPort(QWidget* parent, creditconfig::ModemPortSetup& model, DialogRunner run)
    : CreditForm(parent, kResource, "Setup Modem Port"), model_(model), run_(std::move(run)) {
    using namespace modem_dlg;
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    QLineEdit* port = edit(kPort);
    port->setReadOnly(true);
    grid->addWidget(label("Port:"), 0, 0);
    grid->addWidget(port, 0, 1);
    for (const ListControl& l : kLists) {
        // rowCount is read before the row's widgets are added, so it names the next free row: the
        // port takes row 0, the five lists rows 1 to 5 and the initialization strings rows 6 and
        // 7.
        const int row = grid->rowCount();
        QComboBox* box = list(l.id, true);
        const ModemList which = l.list;
        connect(box, &QComboBox::currentIndexChanged, this, [this, which](int entry) {
            model_.choose(which, static_cast<std::size_t>(entry));
            // Every control is shown again, not just this list, because a modem type brings its
            // two initialization strings with it and a refused choice has to be undone on screen.
            show_all();
        });
        // A text typed into a list's edit field is the value, as the model must know before a
        // choice in another list shows all values again.
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, which](const QString& t) { model_.set_text(which, std_text(t)); });
        grid->addWidget(label(l.label), row, 0);
        grid->addWidget(box, row, 1);
    }
    const struct {
        int id;
        const char* label;
    } inits[] = {{kInit1, "Modem Initialization 1:"}, {kInit2, "Modem Initialization 2:"}};
    for (const auto& i : inits) {
        const int row = grid->rowCount();
        QLineEdit* e = edit(i.id);
        e->setReadOnly(true);
        // Wide enough for 24 capital M in the edit's font.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        grid->addWidget(label(i.label), row, 0);
        grid->addWidget(e, row, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel_button());
    top->addLayout(buttons);
}

void CDlgSetupModemPort::show_all() {
    using namespace modem_dlg;
    const creditconfig::ModemValues& v = model_.values();
    // The port's edit shows it in upper case.
    show_text(control<QLineEdit>(kPort), std_text(latin1_text(model_.port()).toUpper()));
    for (const ListControl& l : kLists)
        show_selection(control<QComboBox>(l.id), static_cast<int>(model_.selected(l.list)),
                       value_of(v, l.list));
    show_text(control<QLineEdit>(kInit1), v.init1);
    show_text(control<QLineEdit>(kInit2), v.init2);
}

int CDlgSetupModemPort::DoModal() {
    using namespace modem_dlg;
    model_.open();
    for (const ListControl& l : kLists) show_entries(control<QComboBox>(l.id), model_.entries(l.list));
    show_all();
    return run_(*this);
}

void CDlgSetupModemPort::accept() {
    // The text of the edit field is read, not the index, so a typed value that is no entry of the
    // list is kept too.
    for (const modem_dlg::ListControl& l : modem_dlg::kLists)
        model_.set_text(l.list, std_text(control<QComboBox>(l.id)->currentText()));
    model_.confirm();
    QDialog::accept();
}

}  // namespace pos::tswindow
