/*
 * Puts the credit settings' model on screen and feeds the operator's changes back to it. The
 * constructor builds the controls, then connects them; DoModal opens the model, shows it and runs
 * the dialog. A changed list or check box goes to a model setter, after which show_all copies
 * values and control states back from the model. Controls are found by numeric id, so the tables
 * below, the ids in build and the header's constants have to agree. OK goes through accept, which
 * closes the dialog only when the model does not refuse.
 */
#include "termserver/window/credit_config_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

#include "termserver/window/add_host_dlg.h"
#include "termserver/window/processor_config_dlgs.h"
#include "termserver/window/setup_modem_port_dlg.h"
#include "termserver/window/test_params_password_dlg.h"

namespace pos::tswindow {

using creditconfig::Card;
using creditconfig::Phone;
using creditconfig::Port;

namespace {
namespace credit_dlg {

// Ties a modem port to its drop-down list and its Setup Port button, so that connecting and
// showing can loop over the ports.
struct PortControls {
    Port port;
    int list;
    int setup;
};
// build repeats these ids as plain numbers when it makes the controls. An id changed in one place
// only would make control() return null here, and the loops use its result unchecked.
constexpr PortControls kPorts[] = {
    {Port::kAuth, 1059, 1113},
    {Port::kAuthBackup, 1060, 1114},
    {Port::kDeposit, 1062, 1115},
    {Port::kDepositBackup, 1061, 1116},
};

// Ties a dial number of the model to the edit that shows it.
struct PhoneControl {
    Phone phone;
    int id;
};
// Each of these edits also stands in exactly one of the three id lists below, which decide how
// show_all enables it; a new phone needs an entry in both places.
constexpr PhoneControl kPhones[] = {
    {Phone::kAuth1, 1064},        {Phone::kAuth2, 1065},        {Phone::kAmexAuth1, 1068},
    {Phone::kAmexAuth2, 1069},    {Phone::kDeposit1, 1066},     {Phone::kDeposit2, 1070},
    {Phone::kAmexDeposit1, 1078}, {Phone::kAmexDeposit2, 1079},
};
// The numbers outside American Express: show_all enables or disables them but never hides them.
constexpr int kOtherPhones[] = {1064, 1065, 1066, 1070};
constexpr int kAmexAuthPhones[] = {1068, 1069};
constexpr int kAmexDepositPhones[] = {1078, 1079};
// These captions have ids because they are hidden together with their edits; the other captions in
// the port groups need none.
constexpr int kAmexLabels[] = {1129, 1130, 1131, 1132};

// The two split boxes stay out of kCardBoxes because the model has a separate setter for each, and
// they can be hidden.
constexpr int kSplitAuthorization = 1067;
constexpr int kSplitDeposit = 1081;

struct CardBox {
    Card card;
    int id;
    const char* caption;
};
// In the order the group shows them.
constexpr CardBox kCardBoxes[] = {
    {Card::kAmericanExpress, 1076, "American Express"},
    {Card::kCarteBlanche, 1071, "Carte Blanche"},
    {Card::kDinersClub, 1072, "Diners Club"},
    {Card::kDiscover, 1073, "Discover"},
    {Card::kMasterCard, 1074, "Master Card"},
    {Card::kVisa, 1075, "Visa"},
    {Card::kDebit, 1077, "Debit"},
    {Card::kJbc, 1080, "JBC"},
    {Card::kCheckVerification, 1108, "Check Verification"},
};

// Copies the entries into strings, as show_entries takes a span of std::string. The temporary
// vector lives until the end of the call it is passed to, which is long enough.
std::vector<std::string> texts(std::span<const char* const> entries) {
    return {entries.begin(), entries.end()};
}

}  // namespace credit_dlg
}  // namespace

void QtCreditConfigUi::message(std::string_view text) {
    boxes_.box(owner_, text, Buttons::kOk);
}

bool QtCreditConfigUi::ask_yes_no(std::string_view text) {
    return boxes_.box(owner_, text, Buttons::kYesNo) == Answer::kYes;
}

// The dialog fills the local string by reference; an empty optional means that it was not
// accepted.
std::optional<std::string> QtCreditConfigUi::ask_host_name() {
    std::string host;
    CDlgAddFileServerHost dialog(owner_, boxes_, host);
    if (run_(dialog) != QDialog::Accepted) return std::nullopt;
    return host;
}

std::optional<std::string> QtCreditConfigUi::ask_test_password() {
    std::string password;
    CDlgTestParamsPassword dialog(owner_, boxes_, password);
    if (run_(dialog) != QDialog::Accepted) return std::nullopt;
    return password;
}

// One group's control ids, filled by position in build, so the order of the members matters. For
// Authorizations, 1059 is the port list, 1113 its setup button, 1060 and 1114 the backup pair, and
// 1064 and 1065 the phones; after the split box and its caption, each Amex label id comes before
// its edit: 1129 with 1068, 1130 with 1069.
struct CDlgCreditConfiguration::PortGroup {
    int port, setup_port, backup, setup_backup;
    int phone1, phone2;
    int split;
    const char* split_caption;
    int amex_label1, amex1, amex_label2, amex2;
};

// Members are initialized in the order the class declares them, and two things rest on it. ui_
// copies the runner before run_ moves it away, and ui_ exists before model_, which is given it to
// ask its questions through. Reordering the declarations would break either one.
CDlgCreditConfiguration::CDlgCreditConfiguration(QWidget* parent, MessageBoxes& boxes,
                                                 platform::Registry& registry, bool test_mode,
                                                 DialogRunner run)
    : CreditForm(parent, kResource, "Credit Service Configuration"),
      ui_(boxes, run),
      run_(std::move(run)),
      model_(registry, ui_, test_mode) {
    // Boxes and small dialogs opened through ui_ get this window as parent; until here the owner
    // is null.
    ui_.set_owner(this);
    build();
    connect_controls();
}

// Has to run before connect_controls, which looks up by id the controls made here.
void CDlgCreditConfiguration::build() {
    using namespace credit_dlg;
    auto* top = new QVBoxLayout(this);

    auto* service_row = new QHBoxLayout;
    service_row->addWidget(label("Credit Authorization Service:"));
    service_row->addWidget(list(kService));
    service_row->addWidget(button(kConfigureService, "Configure Service"));
    service_row->addStretch();
    service_row->addWidget(check(kLogTransactions, "Log Transactions"));
    top->addLayout(service_row);

    auto* middle = new QHBoxLayout;
    auto* dialing = new QVBoxLayout;
    dialing->addWidget(
        port_group("Authorizations", {1059, 1113, 1060, 1114, 1064, 1065, kSplitAuthorization,
                                      "American Express Split Authorization", 1129, 1068, 1130, 1069}));
    dialing->addWidget(port_group("Deposits", {1062, 1115, 1061, 1116, 1066, 1070, kSplitDeposit,
                                               "American Express Split Deposit", 1131, 1078, 1132, 1079}));
    middle->addLayout(dialing);

    auto* right = new QVBoxLayout;
    auto* cards = new QGroupBox(QStringLiteral("Authorization Types"), this);
    auto* card_grid = new QGridLayout(cards);
    int n = 0;
    for (const CardBox& c : kCardBoxes) {
        card_grid->addWidget(check(c.id, c.caption), n / 2, n % 2);
        ++n;
    }
    // Nine boxes fill rows 0 to 4, two to a row, and leave n at 9, so the button lands in row 9 /
    // 2 + 1 = 5, below the last box.
    card_grid->addWidget(button(kConfigureAmex, "Configure Amex"), n / 2 + 1, 0, 1, 2);
    right->addWidget(cards);
    right->addWidget(label("File Server Connections"));
    // The model keeps the hosts in the sorted list's order; the widget shows them as given.
    auto* hosts = new QListWidget(this);
    // This list is not made by a CreditForm helper, so its id is set by hand; control() could not
    // find it otherwise.
    hosts->setObjectName(QString::number(kHosts));
    right->addWidget(hosts);
    auto* host_buttons = new QHBoxLayout;
    host_buttons->addWidget(button(kAddServer, "Add Server"));
    host_buttons->addWidget(button(kRemoveServer, "Remove Server"));
    right->addLayout(host_buttons);
    middle->addLayout(right);
    top->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel_button());
    buttons->addWidget(button(kSetTestParams, "Set Test Params"));
    top->addLayout(buttons);

