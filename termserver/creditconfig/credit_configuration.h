// The credit settings' editor: the card service, the modem ports and dial numbers for
// authorizations and deposits, American Express split dialing, the accepted card types,
// transaction logging and the credit program's file-server hosts, all values of the credit
// settings key that TKV_TS, the credit program and the batch tools read. CreditConfiguration is
// what the credit configuration dialog drives: it loads the key (writing the defaults of missing
// values), reacts to the controls, decides which controls are enabled, checks OK and writes only
// what changed. Outside TKV_TS's test mode it is a viewer: OK writes "Log Transactions" alone.
// It owns the processors' settings and makes the modem settings of each port.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "termserver/creditconfig/config_boxes.h"
#include "termserver/creditconfig/modem_settings.h"
#include "termserver/creditconfig/processor_settings.h"

namespace pos::creditconfig {

inline constexpr const char* kServerListKey =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\File Server Connections";
// A host's value name: "Credit Auth File Server Connection 1", numbered from 1.
std::string server_value_name(std::size_t number);

// The service list's entries, in the order shown.
inline constexpr std::array<const char*, 5> kServiceEntries = {"NONE", "VISA Net", "Paymentech", "CES",
                                                               "NDC"};
// The port lists' entries: "NONE", then "COM1" to "COM10".
inline constexpr std::array<const char*, 11> kPortEntries = {"NONE", "COM1", "COM2", "COM3", "COM4", "COM5",
                                                             "COM6", "COM7", "COM8", "COM9", "COM10"};

// The password of the test-parameters preset: the value "Test Params Password" of the credit
// settings key, trimmed and in upper case; "WODLARX" when it is missing or empty.
std::string test_params_password(platform::Registry& registry);

enum class Port { kAuth, kAuthBackup, kDeposit, kDepositBackup };
// In the order OK checks them.
enum class Phone {
    kAuth1,
    kAuth2,
    kAmexAuth1,
    kAmexAuth2,
    kDeposit1,
    kDeposit2,
    kAmexDeposit1,
    kAmexDeposit2
};
// In the order of the registry values (that of ts::kAcceptedCardValues).
enum class Card {
    kAmericanExpress,
    kCarteBlanche,
    kCheckVerification,
    kDebit,
    kDinersClub,
    kDiscover,
    kJbc,
    kMasterCard,
    kVisa,
};
enum class Processor { kAmexSplitDial, kCes, kNdc, kVisaNet, kPaymentech };

// The dialog's 13 texts and 12 flags.
struct CreditValues {
    std::string service;
    std::array<std::string, 4> ports;   // by Port
    std::array<std::string, 8> phones;  // by Phone
    bool log_transactions = false;
    bool split_authorization = false;
    bool split_deposit = false;
    std::array<bool, 9> cards{};  // by Card
    bool operator==(const CreditValues&) const = default;

    std::string& port(Port p) { return ports[static_cast<std::size_t>(p)]; }
    const std::string& port(Port p) const { return ports[static_cast<std::size_t>(p)]; }
    std::string& phone(Phone p) { return phones[static_cast<std::size_t>(p)]; }
    const std::string& phone(Phone p) const { return phones[static_cast<std::size_t>(p)]; }
    bool& card(Card c) { return cards[static_cast<std::size_t>(c)]; }
    bool card(Card c) const { return cards[static_cast<std::size_t>(c)]; }
};

// Which controls the dialog shows and enables; the reactions keep it up to date.
struct CreditControls {
    bool configure_service_enabled = false;
    bool set_test_params_visible = false;
    bool set_test_params_enabled = false;
    bool split_boxes_visible = false;  // the two split check boxes
    bool split_boxes_enabled = false;
    bool amex_phones_visible = true;  // the four Amex phone edits and their labels
    bool amex_auth_phones_enabled = false;
    bool amex_deposit_phones_enabled = false;
    bool configure_amex_enabled = false;
    bool phones_enabled = false;  // the four other phone edits
    bool cards_enabled = false;   // the nine card check boxes
    bool add_server_enabled = false;
    bool remove_server_enabled = false;
    bool operator==(const CreditControls&) const = default;
};

// What the dialog asks of its window besides boxes: the add-host and password dialogs, each the
// text typed and confirmed with OK, nullopt for Cancel.
class CreditConfigUi : public ConfigBoxes {
  public:
    virtual std::optional<std::string> ask_host_name() = 0;
    virtual std::optional<std::string> ask_test_password() = 0;
};

class CreditConfiguration {
  public:
    // `machine_name` gives the computer's network name (the first host of a site that has none).
    CreditConfiguration(platform::Registry& registry, CreditConfigUi& ui, bool test_mode,
                        std::function<std::string()> machine_name = {});

    bool test_mode() const { return test_mode_; }

    // The dialog's opening: loads the key and the hosts, takes the snapshots, sets the controls and
    // selects an entry for the service and each port (a port not listed becomes "NONE").
    void open();
    // Reads the main key; false (after the box) when it cannot be opened.
    bool load_settings();
    void load_server_list();

    const CreditValues& values() const { return values_; }
    const CreditControls& controls() const { return controls_; }
    // The hosts in the order the sorted list shows them.
    const std::vector<std::string>& hosts() const { return hosts_; }
    // The entries the lists show selected.
    std::size_t selected_service() const;
    std::size_t selected_port(Port p) const;

    // Reactions; after each the window shows values() and controls() again.
    void choose_service(std::size_t entry);
    void choose_port(Port p, std::size_t entry);
    void set_card(Card c, bool on);
    void set_split_authorization(bool on);
    void set_split_deposit(bool on);
    void set_log_transactions(bool on) { values_.log_transactions = on; }
    // An edit's text as typed (the window passes every change).
    void set_phone(Phone p, std::string text) { values_.phone(p) = std::move(text); }

    // "Configure Service": the processor to run, pointed at its key and editable exactly in test
    // mode; nullopt (after the box) when no processor is selected.
    std::optional<Processor> on_configure_service();
    // "Configure Amex": whether to run the split-dial processor (made editable exactly in test
    // mode); false after the box when split authorization is off.
    bool on_configure_amex();
    // "Setup Port": the modem settings of that port's modem.
    ModemPortSetup setup_port(Port p, std::string definitions_file = kModemDefinitionsFile);
    ProcessorConfiguration& processor(Processor p);

    void on_button_add_server();
    // `selected`: the list's selection (nullopt: none).
    void on_button_remove_server(std::optional<std::size_t> selected);
    void on_set_test_params();

    // OK. nullopt lets the dialog close (the changes written, the restart message shown when
    // due); otherwise the control to put the focus on, after the box.
    struct Refusal {
        bool on_service = false;  // else on the phone edit
        Phone phone = Phone::kAuth1;
        bool operator==(const Refusal&) const = default;
    };
    std::optional<Refusal> on_ok();

    void save_server_list();
    void save_settings();
    bool settings_written() const { return settings_written_; }

  private:
    void apply_service_rules();
    void apply_split_rules();

    platform::Registry& registry_;
    CreditConfigUi& ui_;
    bool test_mode_;
    std::function<std::string()> machine_name_;
    CreditValues values_;
    CreditValues snapshot_;
    CreditControls controls_;
    std::vector<std::string> hosts_;
    std::vector<std::string> hosts_snapshot_;
    bool settings_written_ = false;
    std::array<ProcessorConfiguration, 5> processors_;
};

}  // namespace pos::creditconfig
