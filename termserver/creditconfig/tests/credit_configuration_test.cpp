// The credit configuration dialog's logic: opening on what a site has stored, the reactions to its
// controls, the checks of OK and what OK writes, and the test-parameters preset.
#include "termserver/creditconfig/credit_configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "termserver/creditconfig/tests/config_test_site.h"

namespace pos::creditconfig {
namespace {

using testing::changes;
using testing::kHostsKey;
using testing::kMainKey;
using testing::kRestart;
using testing::ScriptedUi;
using testing::Site;
using testing::Values;
using testing::with;

// Value names in the host subkey, numbered from 1. The number is a position in the list and not
// the identity of a host: once the list has changed, OK writes it again in list order. With FS1,
// fs2 and FS3 listed, removing FS1 leaves fs2 under number 1 and FS3 under number 2.
const std::string kHost1 = "Credit Auth File Server Connection 1";
const std::string kHost2 = "Credit Auth File Server Connection 2";
const std::string kHost3 = "Credit Auth File Server Connection 3";

// The main key as the first opening on an empty store writes it.
const Values kDefaults = {
    {"Service", "NONE"},
    {"Auth Device", "NONE"},
    {"Auth Device Backup", "NONE"},
    {"Deposit Device", "NONE"},
    {"Deposit Device Backup", "NONE"},
    {"Auth Phone Nbr #1", ""},
    {"Auth Phone Nbr #2", ""},
    {"Amex Auth Phone Nbr #1", ""},
    {"Amex Auth Phone Nbr #2", ""},
    {"Deposit Phone Nbr #1", ""},
    {"Deposit Phone Nbr #2", ""},
    {"Amex Deposit Phone Nbr #1", ""},
    {"Amex Deposit Phone Nbr #2", ""},
    {"Log Transactions", "NO"},
    {"Amex Split Dial", "NO"},
    {"Amex Split Deposit", "NO"},
    {"American Express Accepted", "NO"},
    {"Carte Blanche Accepted", "NO"},
    {"Check Verification Accepted", "NO"},
    {"Debit Accepted", "NO"},
    {"Diners Club Accepted", "NO"},
    {"Discover Accepted", "NO"},
    {"JBC Accepted", "NO"},
    {"Master Card Accepted", "NO"},
    {"Visa Accepted", "NO"},
};

// The computer name given to the dialog, in lower case with a trailing blank. The rows that expect
// TILL-PC in the host list thereby also check that the name is trimmed and put in upper case
// before it is stored.
std::string own_name() {
    return "till-pc ";
}

// Opening writes as well as reads. It fills in missing or blank main values, takes the older
// deposit number over into the first numbered one if that has no value, and adds the computer's
// own name when the main key existed but the host subkey did not. On an empty store the first
// opening therefore leaves no host subkey, and only the second one adds TILL-PC. A stored value
// that can't be shown, such as COM12, appears as entry 0 (NONE) while the store keeps it.
TEST(CreditConfiguration, OpeningWritesTheDefaultsAndShowsWhatIsStored) {
    const struct {
        const char* name;
        int opens;
        std::optional<Values> main;   // stored before; nullopt: no key
        std::optional<Values> hosts;  // stored before; nullopt: no subkey
        Values main_after;            // over the defaults
        std::optional<Values> hosts_after;
        std::vector<std::string> listed;
        std::string deposit_phone_shown;
        std::size_t auth_port_shown;
    } cases[] = {
        {"first opening on an empty store", 1, std::nullopt, std::nullopt, {}, std::nullopt, {}, "", 0},
        {"second opening lists the computer",
         2,
         std::nullopt,
         std::nullopt,
         {},
         Values{{kHost1, "TILL-PC"}},
         {"TILL-PC"},
         "",
         0},
        {"older deposit number taken over",
         1,
         Values{{"Deposit Phone Nbr", "555-0100"}},
         std::nullopt,
         {{"Deposit Phone Nbr", "555-0100"}, {"Deposit Phone Nbr #1", "555-0100"}},
         Values{{kHost1, "TILL-PC"}},
         {"TILL-PC"},
         "555-0100",
         0},
        {"newer deposit number wins",
         1,
         Values{{"Deposit Phone Nbr", "555-0100"}, {"Deposit Phone Nbr #1", " 555-0199 "}},
         Values{{kHost1, "FS1"}},
         {{"Deposit Phone Nbr", "555-0100"}, {"Deposit Phone Nbr #1", " 555-0199 "}},
         Values{{kHost1, "FS1"}},
         {"FS1"},
         "555-0199",
         0},
        {"port 12 shown as NONE",
         1,
         Values{{"Auth Device", "COM12"}, {"Auth Device Backup", "com10"}},
         Values{{kHost1, "FS1"}},
         {{"Auth Device", "COM12"}, {"Auth Device Backup", "com10"}},
         Values{{kHost1, "FS1"}},
         {"FS1"},
         "",
         0},
        {"blank host skipped, the rest sorted",
         1,
         Values{{"Service", "NDC"}},
         Values{{kHost1, "FS3"}, {kHost2, "   "}, {kHost3, " fs2 "}},
         {{"Service", "NDC"}},
         Values{{kHost1, "FS3"}, {kHost2, "   "}, {kHost3, " fs2 "}},
         {"fs2", "FS3"},
         "",
         0},
        {"a value too long for the buffers ends the list",
         1,
         Values{{"Service", "NDC"}},
         Values{{kHost1, "FS1"}, {kHost2, std::string(128, 'L')}, {kHost3, "FS3"}},
         {{"Service", "NDC"}},
         Values{{kHost1, "FS1"}, {kHost2, std::string(128, 'L')}, {kHost3, "FS3"}},
         {"FS1"},
         "",
         0},
        {"empty values repaired, flags read without regard to case",
         1,
         Values{{"Service", "  "}, {"Visa Accepted", "yes"}, {"Debit Accepted", "Y"}},
         Values{{kHost1, "FS1"}},
         {{"Visa Accepted", "yes"}, {"Debit Accepted", "Y"}},
         Values{{kHost1, "FS1"}},
         {"FS1"},
         "",
         0},
    };
    // The host rows fix three reading rules. A blank value is skipped but the reading goes on; a
    // value of 128 characters stops it, so FS3 behind it is not listed; and the list is sorted
    // without regard to case. By plain character codes FS3 would come before fs2, since capitals
    // sort first, yet the row expects fs2, FS3. In none of these rows does opening rewrite the
    // stored hosts.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        // Whether the key exists is part of the case, so a row with nullopt must not touch it at
        // all. A failed ASSERT here leaves the whole test, and the rows after it are not run.
        if (k.main) {
            ASSERT_TRUE(site.registry.create_key(kMainKey));
            site.set(kMainKey, *k.main);
        }
        if (k.hosts) {
            ASSERT_TRUE(site.registry.create_key(kHostsKey));
            site.set(kHostsKey, *k.hosts);
        }
        ScriptedUi ui;
        std::optional<CreditConfiguration> dlg;
        // Each round builds a new dialog on the same store, so the second opening knows the first
        // one only through what was written. The optional keeps the last dialog alive for the
        // checks below; opens must be at least 1, or there would be none to look at.
        for (int i = 0; i < k.opens; ++i) {
            dlg.emplace(site.registry, ui, true, own_name);
            dlg->open();
        }
        // The whole key is compared, so an extra or a lost value fails as well as a wrong one. A
        // blank Service, for example, has no entry in main_after and must come back as the default
        // NONE.
        EXPECT_EQ(site.values(kMainKey), with(kDefaults, k.main_after));
        // Existence is checked apart from the contents because the first row demands that there is
        // no subkey at all, which is more than an empty list.
        EXPECT_EQ(site.registry.key_exists(kHostsKey), k.hosts_after.has_value());
        if (k.hosts_after) {
            EXPECT_EQ(site.values(kHostsKey), *k.hosts_after);
        }
        EXPECT_EQ(dlg->hosts(), k.listed);
        // Shown and stored text may differ: " 555-0199 " keeps its blanks in the store but is
        // shown as "555-0199".
        EXPECT_EQ(dlg->values().phone(Phone::kDeposit1), k.deposit_phone_shown);
        EXPECT_EQ(dlg->selected_port(Port::kAuth), k.auth_port_shown);
        // Filling in defaults and passing over values that can't be shown happen silently; the
        // operator gets no message for either.
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// One row: what the site stored, what the operator does after the dialog opened, and what OK
// then says and writes.
struct OkCase {
    const char* name;
    // In test mode the operator may change the settings. Without it the dialog serves a viewer,
    // whose OK writes Log Transactions but leaves a stored COM12 or an unknown service name as it
    // was.
    bool test_mode;
    Values main;   // stored before opening (the key exists)
    // An empty set does not mean a site without hosts: run() then stores FS1, so that the opening
    // does not add the computer's own name and blur what OK wrote.
    Values hosts;  // stored before opening
    // Gets the scripted operator too, so that a row can queue host names before it presses the add
    // button. May be null for a row in which the operator does nothing.
    std::function<void(CreditConfiguration&, ScriptedUi&)> act;
    std::vector<std::string> boxes;  // every box, from opening to OK
    // nullopt means OK went through. A refusal made with true concerns the missing service; one
    // made with false names the phone edit that failed the check.
    std::optional<CreditConfiguration::Refusal> refusal;
    // Counted from the state after opening, so defaults filled in by open() are not part of it.
    // Empty for a refused OK, since the checks come before the first write.
    Values written;                     // what OK changed in the main key
    std::optional<Values> hosts_after = std::nullopt;  // the host subkey after OK; nullopt: as stored
    // For what can be seen only on the dialog itself, such as which controls are visible; the
    // store and the boxes are compared by run() anyway.
    std::function<void(const CreditConfiguration&)> check = {};  // after OK
};

// Plays one row from a fresh store to the state after OK. As a separate function it also limits a
// failed ASSERT to its own row: the macro returns from here, and the loop in the test goes on with
// the next row.
void run(const OkCase& k) {
    SCOPED_TRACE(k.name);
    Site site;
    // Created on its own because some rows store no values, and their key must exist all the same.
    ASSERT_TRUE(site.registry.create_key(kMainKey));
    site.set(kMainKey, k.main);
    site.set(kHostsKey, k.hosts.empty() ? Values{{kHost1, "FS1"}} : k.hosts);
    // Read back before the dialog exists, so the final comparison also notices a host subkey that
    // opening alone has altered.
    const Values hosts_before = site.values(kHostsKey);
    ScriptedUi ui;
    CreditConfiguration dlg(site.registry, ui, k.test_mode, own_name);
    dlg.open();
    // Taken after open() and before the operator acts. A snapshot from before the opening would
    // count each filled-in default, such as Visa Accepted with NO, as a write of OK.
    const Values before = site.values(kMainKey);
    if (k.act) k.act(dlg, ui);
    EXPECT_EQ(dlg.on_ok(), k.refusal);
    // Compared after on_ok(), so the list holds the messages of the operator's actions first and
    // the restart message last. Order and repeats count, and an unexpected box fails the row.
    EXPECT_EQ(ui.boxes, k.boxes);
    EXPECT_EQ(changes(before, site.values(kMainKey)), k.written);
    EXPECT_EQ(site.values(kHostsKey), k.hosts_after.value_or(hosts_before));
    if (k.check) k.check(dlg);
}

TEST(CreditConfiguration, OkChecksAndWritesOnlyWhatChanged) {
    // A site on which the four Amex numbers are all in use: CES, American Express accepted, and
    // both split flags on. Several rows take one of these conditions away and expect OK to empty
    // the numbers. With the stored split dialing set to "no", for instance, OK turns Amex Split
    // Deposit to NO and blanks four numbers, while the "no" itself is not rewritten as NO.
    const Values ces_split = {{"Service", "CES"},
                              {"American Express Accepted", "YES"},
                              {"Amex Split Dial", "YES"},
                              {"Amex Split Deposit", "YES"},
                              {"Amex Auth Phone Nbr #1", "555-0101"},
                              {"Amex Auth Phone Nbr #2", "555-0102"},
                              {"Amex Deposit Phone Nbr #1", "555-0103"},
                              {"Amex Deposit Phone Nbr #2", "555-0104"}};
    // OK writes what the dialog holds where it differs from the store, so a write may happen
    // without any action of the operator: in test mode an untouched COM12 is held as NONE, and OK
    // stores that and asks for a restart. The restart message goes with a write; a row that
    // changes nothing expects neither. Whether an Amex number is checked depends on its edit being
    // enabled: the same bad number is refused in test mode and passed over, unchanged, for a
    // viewer.
    const OkCase cases[] = {
        {"no change writes nothing", true, {{"Service", "NDC"}}, {}, nullptr, {}, std::nullopt, {}},
        {"port 12 becomes NONE in test mode",
         true,
         {{"Auth Device", "COM12"}},
         {},
         nullptr,
         {kRestart},
         std::nullopt,
         {{"Auth Device", "NONE"}}},
        {"a viewer's OK writes Log Transactions alone",
         false,
         {{"Auth Device", "COM12"}, {"Service", "nova"}},
         {},
         [](CreditConfiguration& d, ScriptedUi&) { d.set_log_transactions(true); },
         {kRestart},
         std::nullopt,
         {{"Log Transactions", "YES"}}},
        {"a viewer's OK without a change writes nothing",
         false,
         {{"Auth Device", "COM12"}, {"Service", "nova"}},
         {},
         nullptr,
         {},
         std::nullopt,
         {}},
        {"modem port without a service",
         true,
         {},
         {},
         [](CreditConfiguration& d, ScriptedUi&) { d.choose_port(Port::kDeposit, 3); },
         {"Authorization or Deposit Modem selected without selecting an Authorization Service"},
         CreditConfiguration::Refusal{true},
         {}},
        {"phone number without a service",
         true,
         {},
         {},
         [](CreditConfiguration& d, ScriptedUi&) { d.set_phone(Phone::kDeposit2, "5550100"); },
         {"Phone Number(s) entered without selecting an Authorization Service"},
         CreditConfiguration::Refusal{true},
         {}},
        {"dial characters pass",
         true,
         {{"Service", "NDC"}},
         {},
         [](CreditConfiguration& d, ScriptedUi&) {
             // Brackets, blanks, hyphens, commas and W in either case are allowed beside digits,
             // and the text is stored as typed.
             d.set_phone(Phone::kAuth1, "(555) 010-0199,,W9");
             // Blanks at the ends are cut but those inside stay, so the store receives "w 9,5".
             d.set_phone(Phone::kDeposit2, "  w 9,5  ");
         },
         {kRestart},
         std::nullopt,
         {{"Auth Phone Nbr #1", "(555) 010-0199,,W9"}, {"Deposit Phone Nbr #2", "w 9,5"}}},
        {"a letter fails",
         true,
         {{"Service", "NDC"}},
         {},
         [](CreditConfiguration& d, ScriptedUi&) {
             // A valid number next to the bad one. It must not reach the store either: the row
             // expects no write, which shows that the edits are checked before anything is saved.
             d.set_phone(Phone::kAuth1, "555-0100");
             // The X makes this number fail, and the refusal has to name this edit and not the
             // valid one set before it.
             d.set_phone(Phone::kDeposit1, "555-01X9");
         },
         {"Invalid characters in phone number"},
         CreditConfiguration::Refusal{false, Phone::kDeposit1},
         {}},
        {"an enabled Amex edit is checked",
         true,
         with(ces_split, {{"Amex Deposit Phone Nbr #2", "555-01A4"}}),
         {},
         nullptr,
         {"Invalid characters in phone number"},
         CreditConfiguration::Refusal{false, Phone::kAmexDeposit2},
         {}},
        {"a disabled Amex edit is not checked",
         false,
         with(ces_split, {{"Amex Deposit Phone Nbr #2", "555-01A4"}}),
         {},
         nullptr,
         {},
         std::nullopt,
         {}},
        {"CES to NDC empties the Amex numbers and split flags",
         true,
         ces_split,
         {},
         [](CreditConfiguration& d, ScriptedUi&) { d.choose_service(4); },
         {kRestart},
         std::nullopt,
         {{"Service", "NDC"},
          {"Amex Split Dial", "NO"},
          {"Amex Split Deposit", "NO"},
          {"Amex Auth Phone Nbr #1", ""},
          {"Amex Auth Phone Nbr #2", ""},
          {"Amex Deposit Phone Nbr #1", ""},
          {"Amex Deposit Phone Nbr #2", ""}},
         std::nullopt,
         [](const CreditConfiguration& d) {
             // NDC hides both the split boxes and the Amex numbers, which the operator could then
             // no longer clear by hand. OK has emptied the hidden values itself, as the row's
             // expected writes show.
             EXPECT_FALSE(d.controls().split_boxes_visible);
             EXPECT_FALSE(d.controls().amex_phones_visible);
         }},
        {"stored Amex numbers without split dialing are emptied",
         true,
         with(ces_split, {{"Amex Split Dial", "no"}}),
         {},
         nullptr,
         {kRestart},
         std::nullopt,
         {{"Amex Split Deposit", "NO"},
          {"Amex Auth Phone Nbr #1", ""},
          {"Amex Auth Phone Nbr #2", ""},
          {"Amex Deposit Phone Nbr #1", ""},
          {"Amex Deposit Phone Nbr #2", ""}}},
        {"outside test mode the service stays",
         false,
         {{"Service", "NDC"}},
         {},
         [](CreditConfiguration& d, ScriptedUi&) {
             // The refused choice must leave the selection where it was: entry 4 is NDC, the
             // stored service. The dialog reports the refusal at once and not at OK, which then
             // passes and has nothing to write.
             d.choose_service(3);
             EXPECT_EQ(d.selected_service(), 4u);
             // Each locked control has its own message. The backup port stays on entry 0, which is
             // NONE.
             d.choose_port(Port::kAuthBackup, 2);
             EXPECT_EQ(d.selected_port(Port::kAuthBackup), 0u);
         },
         {"Credit Card Sevice is changeable only under Test Mode",
          "Backup Authorization Port is changeable only under Test Mode"},
         std::nullopt,
         {}},
        {"split deposit needs split authorization",
         true,
         {{"Service", "CES"}, {"American Express Accepted", "YES"}},
         {},
         [](CreditConfiguration& d, ScriptedUi&) {
             // Split deposits depend on split authorization, so the first attempt brings a box and
             // leaves the flag off. The same call succeeds after the next step has switched
             // authorization on; in the other order the box would not appear.
             d.set_split_deposit(true);
             EXPECT_FALSE(d.values().split_deposit);
             d.set_split_authorization(true);
             d.set_split_deposit(true);
             // Set once both flags are on, so OK keeps the number and stores it along with them.
             d.set_phone(Phone::kAmexDeposit1, "555-0105");
         },
         {"Can not enable Split Deposits without enabling Split Authorizations", kRestart},
         std::nullopt,
         {{"Amex Split Dial", "YES"},
          {"Amex Split Deposit", "YES"},
          {"Amex Deposit Phone Nbr #1", "555-0105"}}},
        {"American Express off clears split dialing",
         true,
         ces_split,
         {},
         [](CreditConfiguration& d, ScriptedUi&) {
             // One card flag carries six other values with it: both split flags and the four Amex
             // numbers. The controls must follow immediately, before OK, while the store changes
             // only at OK.
             d.set_card(Card::kAmericanExpress, false);
             EXPECT_FALSE(d.controls().split_boxes_enabled);
             EXPECT_FALSE(d.controls().configure_amex_enabled);
         },
         {kRestart},
         std::nullopt,
         {{"American Express Accepted", "NO"},
          {"Amex Split Dial", "NO"},
          {"Amex Split Deposit", "NO"},
          {"Amex Auth Phone Nbr #1", ""},
          {"Amex Auth Phone Nbr #2", ""},
          {"Amex Deposit Phone Nbr #1", ""},
          {"Amex Deposit Phone Nbr #2", ""}}},
        {"a host differing only in case is refused",
         true,
         {{"Service", "NDC"}},
         {{kHost1, "fs1"}},
         [](CreditConfiguration& d, ScriptedUi& ui) {
             // Trimmed and compared without regard to case, " FS1 " equals the stored "fs1". The
             // entry already in the list keeps its spelling, and as nothing changed there is no
             // restart message.
             ui.host_names = {std::string(" FS1 ")};
             d.on_button_add_server();
             EXPECT_EQ(d.hosts(), std::vector<std::string>{"fs1"});
         },
         {"That host is already in the List"},
         std::nullopt,
         {}},
        {"hosts added and removed are written numbered in list order",
         true,
         {{"Service", "NDC"}},
         {{kHost1, "FS3"}, {kHost2, "  "}, {kHost3, "FS1"}},
         [](CreditConfiguration& d, ScriptedUi& ui) {
             // One answer for each press of the add button, in this order: a name with blanks
             // around it, a cancelled prompt and a blank name. Only the first adds a host; the
             // other two end without a box.
             ui.host_names = {std::string(" fs2 "), std::nullopt, std::string("   ")};
             d.on_button_add_server();
             d.on_button_add_server();  // cancelled
             d.on_button_add_server();  // blank
             // The new host is sorted in without regard to case, and the blank stored entry is not
             // listed. This is an ASSERT because the removal below goes by position: with another
             // order, index 0 would be a different host.
             ASSERT_EQ(d.hosts(), (std::vector<std::string>{"FS1", "fs2", "FS3"}));
             // No selection: the box appears and the list stays as it is.
             d.on_button_remove_server(std::nullopt);
             // Removes FS1. OK then renumbers the rest, so the third stored value has to
             // disappear; left behind, it would bring FS1 back at the next opening.
             d.on_button_remove_server(0);
         },
         {"Nothing Selected to Delete", kRestart},
         std::nullopt,
         {},
         Values{{kHost1, "fs2"}, {kHost2, "FS3"}}},
        {"the last host removed",
         true,
         {{"Service", "NDC"}},
         {},
         [](CreditConfiguration& d, ScriptedUi&) {
             // The row stores no hosts of its own, so the list holds just the FS1 that run() put
             // there. Removing it must disable the remove button, and OK must leave the subkey
             // without values.
             d.on_button_remove_server(0);
             EXPECT_FALSE(d.controls().remove_server_enabled);
             d.on_button_remove_server(0);  // nothing left: no box
         },
         {kRestart},
         std::nullopt,
         {},
         Values{}},
    };
    for (const OkCase& k : cases) run(k);
}

// Reads the complete control state directly after opening, before the operator does anything.
// Visibility and enabling are separate: a viewer on CES sees the split boxes but can't use them,
// and may still open the service's settings. Split authorization alone enables the Amex
// authorization numbers and not the deposit ones. Without a service the Amex numbers are visible
// but disabled.
TEST(CreditConfiguration, OpeningSetsTheControls) {
    const struct {
        const char* name;
        bool test_mode;
        Values main;
        CreditControls controls;
    } cases[] = {
        {"viewer",
         false,
         {{"Service", "CES"}, {"American Express Accepted", "YES"}, {"Amex Split Dial", "YES"}},
         CreditControls{.configure_service_enabled = true,
                        .set_test_params_visible = false,
                        .set_test_params_enabled = true,
                        .split_boxes_visible = true,
                        .split_boxes_enabled = false,
                        .amex_phones_visible = true,
                        .amex_auth_phones_enabled = false,
                        .amex_deposit_phones_enabled = false,
                        .configure_amex_enabled = true,
                        .phones_enabled = false,
                        .cards_enabled = false,
                        .add_server_enabled = false,
                        .remove_server_enabled = false}},
        {"CES with split authorization",
         true,
         {{"Service", "ces"}, {"American Express Accepted", "YES"}, {"Amex Split Dial", "YES"}},
         CreditControls{.configure_service_enabled = true,
                        .set_test_params_visible = true,
                        .set_test_params_enabled = true,
                        .split_boxes_visible = true,
                        .split_boxes_enabled = true,
                        .amex_phones_visible = true,
                        .amex_auth_phones_enabled = true,
                        .amex_deposit_phones_enabled = false,
                        .configure_amex_enabled = true,
                        .phones_enabled = true,
                        .cards_enabled = true,
                        .add_server_enabled = true,
                        .remove_server_enabled = true}},
        {"no service, no American Express",
         true,
         {},
         CreditControls{.configure_service_enabled = false,
                        .set_test_params_visible = true,
                        .set_test_params_enabled = false,
                        .split_boxes_visible = false,
                        .split_boxes_enabled = false,
                        .amex_phones_visible = true,
                        .amex_auth_phones_enabled = false,
                        .amex_deposit_phones_enabled = false,
                        .configure_amex_enabled = false,
                        .phones_enabled = true,
                        .cards_enabled = true,
                        .add_server_enabled = true,
                        .remove_server_enabled = true}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        site.set(kMainKey, k.main);
        // A listed host is needed for the remove button: with an empty list it is disabled even in
        // test mode, so the mode alone would not decide that field.
        site.set(kHostsKey, {{kHost1, "FS1"}});
        ScriptedUi ui;
        CreditConfiguration dlg(site.registry, ui, k.test_mode, own_name);
        dlg.open();
        EXPECT_EQ(dlg.controls(), k.controls);
    }
}

// NDC's test values as the preset writes them: its first values.
const Values& kNdcTestValues = testing::kNdcDefaults;
// Asked as a question and so recorded apart from the boxes. The comparison is exact, including the
// empty line in the middle.
const std::string kWarning =
    "WARNING: This operation will overwrite your Configuration with Test Parameters!\n\nDo you want to "
    "continue?";

// The preset has to pass three gates: the password, a selected service and a yes to the warning.
// The row without a service gives a valid password and still expects no question, so the warning
// comes last. A cancelled password ends it without a box, a wrong one with a box. Passwords are
// compared trimmed and without regard to case, on the typed and on the stored side, and a password
// stored by the site takes the place of the default instead of adding to it.
TEST(CreditConfiguration, TestParametersPreset) {
    // The part of the preset that both applied rows share: the log and all card flags on. The
    // phone numbers are added per row; the deposit numbers are the two authorization numbers in
    // reverse order, so deposit 1 ends in 0102 and deposit 2 in 0101.
    const Values all_cards_and_log = {
        {"Log Transactions", "YES"},       {"American Express Accepted", "YES"},
        {"Carte Blanche Accepted", "YES"}, {"Check Verification Accepted", "YES"},
        {"Debit Accepted", "YES"},         {"Diners Club Accepted", "YES"},
        {"Discover Accepted", "YES"},      {"JBC Accepted", "YES"},
        {"Master Card Accepted", "YES"},   {"Visa Accepted", "YES"}};
    const struct {
        const char* name;
        Values main;
        std::optional<std::string> typed;
        bool yes;
        std::vector<std::string> boxes;  // of the preset
        std::vector<std::string> questions;
        bool applied;
        Values written;  // by OK, when applied
    } cases[] = {
        {"wrong password", {{"Service", "NDC"}}, "wodlar", true, {"Invalid Password"}, {}, false, {}},
        {"cancelled password", {{"Service", "NDC"}}, std::nullopt, true, {}, {}, false, {}},
        {"no service",
         {},
         "WODLARX",
         true,
         {"A Credit Authorization Service must be selected before using this option"},
         {},
         false,
         {}},
        {"refused warning", {{"Service", "NDC"}}, " wodlarx ", false, {}, {kWarning}, false, {}},
        {"NDC preset",
         {{"Service", "NDC"}, {"Auth Phone Nbr #1", "555-0100"}, {"Amex Split Dial", "YES"}},
         " wodlarx ",
         true,
         {},
         {kWarning},
         true,
         // The stored split dialing without American Express was off since the opening.
         with(all_cards_and_log, {{"Auth Phone Nbr #1", "1-800-555-0101"},
                                  {"Auth Phone Nbr #2", "1-800-555-0102"},
                                  {"Deposit Phone Nbr #1", "1-800-555-0102"},
                                  {"Deposit Phone Nbr #2", "1-800-555-0101"},
                                  {"Amex Split Dial", "NO"}})},
        {"a site's password replaces the default",
         {{"Service", "NDC"}, {"Test Params Password", " Secret "}},
         "WODLARX",
         true,
         {"Invalid Password"},
         {},
         false,
         {}},
        {"a site's password",
         {{"Service", "NDC"}, {"Test Params Password", " Secret "}},
         "sEcReT",
         true,
         {},
         {kWarning},
         true,
         with(all_cards_and_log, {{"Auth Phone Nbr #1", "1-800-555-0101"},
                                  {"Auth Phone Nbr #2", "1-800-555-0102"},
                                  {"Deposit Phone Nbr #1", "1-800-555-0102"},
                                  {"Deposit Phone Nbr #2", "1-800-555-0101"}})},
    };
    // Each row runs the preset first and then OK on the same dialog, because the two write
    // different parts: the processor subkeys change during the preset, the main key only at OK.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        site.set(kMainKey, k.main);
        site.set(kHostsKey, {{kHost1, "FS1"}});
        // What a site entered before: the preset replaces all of it.
        site.set(kMainKey + "\\NDC",
                 {{"Merchant Nbr", "777"}, {"Allow Duplicate Authorizations For Same Amount", "NO"}});
        site.set(kMainKey + "\\AMX", {{"Merchant Nbr", "1234567890"}});
        // Kept for the rows in which the preset stops at a gate: the subkey must then still hold
        // exactly what the site had entered.
        const Values ndc_before = site.values(kMainKey + "\\NDC");
        ScriptedUi ui;
        ui.passwords = {k.typed};
        // Queued even for rows that never reach the question. The recorded questions, and not this
        // answer, tell whether the warning was shown.
        ui.answers = {k.yes};
        CreditConfiguration dlg(site.registry, ui, true, own_name);
        dlg.open();
        // Read after the opening, which has already written its defaults. Both later comparisons
        // depend on it: the preset alone must leave the key equal to this, and OK must differ from
        // it by the written values only.
        const Values before = site.values(kMainKey);
        dlg.on_set_test_params();
        EXPECT_EQ(ui.boxes, k.boxes);
        EXPECT_EQ(ui.questions, k.questions);
        // The processors' values are written at once, the dialog's own only by OK.
        EXPECT_EQ(site.values(kMainKey), before);
        EXPECT_EQ(site.values(kMainKey + "\\NDC"), k.applied ? kNdcTestValues : ndc_before);
        // The AMX subkey is reset together with the one of NDC, although NDC is the selected
        // service. If the preset stops early, the site's own merchant number stays.
        EXPECT_EQ(site.values(kMainKey + "\\AMX"),
                  (Values{{"Merchant Nbr", k.applied ? "0000000000" : "1234567890"}}));
        // Drops the boxes of the preset, checked above, so that the last comparison sees only what
        // OK shows.
        ui.boxes.clear();
        EXPECT_EQ(dlg.on_ok(), std::nullopt);
        EXPECT_EQ(changes(before, site.values(kMainKey)), k.written);
        // One restart message for the whole preset, even though the dialog's own values and the
        // processors' values were both written.
        EXPECT_EQ(ui.boxes, k.applied ? std::vector<std::string>{kRestart} : std::vector<std::string>{});
    }
}

// The same preset for the services other than NDC, from the password to OK. What is written
// depends on the service: CES blanks its numbers and all four phone numbers, while Paymentech and
// VISA Net put one number into all four.
TEST(CreditConfiguration, PresetsOfTheOtherServices) {
    const struct {
        const char* service;
        // Kept apart from the service name because the two can differ: the service stored as "VISA
        // Net" has its values under "VisaNet".
        const char* subkey;
        Values processor;                   // the subkey after the preset
        std::array<const char*, 4> phones;  // auth 1, auth 2, deposit 1, deposit 2 after OK
    } cases[] = {
        {"CES",
         "CES",
         {{"Merchant Nbr", ""}, {"Terminal Nbr", ""}, {"Multi-Trans Capable", "NO"}},
         {"", "", "", ""}},
        {"Paymentech",
         "Paymentech",
         {{"Client Nbr", "0002"},
          {"Merchant Nbr", "700000000036"},
          {"Terminal Nbr", "001"},
          {"Industry Code", "002 - Food/Restaurant"}},
         {"1-800-555-0111", "1-800-555-0111", "1-800-555-0111", "1-800-555-0111"}},
        {"VISA Net",
         "VisaNet",
         testing::kVisaNetDefaults,
         {"1-800-555-0121", "1-800-555-0121", "1-800-555-0121", "1-800-555-0121"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.service);
        Site site;
        // One authorization and one deposit number are filled beforehand, so the CES row proves
        // that the preset really empties numbers and does not merely leave blank ones blank.
        site.set(kMainKey,
                 {{"Service", k.service}, {"Auth Phone Nbr #1", "555-0100"}, {"Deposit Phone Nbr #2", "9"}});
        site.set(kHostsKey, {{kHost1, "FS1"}});
        // Values of the site that have to give way. The comparison after the preset covers the
        // whole subkey, so neither of these two may survive with its old text.
        site.set(kMainKey + "\\" + k.subkey, {{"Merchant Nbr", "123456"}, {"Terminal Nbr", "42"}});
        ScriptedUi ui;
        ui.passwords = {std::string("WODLARX")};
        ui.answers = {true};
        CreditConfiguration dlg(site.registry, ui, true, own_name);
        dlg.open();
        dlg.on_set_test_params();
        // Checked before OK, since the preset saves the processor's values by itself; the phone
        // numbers below belong to the dialog and are read after OK.
        EXPECT_EQ(site.values(kMainKey + "\\" + k.subkey), k.processor);
        EXPECT_EQ(dlg.on_ok(), std::nullopt);
        const Values main = site.values(kMainKey);
        EXPECT_EQ(main.at("Auth Phone Nbr #1"), k.phones[0]);
        EXPECT_EQ(main.at("Auth Phone Nbr #2"), k.phones[1]);
        EXPECT_EQ(main.at("Deposit Phone Nbr #1"), k.phones[2]);
        EXPECT_EQ(main.at("Deposit Phone Nbr #2"), k.phones[3]);
        EXPECT_EQ(main.at("Amex Split Dial"), "NO");
        EXPECT_EQ(ui.boxes, std::vector<std::string>{kRestart});
    }
}

// The processor and modem dialogs the main dialog opens: the key and mode they get, and the
// restart message when the selected service's processor saved.
TEST(CreditConfiguration, OpensTheProcessorAndModemDialogs) {
    // Both modes run through the same steps. A viewer may open the dialogs as well, but they are
    // not editable, and the restart message must be missing at the end.
    for (bool test_mode : {true, false}) {
        SCOPED_TRACE(test_mode ? "test mode" : "viewer");
        Site site;
        site.set(kMainKey, {{"Service", "VISA Net"}, {"Deposit Device", "COM3"}});
        site.set(kHostsKey, {{kHost1, "FS1"}});
        ScriptedUi ui;
        CreditConfiguration dlg(site.registry, ui, test_mode, own_name);
        dlg.open();
        ASSERT_EQ(dlg.on_configure_service(), Processor::kVisaNet);
        // A reference into the main dialog, which keeps the processor's state: on_ok() below has
        // to learn from the same object whether it saved. The modem setup, in contrast, is held
        // here as a separate object.
        ProcessorConfiguration& visa = dlg.processor(Processor::kVisaNet);
        EXPECT_EQ(visa.registry_key(), kMainKey + "\\VisaNet");
        EXPECT_EQ(visa.editable(), test_mode);
        // No split dialing is stored, so the Amex dialog is refused with a box. That box is the
        // first entry in the list compared at the end, in both modes.
        EXPECT_FALSE(dlg.on_configure_amex());

        ModemPortSetup modem = dlg.setup_port(Port::kDeposit);
        EXPECT_EQ(modem.port(), "COM3");
        EXPECT_EQ(modem.registry_key(), kMainKey + "\\Deposit Modem Settings");
        EXPECT_EQ(modem.editable(), test_mode);
        // A port without a stored device still yields a setup, with NONE as its port.
        EXPECT_EQ(dlg.setup_port(Port::kAuthBackup).port(), "NONE");

        visa.open();
        // In test mode this is a change that confirm() saves. For a viewer confirm() also returns
        // nullopt, but nothing is saved.
        visa.set_text(visa.field_index("Merchant Nbr"), "123");
        EXPECT_EQ(visa.confirm(), std::nullopt);
        EXPECT_EQ(dlg.on_ok(), std::nullopt);
        std::vector<std::string> boxes = {
            "American Express can not be configured unless Split Dial if Selected"};
        // Nothing was changed in the main dialog itself, so the restart message comes from the
        // processor's saved change alone.
        if (test_mode) boxes.push_back(kRestart);
        EXPECT_EQ(ui.boxes, boxes);
    }
    Site site;
    site.set(kMainKey, {{"Service", "NONE"}});
    site.set(kHostsKey, {{kHost1, "FS1"}});
    ScriptedUi ui;
    CreditConfiguration dlg(site.registry, ui, true, own_name);
    dlg.open();
    // With NONE as the service there is no processor to hand back: the result is empty and a box
    // says why.
    EXPECT_EQ(dlg.on_configure_service(), std::nullopt);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"No Credit Service has been selected"});
}

// A store that cannot be reached: each dialog says which key it could not open, opens with what it
// holds, and writes nothing.
TEST(CreditConfiguration, AStoreOutOfReachIsReported) {
    Site site;
    // A plain file stands where the store expects its folder, so no key can be opened or created
    // below it.
    site.root.write("blocked", "not a folder");
    platform::Registry blocked(site.root.path() / "blocked");
    const std::string no_access = "Could Not Access Registry Entry ";
    ScriptedUi ui;

    CreditConfiguration dlg(blocked, ui, true, own_name);
    dlg.open();
    EXPECT_EQ(dlg.values().service, "NONE");  // the list's first entry
    EXPECT_TRUE(dlg.hosts().empty());
    dlg.choose_service(4);
    // A store that can't be written is reported in a box but is not a refusal: OK still returns
    // nullopt, as it does after a successful save.
    EXPECT_EQ(dlg.on_ok(), std::nullopt);

    ProcessorConfiguration& ndc = dlg.processor(Processor::kNdc);
    // The processor is taken straight from the main dialog here, without on_configure_service(),
    // so the test sets its mode itself. The typed text below then gives confirm() something to
    // write.
    ndc.set_editable(true);
    ndc.open();
    ndc.set_text(0, "31");
    EXPECT_EQ(ndc.confirm(), std::nullopt);
    // The failed write must not count as saved, because the main dialog would otherwise ask for a
    // restart over a change that never reached the store.
    EXPECT_FALSE(ndc.settings_saved());

    ModemPortSetup modem = dlg.setup_port(Port::kAuth);
    modem.open();
    // A changed choice, so that confirm() has a reason to open the key for writing.
    modem.choose(ModemList::kParity, 2);
    modem.confirm();

    // Two boxes for each of the three dialogs, in the order of the calls: the plain text comes
    // from opening, the one ending in "for Update" from confirming. The host subkey brings no box
    // of its own, and no restart message appears.
    EXPECT_EQ(ui.boxes, (std::vector<std::string>{
                            no_access + kMainKey,
                            no_access + kMainKey + " for Update",
                            no_access + kMainKey + "\\NDC",
                            no_access + kMainKey + "\\NDC for Update",
                            no_access + kMainKey + "\\Auth Modem Settings",
                            no_access + kMainKey + "\\Auth Modem Settings for Update",
                        }));
    EXPECT_FALSE(std::filesystem::exists(site.root.path() / "registry"));
}

}  // namespace
}  // namespace pos::creditconfig