    // An entry's position in the list is the index later passed to the model's choose functions,
    // so the entries must stay in the order of the model's arrays.
    show_entries(control<QComboBox>(kService), texts(creditconfig::kServiceEntries));
    for (const PortControls& p : kPorts)
        show_entries(control<QComboBox>(p.list), texts(creditconfig::kPortEntries));
}

// Makes one group, with the Amex rows in place from the start; show_all hides and shows them
// later.
QGroupBox* CDlgCreditConfiguration::port_group(std::string_view title, const PortGroup& g) {
    auto* group = new QGroupBox(latin1_text(title), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(label("Modem Port:"), 0, 0);
    grid->addWidget(list(g.port), 0, 1);
    grid->addWidget(button(g.setup_port, "Setup Port"), 0, 2);
    grid->addWidget(label("Backup Port:"), 1, 0);
    grid->addWidget(list(g.backup), 1, 1);
    grid->addWidget(button(g.setup_backup, "Setup Port"), 1, 2);
    grid->addWidget(label("Phone Nbr 1:"), 2, 0);
    grid->addWidget(edit(g.phone1), 2, 1, 1, 2);
    grid->addWidget(label("Phone Nbr 2:"), 3, 0);
    grid->addWidget(edit(g.phone2), 3, 1, 1, 2);
    grid->addWidget(check(g.split, g.split_caption), 4, 0, 1, 3);
    grid->addWidget(label("Amex Phone Nbr 1:", g.amex_label1), 5, 0);
    grid->addWidget(edit(g.amex1), 5, 1, 1, 2);
    grid->addWidget(label("Amex Phone Nbr 2:", g.amex_label2), 6, 0);
    grid->addWidget(edit(g.amex2), 6, 1, 1, 2);
    return group;
}

// The list and check box signals used here also fire when code changes a control. show_all
// therefore goes through the show_ helpers, which block signals; a plain setter there would call
// back into these reactions.
void CDlgCreditConfiguration::connect_controls() {
    using namespace credit_dlg;
    // Every reaction ends with the whole dialog shown again from the model: a reaction may empty,
    // clear, hide or disable controls other than its own.
    connect(control<QComboBox>(kService), &QComboBox::currentIndexChanged, this, [this](int i) {
        // Qt reports "no entry" as -1, which this cast would turn into a huge index. The list is
        // emptied and refilled only under a signal blocker, so that passing state is not reported
        // here.
        model_.choose_service(static_cast<std::size_t>(i));
        show_all();
    });
    for (const PortControls& p : kPorts) {
        // Copied out of the table entry so that the lambdas below capture the value instead of the
        // loop's reference.
        const Port port = p.port;
        connect(control<QComboBox>(p.list), &QComboBox::currentIndexChanged, this, [this, port](int i) {
            model_.choose_port(port, static_cast<std::size_t>(i));
            show_all();
        });
        connect(control<QPushButton>(p.setup), &QPushButton::clicked, this,
                [this, port] { setup_port(port); });
    }
    for (const PhoneControl& p : kPhones) {
        const Phone phone = p.phone;
        // textEdited fires for the operator's typing and not for setText. The text is only stored:
        // unlike the reactions of the lists and boxes, typing does not show the dialog again.
        connect(control<QLineEdit>(p.id), &QLineEdit::textEdited, this,
                [this, phone](const QString& t) { model_.set_phone(phone, std_text(t)); });
    }
    for (const CardBox& c : kCardBoxes) {
        const Card card = c.card;
        connect(control<QCheckBox>(c.id), &QCheckBox::toggled, this, [this, card](bool on) {
            model_.set_card(card, on);
            show_all();
        });
    }
    connect(control<QCheckBox>(kLogTransactions), &QCheckBox::toggled, this, [this](bool on) {
        model_.set_log_transactions(on);
        show_all();
    });
    connect(control<QCheckBox>(kSplitAuthorization), &QCheckBox::toggled, this, [this](bool on) {
        model_.set_split_authorization(on);
        show_all();
    });
    connect(control<QCheckBox>(kSplitDeposit), &QCheckBox::toggled, this, [this](bool on) {
        model_.set_split_deposit(on);
        show_all();
    });
    connect(control<QPushButton>(kConfigureService), &QPushButton::clicked, this,
            [this] { configure_service(); });
    connect(control<QPushButton>(kConfigureAmex), &QPushButton::clicked, this, [this] { configure_amex(); });
    connect(control<QPushButton>(kAddServer), &QPushButton::clicked, this, [this] {
        model_.on_button_add_server();
        show_all();
    });
    connect(control<QPushButton>(kRemoveServer), &QPushButton::clicked, this, [this] {
        QListWidget* hosts = control<QListWidget>(kHosts);
        std::optional<std::size_t> selected;
        // A list can have a current row that is not selected, and an empty list has no current
        // item, so both are tested. Without a selection the model is called with an empty
        // optional.
        if (hosts->currentItem() && hosts->currentItem()->isSelected())
            selected = static_cast<std::size_t>(hosts->currentRow());
        model_.on_button_remove_server(selected);
        show_all();
    });
    connect(control<QPushButton>(kSetTestParams), &QPushButton::clicked, this, [this] {
        model_.on_set_test_params();
        show_all();
    });
}

// Copies the model into every control it governs and has to follow any change of the model, or the
// screen goes stale. It may run in the middle of a control's own signal, because showing does not
// signal back.
void CDlgCreditConfiguration::show_all() {
    using namespace credit_dlg;
    const creditconfig::CreditValues& v = model_.values();
    const creditconfig::CreditControls& c = model_.controls();

    // The text argument stays empty because it counts only for editable lists, and these are not.
    show_selection(control<QComboBox>(kService), static_cast<int>(model_.selected_service()), {});
    for (const PortControls& p : kPorts)
        show_selection(control<QComboBox>(p.list), static_cast<int>(model_.selected_port(p.port)), {});
    for (const PhoneControl& p : kPhones) show_text(control<QLineEdit>(p.id), v.phone(p.phone));
    for (const CardBox& b : kCardBoxes) {
        show_check(control<QCheckBox>(b.id), v.card(b.card));
        control<QCheckBox>(b.id)->setEnabled(c.cards_enabled);
    }
    show_check(control<QCheckBox>(kLogTransactions), v.log_transactions);
    show_check(control<QCheckBox>(kSplitAuthorization), v.split_authorization);
    show_check(control<QCheckBox>(kSplitDeposit), v.split_deposit);

    for (int id : {kSplitAuthorization, kSplitDeposit}) {
        control<QCheckBox>(id)->setVisible(c.split_boxes_visible);
        control<QCheckBox>(id)->setEnabled(c.split_boxes_enabled);
    }
    for (int id : kAmexLabels) control<QLabel>(id)->setVisible(c.amex_phones_visible);
    // The Amex edits share one visibility flag with their labels, but authorizations and deposits
    // are enabled separately.
    for (int id : kAmexAuthPhones) {
        control<QLineEdit>(id)->setVisible(c.amex_phones_visible);
        control<QLineEdit>(id)->setEnabled(c.amex_auth_phones_enabled);
    }
    for (int id : kAmexDepositPhones) {
        control<QLineEdit>(id)->setVisible(c.amex_phones_visible);
        control<QLineEdit>(id)->setEnabled(c.amex_deposit_phones_enabled);
    }
    for (int id : kOtherPhones) control<QLineEdit>(id)->setEnabled(c.phones_enabled);
    control<QPushButton>(kConfigureService)->setEnabled(c.configure_service_enabled);
    control<QPushButton>(kConfigureAmex)->setEnabled(c.configure_amex_enabled);
    control<QPushButton>(kSetTestParams)->setVisible(c.set_test_params_visible);
    control<QPushButton>(kSetTestParams)->setEnabled(c.set_test_params_enabled);
    control<QPushButton>(kAddServer)->setEnabled(c.add_server_enabled);
    control<QPushButton>(kRemoveServer)->setEnabled(c.remove_server_enabled);

    // The host list is refilled only when it changed, so that its selection stays.
    QListWidget* hosts = control<QListWidget>(kHosts);
    // Reads the shown names back through the same Latin-1 conversion that put them there, so
    // unchanged hosts compare equal. Order counts too: the same names in another order cause a
    // refill.
    std::vector<std::string> shown;
    for (int i = 0; i < hosts->count(); ++i) shown.push_back(std_text(hosts->item(i)->text()));
    if (shown != model_.hosts()) {
        const QSignalBlocker quiet(hosts);
        hosts->clear();
        for (const std::string& h : model_.hosts()) hosts->addItem(latin1_text(h));
    }
}

// The model is opened before the first show_all, so the dialog comes up with the opened settings.
int CDlgCreditConfiguration::DoModal() {
    model_.open();
    show_all();
    return run_(*this);
}

// The OK button reaches this override through the virtual QDialog::accept.
void CDlgCreditConfiguration::accept() {
    // The edits' texts as shown, should any change have passed by the typing signal.
    for (const credit_dlg::PhoneControl& p : credit_dlg::kPhones)
        model_.set_phone(p.phone, std_text(control<QLineEdit>(p.id)->text()));
    const std::optional<creditconfig::CreditConfiguration::Refusal> refusal = model_.on_ok();
    // Shown before the result is looked at, so that whatever on_ok changed is visible on a refusal
    // as well.
    show_all();
    if (!refusal) {
        QDialog::accept();
        return;
    }
    // A refusal concerns either the service list or one phone; the phone is looked at only when
    // on_service is false.
    if (refusal->on_service) {
        control<QComboBox>(kService)->setFocus();
        return;
    }
    for (const credit_dlg::PhoneControl& p : credit_dlg::kPhones) {
        // Finds the refused number's edit, for example 1070 for kDeposit2, and selects its text so
        // that typing replaces it.
        if (p.phone != refusal->phone) continue;
        control<QLineEdit>(p.id)->setFocus();
        control<QLineEdit>(p.id)->selectAll();
    }
}

// The model decides whether there is a processor to configure; without one no dialog opens. The
// dialog works on the model's own processor object, and everything is shown again however it was
// closed.
void CDlgCreditConfiguration::configure_service() {
    const std::optional<creditconfig::Processor> p = model_.on_configure_service();
    if (!p) return;
    CDlgProcessorConfiguration dialog(this, model_.processor(*p), run_);
    dialog.DoModal();
    show_all();
}

// Same course as configure_service, but the model answers only yes or no and the processor is
// fixed.
void CDlgCreditConfiguration::configure_amex() {
    if (!model_.on_configure_amex()) return;
    CDlgProcessorConfiguration dialog(this, model_.processor(creditconfig::Processor::kAmexSplitDial), run_);
    dialog.DoModal();
    show_all();
}

// Works on a setup object made for this one run, and show_all is not called afterwards, since
// nothing shown here is set from that object.
void CDlgCreditConfiguration::setup_port(Port port) {
    creditconfig::ModemPortSetup setup = model_.setup_port(port);
    CDlgSetupModemPort dialog(this, setup, run_);
    dialog.DoModal();
}

}  // namespace pos::tswindow
