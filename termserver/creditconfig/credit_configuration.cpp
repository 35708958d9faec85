/*
 * Edits the credit settings in memory between open and on_ok. open reads the registry, keeps a
 * snapshot, corrects combinations that cannot stand together and works out which controls are
 * usable; the choose, set and button handlers then change values_, hosts_ and controls_ together.
 * on_ok checks the result, compares it with the snapshots and writes what differs, so open has to
 * come first. Two steps do not wait for OK: loading fills in missing main values, and the test
 * parameters are handed to the processors when confirmed. Outside test mode most changes are
 * refused.
 */
#include "termserver/creditconfig/credit_configuration.h"

#include <algorithm>

#include "platform/paths.h"
#include "termserver/creditconfig/setting_values.h"
#include "termserver/server/credit_settings.h"

namespace pos::creditconfig {

namespace {
namespace main_detail {

// Stands for no choice, both as a service and as a port.
constexpr const char* kNone = "NONE";
constexpr const char* kOldDepositPhone = "Deposit Phone Nbr";
constexpr const char* kPasswordValue = "Test Params Password";
// Has to be in upper case, because the typed password is upper-cased before the two are compared.
constexpr const char* kDefaultPassword = "WODLARX";
constexpr const char* kPhoneCharacters = "0123456789-()Ww, ";
// Value names and data are read into buffers of this size, the terminating zero included.
constexpr std::size_t kServerBuffer = 128;

// Selects the member of CreditValues that a registry value belongs to. The first three kinds hold
// text and the other four are flags; text_of and flag_of divide them in the same way, so a new
// kind must be added to exactly one of them.
enum class Kind { kService, kPort, kPhone, kLog, kSplitAuthorization, kSplitDeposit, kCard };
struct MainValue {
    const char* name;
    Kind kind;
    // Position within ports, phones or cards. It has to follow the order of those arrays, since a
    // wrong index would store one setting under another's name.
    std::size_t index = 0;
};
// The main key's values in the order they are read and written.
constexpr MainValue kMainValues[] = {
    {"Service", Kind::kService},
    {"Auth Device", Kind::kPort, 0},
    {"Auth Device Backup", Kind::kPort, 1},
    {"Deposit Device", Kind::kPort, 2},
    {"Deposit Device Backup", Kind::kPort, 3},
    {"Auth Phone Nbr #1", Kind::kPhone, 0},
    {"Auth Phone Nbr #2", Kind::kPhone, 1},
    {"Amex Auth Phone Nbr #1", Kind::kPhone, 2},
    {"Amex Auth Phone Nbr #2", Kind::kPhone, 3},
    {"Deposit Phone Nbr #1", Kind::kPhone, 4},
    {"Deposit Phone Nbr #2", Kind::kPhone, 5},
    {"Amex Deposit Phone Nbr #1", Kind::kPhone, 6},
    {"Amex Deposit Phone Nbr #2", Kind::kPhone, 7},
    {"Log Transactions", Kind::kLog},
    {"Amex Split Dial", Kind::kSplitAuthorization},
    {"Amex Split Deposit", Kind::kSplitDeposit},
    {"American Express Accepted", Kind::kCard, 0},
    {"Carte Blanche Accepted", Kind::kCard, 1},
    {"Check Verification Accepted", Kind::kCard, 2},
    {"Debit Accepted", Kind::kCard, 3},
    {"Diners Club Accepted", Kind::kCard, 4},
    {"Discover Accepted", Kind::kCard, 5},
    {"JBC Accepted", Kind::kCard, 6},
    {"Master Card Accepted", Kind::kCard, 7},
    {"Visa Accepted", Kind::kCard, 8},
};

// Null for a flag kind, which is how the callers learn to turn to flag_of instead.
std::string* text_of(CreditValues& v, const MainValue& m) {
    switch (m.kind) {
        case Kind::kService:
            return &v.service;
        case Kind::kPort:
            return &v.ports[m.index];
        case Kind::kPhone:
            return &v.phones[m.index];
        default:
            return nullptr;
    }
}

// The counterpart of text_of: null for the text kinds. Callers dereference the result unchecked
// after text_of has returned null, which holds as long as the two switches cover each kind between
// them.
bool* flag_of(CreditValues& v, const MainValue& m) {
    switch (m.kind) {
        case Kind::kLog:
            return &v.log_transactions;
        case Kind::kSplitAuthorization:
            return &v.split_authorization;
        case Kind::kSplitDeposit:
            return &v.split_deposit;
        case Kind::kCard:
            return &v.cards[m.index];
        default:
            return nullptr;
    }
}

// The value's text as written.
std::string stored_text(CreditValues& v, const MainValue& m) {
    if (std::string* t = text_of(v, m)) return *t;
    return flag_text(*flag_of(v, m));
}

// A flag is on for "YES" in upper or lower case and off for other text, so "yes" gives true while
// "Y" or "1" gives false.
void take(CreditValues& v, const MainValue& m, const std::string& text) {
    if (std::string* t = text_of(v, m)) {
        *t = text;
    } else {
        *flag_of(v, m) = equal_no_case(text, "YES");
    }
}

// Compares text exactly, so a change of case alone counts as a difference and gets written. The
// parameters are not const because text_of and flag_of hand out writable pointers.
bool differs(CreditValues& a, CreditValues& b, const MainValue& m) {
    if (std::string* t = text_of(a, m)) return *t != *text_of(b, m);
    return *flag_of(a, m) != *flag_of(b, m);
}

// Decides whether the service's configure and test buttons are usable. The names must agree with
// those tested in on_configure_service and on_set_test_params, or an enabled button would find no
// processor.
bool is_processor(std::string_view service) {
    for (const char* p : {"CES", "NDC", "Paymentech", "VISA Net"})
        if (equal_no_case(service, p)) return true;
    return false;
}

// The sorted list's order: without regard to case.
bool sorts_before(const std::string& a, const std::string& b) {
    // Compares upper-cased copies, so "beta" sorts between "ALPHA" and "Delta".
    return upper_case(a) < upper_case(b);
}

// The list must already be in sorts_before order for the binary search to work. An entry equal to
// one present goes after it. std::move is just a cast here, so upper_bound still sees the whole
// text whichever argument is evaluated first.
void insert_sorted(std::vector<std::string>& list, std::string entry) {
    list.insert(std::upper_bound(list.begin(), list.end(), entry, sorts_before), std::move(entry));
}

// The non-blank entries, trimmed.
std::vector<std::string> non_blank(const std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (const std::string& e : list) {
        std::string t = ts::trim_value(e);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

// Tests one direction only and ignores order and repeats: {"A"} is found in {"B", "A"}, but not
// the other way round. on_ok therefore calls it both ways to learn whether two lists hold the same
// names.
bool all_found_in(const std::vector<std::string>& some, const std::vector<std::string>& others) {
    return std::all_of(some.begin(), some.end(), [&](const std::string& e) {
        return std::find(others.begin(), others.end(), e) != others.end();
    });
}

// Each port keeps its modem setup under a key of its own, so two ports using the same device can
// still be set up differently. The last return serves a value outside the enumeration.
const char* modem_key(Port p) {
    switch (p) {
        case Port::kAuth:
            return kAuthModemKey;
        case Port::kAuthBackup:
            return kAuthBackupModemKey;
        case Port::kDeposit:
            return kDepositModemKey;
        case Port::kDepositBackup:
            return kDepositBackupModemKey;
    }
    return kAuthModemKey;
}

const char* port_refusal(Port p) {
    switch (p) {
        case Port::kAuth:
            return "Primary Authorization Port is changeable only under Test Mode";
        case Port::kAuthBackup:
            return "Backup Authorization Port is changeable only under Test Mode";
        case Port::kDeposit:
            return "Primary Deposit Port is changeable only under Test Mode";
        case Port::kDepositBackup:
            return "Backup Deposit Port is changeable only under Test Mode";
    }
    return "";
}

}  // namespace main_detail
}  // namespace

// Numbers start at 1, so the first host is stored under "Credit Auth File Server Connection 1".
std::string server_value_name(std::size_t number) {
    return "Credit Auth File Server Connection " + std::to_string(number);
}

// A missing or empty stored password gives the default. The stored one is upper-cased, which makes
// the comparison in on_set_test_params independent of case.
std::string test_params_password(platform::Registry& registry) {
    std::string p =
        upper_case(read_setting(registry, ts::kCreditKey, main_detail::kPasswordValue).value_or(""));
    return p.empty() ? main_detail::kDefaultPassword : p;
}

// An empty machine_name function falls back to the platform's own. The processors must be listed
// in the order of the Processor enumeration, because processor() uses its number as the index.
CreditConfiguration::CreditConfiguration(platform::Registry& registry, CreditConfigUi& ui, bool test_mode,
                                         std::function<std::string()> machine_name)
    : registry_(registry),
      ui_(ui),
      test_mode_(test_mode),
      machine_name_(machine_name ? std::move(machine_name) : platform::this_machine_name),
      processors_{ProcessorConfiguration{kAmexSplitDialTable, registry, ui},
                  ProcessorConfiguration{kCesTable, registry, ui},
                  ProcessorConfiguration{kNdcTable, registry, ui},
                  ProcessorConfiguration{kVisaNetTable, registry, ui},
                  ProcessorConfiguration{kPaymentechTable, registry, ui}} {}

ProcessorConfiguration& CreditConfiguration::processor(Processor p) {
    return processors_[static_cast<std::size_t>(p)];
}

// Gives false when the credit key cannot be opened or created, after telling the operator.
// Otherwise each main value ends up both in values_ and in the registry: a missing or empty one is
// written at once with its default, even if the dialog is later cancelled.
bool CreditConfiguration::load_settings() {
    using namespace main_detail;
    bool existed = false;
    if (!registry_.create_key(ts::kCreditKey, &existed)) {
        ui_.message(access_message(ts::kCreditKey));
        return false;
    }
    // These defaults must be set before the loop, which writes whatever values_ holds for a name
    // that has no stored text.
    values_.service = kNone;
    for (std::string& p : values_.ports) p = kNone;
    if (existed) load_server_list();
    for (const MainValue& m : kMainValues) {
        std::optional<std::string> stored;
        if (existed) stored = read_setting(registry_, ts::kCreditKey, m.name);
        if (stored && !stored->empty()) {
            take(values_, m, *stored);
            continue;
        }
        // Comparing addresses picks out the one table entry whose text is the first deposit
        // number.
        if (existed && text_of(values_, m) == &values_.phone(Phone::kDeposit1)) {
            // The first deposit number had an older name, which a site may still hold.
            std::optional<std::string> old = read_setting(registry_, ts::kCreditKey, kOldDepositPhone);
            if (old && !old->empty()) take(values_, m, *old);
        }
        // Also reached after the older name was read, so that number is copied to its new name now
        // and found there directly next time.
        registry_.write_string(ts::kCreditKey, m.name, stored_text(values_, m));
    }
    return true;
}

// Adds to hosts_ without clearing it, which open does beforehand. Hosts are kept in alphabetical
// order, not in the order of their numbered value names.
void CreditConfiguration::load_server_list() {
    bool existed = false;
    if (!registry_.create_key(kServerListKey, &existed)) {
        ui_.message(access_message(kServerListKey));
        return;
    }
    if (existed) {
        for (const std::string& name : registry_.value_names(kServerListKey)) {
            std::optional<std::string> data = registry_.read_string(kServerListKey, name);
            // A value too long for the buffers ends the list, as one that cannot be read.
            if (name.size() >= main_detail::kServerBuffer) break;
            // With a buffer of 128, data of 127 characters is accepted and data of 128 ends the
            // loop. The hosts read before it stay in the list.
            if (data && data->size() >= main_detail::kServerBuffer) break;
            std::string host = ts::trim_value(data.value_or(""));
            if (!host.empty()) main_detail::insert_sorted(hosts_, std::move(host));
        }
    }
    // An empty list starts with this machine as its first server. The name is shown only if the
    // registry accepted it, so the list and the store agree; a blank machine name leaves the list
    // empty.
    if (hosts_.empty()) {
        std::string own = ts::trim_value(machine_name_());
        if (!own.empty()) {
            own = upper_case(own);
            if (registry_.write_string(kServerListKey, server_value_name(1), own)) hosts_.push_back(own);
        }
    }
}

// The order matters: load, take the snapshots, correct the values, then set the locks that depend
// on them. The corrections keep one rule: split deposits need split authorizations, and those need
// American Express.
void CreditConfiguration::open() {
    using namespace main_detail;
    hosts_.clear();
    load_settings();
    // Both snapshots are taken before the corrections below. In test mode a corrected value
    // therefore differs from its snapshot, and OK writes it even if the operator touched nothing.
    hosts_snapshot_ = non_blank(hosts_);
    snapshot_ = values_;

    CreditControls& c = controls_;
    c = CreditControls{};
    c.configure_service_enabled = c.set_test_params_enabled = is_processor(values_.service);
    c.split_boxes_visible = equal_no_case(values_.service, "CES");
    c.set_test_params_visible = test_mode_;

    const bool amex = values_.card(Card::kAmericanExpress);
    if (amex) {
        if (!values_.split_authorization) values_.split_deposit = false;
        c.split_boxes_enabled = true;
        c.configure_amex_enabled = values_.split_authorization;
    } else {
        values_.split_authorization = values_.split_deposit = false;
        c.split_boxes_enabled = false;
        c.configure_amex_enabled = false;
    }
    // Numbers that can no longer be used are emptied rather than just locked, so a later OK in
    // test mode removes them from the registry too.
    if (!values_.split_authorization || !amex) {
        values_.split_deposit = false;
        for (Phone p : {Phone::kAmexAuth1, Phone::kAmexAuth2, Phone::kAmexDeposit1, Phone::kAmexDeposit2})
            values_.phone(p).clear();
        c.amex_auth_phones_enabled = c.amex_deposit_phones_enabled = false;
        c.configure_amex_enabled = false;
    } else {
        // Authorization numbers open with the first split box, deposit numbers only when the
        // second is set as well.
        c.amex_auth_phones_enabled = true;
        c.amex_deposit_phones_enabled = values_.split_deposit;
        if (!values_.split_deposit) {
            values_.phone(Phone::kAmexDeposit1).clear();
            values_.phone(Phone::kAmexDeposit2).clear();
        }
    }

    // The lists show one of their entries, and OK takes the entry shown: a service or a port that
    // is none of them becomes "NONE".
    values_.service = kServiceEntries[selected_service()];
    for (std::size_t i = 0; i < values_.ports.size(); ++i) {
        auto found = find_entry(kPortEntries, values_.ports[i]);
        values_.ports[i] = kPortEntries[found.value_or(0)];
    }

    // Comes last because it overrides the locks worked out above. Outside test mode the configure
    // buttons keep their state, since the processor dialogs can still be opened there, not
    // editable.
    if (test_mode_) {
        c.cards_enabled = c.phones_enabled = c.add_server_enabled = true;
        c.remove_server_enabled = !hosts_.empty();
    } else {
        c.split_boxes_enabled = false;
        c.amex_auth_phones_enabled = c.amex_deposit_phones_enabled = false;
    }
}

std::size_t CreditConfiguration::selected_service() const {
    return find_entry(kServiceEntries, values_.service).value_or(0);
}

std::size_t CreditConfiguration::selected_port(Port p) const {
    return find_entry(kPortEntries, values_.port(p)).value_or(0);
}

// A refused choice leaves values_ as it was, so the window can restore its list from
// selected_service. An entry past the end of the list, or an empty one, counts as "NONE".
void CreditConfiguration::choose_service(std::size_t entry) {
    using namespace main_detail;
    if (!test_mode_) {
        ui_.message("Credit Card Sevice is changeable only under Test Mode");
        return;
    }
    values_.service = entry < kServiceEntries.size() ? kServiceEntries[entry] : "";
    if (values_.service.empty()) values_.service = kNone;
    CreditControls& c = controls_;
    c.configure_service_enabled = c.set_test_params_enabled = is_processor(values_.service);
    if (!equal_no_case(values_.service, "CES")) {
        // Split dialing belongs to CES alone.
        c.split_boxes_visible = c.amex_phones_visible = false;
        values_.split_authorization = values_.split_deposit = false;
        for (Phone p : {Phone::kAmexAuth1, Phone::kAmexAuth2, Phone::kAmexDeposit1, Phone::kAmexDeposit2})
            values_.phone(p).clear();
        return;
    }
    c.split_boxes_visible = c.amex_phones_visible = true;
    // Coming back to CES does not bring back split dialing: leaving it cleared the flags and the
    // numbers, so the boxes open unticked and the numbers stay locked until a box is ticked.
    if (values_.card(Card::kAmericanExpress)) {
        c.split_boxes_enabled = true;
    } else {
        values_.split_authorization = values_.split_deposit = false;
        c.split_boxes_enabled = false;
    }
    c.amex_auth_phones_enabled = values_.split_authorization;
    c.amex_deposit_phones_enabled = values_.split_deposit;
}

// Unlike choose_service, an entry past the end is ignored and the port keeps its value.
void CreditConfiguration::choose_port(Port p, std::size_t entry) {
    if (!test_mode_) {
        ui_.message(main_detail::port_refusal(p));
        return;
    }
    if (entry < kPortEntries.size()) values_.port(p) = kPortEntries[entry];
}

// The other cards are plain flags. American Express also governs split dialing: switching it off
// with both split boxes ticked clears both flags and empties the four Amex numbers.
void CreditConfiguration::set_card(Card card, bool on) {
    values_.card(card) = on;
    if (card != Card::kAmericanExpress) return;
    // Without American Express there is no split dialing: its boxes are cleared and locked.
    if (!on) values_.split_deposit = false;
    controls_.split_boxes_enabled = on;
    // Leaves the clearing of numbers and the locks to set_split_authorization. Switching the card
    // on keeps the split flag as it is and never sets it.
    set_split_authorization(on && values_.split_authorization);
}

// Ticking this box opens the authorization numbers and the Amex configuration, but the deposit
// numbers wait for set_split_deposit. Clearing it takes the deposit split along, which cannot
// stand alone.
void CreditConfiguration::set_split_authorization(bool on) {
    values_.split_authorization = on;
    if (!on) {
        values_.split_deposit = false;
        for (Phone p : {Phone::kAmexAuth1, Phone::kAmexAuth2, Phone::kAmexDeposit1, Phone::kAmexDeposit2})
            values_.phone(p).clear();
    }
    controls_.amex_auth_phones_enabled = controls_.configure_amex_enabled = values_.split_authorization;
    controls_.amex_deposit_phones_enabled = values_.split_deposit;
}

// Without split authorizations the flag is forced to false, whatever was asked. Clearing it
// empties the two Amex deposit numbers and leaves the authorization numbers alone.
void CreditConfiguration::set_split_deposit(bool on) {
    if (!values_.split_authorization) {
        ui_.message("Can not enable Split Deposits without enabling Split Authorizations");
        values_.split_deposit = false;
        return;
    }
    values_.split_deposit = on;
    if (!on) {
        values_.phone(Phone::kAmexDeposit1).clear();
        values_.phone(Phone::kAmexDeposit2).clear();
    }
    controls_.amex_deposit_phones_enabled = on;
}

// Prepares the dialog of the chosen service and returns which one to open, or nothing, after a
// message, when the service is none of the four. It looks at the service now selected, saved or
// not.
std::optional<Processor> CreditConfiguration::on_configure_service() {
    std::optional<Processor> p;
    if (equal_no_case(values_.service, "CES")) p = Processor::kCes;
    if (equal_no_case(values_.service, "NDC")) p = Processor::kNdc;
    if (equal_no_case(values_.service, "Paymentech")) p = Processor::kPaymentech;
    if (equal_no_case(values_.service, "VISA Net")) p = Processor::kVisaNet;
    if (!p) {
        ui_.message("No Credit Service has been selected");
        return std::nullopt;
    }
    ProcessorConfiguration& dlg = processor(*p);
    dlg.set_registry_key(dlg.table().key);
    // The settings can be viewed at any time but edited just in test mode.
    dlg.set_editable(test_mode_);
    return p;
}

// False means the caller should not open the dialog, as the operator has already been told why.
bool CreditConfiguration::on_configure_amex() {
    if (!values_.split_authorization) {
        ui_.message("American Express can not be configured unless Split Dial if Selected");
        return false;
    }
    processor(Processor::kAmexSplitDial).set_editable(test_mode_);
    return true;
}

// Uses the port as it now stands in the dialog, so a device just chosen can be set up before OK.
ModemPortSetup CreditConfiguration::setup_port(Port p, std::string definitions_file) {
    return ModemPortSetup(values_.port(p), main_detail::modem_key(p), test_mode_, registry_, ui_,
                          std::move(definitions_file));
}

// Cancelling and a blank name both change nothing. Names are compared without regard to case, so
// "server1" is refused beside "SERVER1". The host stays in memory until on_ok writes the list.
void CreditConfiguration::on_button_add_server() {
    std::optional<std::string> typed = ui_.ask_host_name();
    if (!typed) return;
    std::string name = ts::trim_value(*typed);
    if (name.empty()) return;
    for (const std::string& host : hosts_) {
        if (!host.empty() && equal_no_case(host, name)) {
            ui_.message("That host is already in the List");
            return;
        }
    }
    main_detail::insert_sorted(hosts_, std::move(name));
    controls_.remove_server_enabled = true;
}

// The selection is a position in the sorted hosts_, so it must be taken from the list as last
// shown. It is checked against the size before use, because erasing past the end would be
// undefined.
void CreditConfiguration::on_button_remove_server(std::optional<std::size_t> selected) {
    if (hosts_.empty()) return;
    if (!selected || *selected >= hosts_.size()) {
        ui_.message("Nothing Selected to Delete");
        return;
    }
    if (hosts_[*selected].empty()) return;
    hosts_.erase(hosts_.begin() + static_cast<std::ptrdiff_t>(*selected));
    if (hosts_.empty()) controls_.remove_server_enabled = false;
}

// The checks run in order: a service, the password, then the warning. Nothing is changed until all
// three have passed, so backing out at any of them leaves the settings alone.
void CreditConfiguration::on_set_test_params() {
    if (values_.service.empty() || equal_no_case(values_.service, main_detail::kNone)) {
        ui_.message("A Credit Authorization Service must be selected before using this option");
        return;
    }
    std::optional<std::string> typed = ui_.ask_test_password();
    if (!typed) return;
    if (upper_case(ts::trim_value(*typed)) != test_params_password(registry_)) {
        ui_.message("Invalid Password");
        return;
    }
    if (!ui_.ask_yes_no("WARNING: This operation will overwrite your Configuration with Test "
                        "Parameters!\n\nDo you want to continue?"))
        return;

    // Takes effect here and not on OK, so cancelling the main dialog afterwards does not undo it.
    // The main values set below do wait for OK.
    processor(Processor::kAmexSplitDial).save_test_values();
    values_.log_transactions = true;
    values_.split_authorization = values_.split_deposit = false;
    controls_.amex_auth_phones_enabled = controls_.amex_deposit_phones_enabled = false;
    values_.cards.fill(true);

    const auto phones = [this](const char* auth1, const char* auth2, const char* deposit1,
                               const char* deposit2) {
        // Follows the order of the phones array: two authorization numbers, two for Amex
        // authorization, two deposit numbers, two for Amex deposit. The Amex places stay empty
        // because split dialing was just switched off.
        values_.phones = {auth1, auth2, "", "", deposit1, deposit2, "", ""};
    };
    std::optional<Processor> p;
    const TestTexts& n = kTestTexts;
    if (equal_no_case(values_.service, "CES")) {
        phones("", "", "", "");
        p = Processor::kCes;
    } else if (equal_no_case(values_.service, "NDC")) {
        // The deposit pair uses the same two numbers in reverse order, so the backup for
        // authorization is the first choice for deposits.
        phones(n.ndc_first, n.ndc_second, n.ndc_second, n.ndc_first);
        p = Processor::kNdc;
    } else if (equal_no_case(values_.service, "Paymentech")) {
        phones(n.paymentech, n.paymentech, n.paymentech, n.paymentech);
        p = Processor::kPaymentech;
    } else if (equal_no_case(values_.service, "VISA Net")) {
        phones(n.visanet, n.visanet, n.visanet, n.visanet);
        p = Processor::kVisaNet;
    }
    if (!p) return;
    ProcessorConfiguration& dlg = processor(*p);
    dlg.set_registry_key(dlg.table().key);
    dlg.save_test_values();
}

// An empty result means the dialog may close; a Refusal keeps it open, and for a bad number it
// names the phone. The checks finish before the first write, so a refusal saves nothing.
std::optional<CreditConfiguration::Refusal> CreditConfiguration::on_ok() {
    using namespace main_detail;
    values_.service = ts::trim_value(values_.service);
    for (std::string& p : values_.ports) p = ts::trim_value(p);
    for (std::string& p : values_.phones) p = ts::trim_value(p);

    // Without a service each port has to be "NONE" and each number empty. One port still set to a
    // device is enough to refuse.
    if (equal_no_case(values_.service, kNone)) {
        const auto is_none = [](const std::string& p) { return equal_no_case(p, kNone); };
        if (!std::all_of(values_.ports.begin(), values_.ports.end(), is_none)) {
            ui_.message("Authorization or Deposit Modem selected without selecting an Authorization Service");
            return Refusal{true};
        }
        const auto is_empty = [](const std::string& p) { return p.empty(); };
        if (!std::all_of(values_.phones.begin(), values_.phones.end(), is_empty)) {
            ui_.message("Phone Number(s) entered without selecting an Authorization Service");
            return Refusal{true};
        }
    }

    for (std::size_t i = 0; i < values_.phones.size(); ++i) {
        const Phone p = static_cast<Phone>(i);
        // Locked Amex numbers are not checked, since the operator could not correct them.
        if (p == Phone::kAmexAuth1 || p == Phone::kAmexAuth2) {
            if (!controls_.amex_auth_phones_enabled) continue;
        }
        if (p == Phone::kAmexDeposit1 || p == Phone::kAmexDeposit2) {
            if (!controls_.amex_deposit_phones_enabled) continue;
        }
        // An empty number passes. "9,555-0100" passes too, while "555.0100" is refused for its
        // dot.
        if (values_.phones[i].find_first_not_of(kPhoneCharacters) != std::string::npos) {
            ui_.message("Invalid characters in phone number");
            return Refusal{false, p};
        }
    }

    // Outside test mode the dialog is a viewer: its OK writes "Log Transactions" alone.
    const std::vector<std::string> listed = non_blank(hosts_);
    // A removed host fails the first test and an added one the second. A list that merely changed
    // order or letter-for-letter stayed the same is not written again.
    if (test_mode_ && !(all_found_in(hosts_snapshot_, listed) && all_found_in(listed, hosts_snapshot_)))
        save_server_list();
    const bool changed =
        test_mode_ ? values_ != snapshot_ : values_.log_transactions != snapshot_.log_transactions;
    if (changed) save_settings();

    bool processor_saved = false;
    if (equal_no_case(values_.service, "CES")) processor_saved = processor(Processor::kCes).settings_saved();
    if (equal_no_case(values_.service, "NDC")) processor_saved = processor(Processor::kNdc).settings_saved();
    if (equal_no_case(values_.service, "Paymentech"))
        processor_saved = processor(Processor::kPaymentech).settings_saved();
    if (equal_no_case(values_.service, "VISA Net"))
        processor_saved = processor(Processor::kVisaNet).settings_saved();
    // The restart message appears once, whether the server list, the main values, the chosen
    // processor's settings or several of them were saved.
    if (settings_written_ || processor_saved) ui_.message(kRestartMessage);
    return std::nullopt;
}

// Hosts are numbered afresh by their place in the sorted list: with "ALPHA" and "BETA" stored as 1
// and 2, removing "ALPHA" makes "BETA" number 1. Replacing the whole set also keeps old numbers
// from lingering.
void CreditConfiguration::save_server_list() {
    if (!registry_.create_key(kServerListKey)) {
        ui_.message(access_message(kServerListKey));
        return;
    }
    // One change of the store: the credit program never reads an empty or half list.
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        std::string host = ts::trim_value(hosts_[i]);
        if (!host.empty()) entries.emplace_back(server_value_name(i + 1), std::move(host));
    }
    registry_.replace_values(kServerListKey, entries);
    settings_written_ = true;
}

// Writes just the values that differ from the snapshot, so settings the operator left alone are
// not rewritten. If the key cannot be opened, the operator is told and settings_written_ is not
// set here.
void CreditConfiguration::save_settings() {
    using namespace main_detail;
    if (!registry_.create_key(ts::kCreditKey)) {
        ui_.message(update_access_message(ts::kCreditKey));
        return;
    }
    for (const MainValue& m : kMainValues) {
        // Needed besides the comparison below, because open may have corrected other values, and
        // those corrections must not reach the registry outside test mode.
        if (!test_mode_ && m.kind != Kind::kLog) continue;
        if (differs(values_, snapshot_, m))
            registry_.write_string(ts::kCreditKey, m.name, stored_text(values_, m));
    }
    settings_written_ = true;
}

}  // namespace pos::creditconfig
