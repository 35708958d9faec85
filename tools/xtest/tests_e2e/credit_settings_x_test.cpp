// TKV_TS's credit settings as its operator edits them, on an X server of its own (Xvfb): the real
// TKV_TS on the demo site, Utility > Configure Credit Auth touched in its menu, the dialog's
// controls found in its touch map and touched, lists chosen from by typing an entry's first
// letters. With -TEST the dialog is an editor: the card service chosen, Visa ticked, a host added
// through its dialog, OK and the restart message; the store holds them, and only TKV_TS started
// again verifies a Visa card with them. Without -TEST the dialog is a viewer: the service stays,
// and its OK writes "Log Transactions" alone. Pictures of the dialogs are kept as credit_x_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testsupport/poll.h"
#include "common/frames/message_bodies.h"
#include "common/frames/testsupport/frame_peer.h"
#include "tools/xtest/tests_e2e/termserver_on_x.h"

namespace pos::xtest {
namespace {

namespace credit_x {

constexpr char kHostsKey[] =
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\File Server Connections";
constexpr char kVisaNetKey[] = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\VisaNet";
constexpr char kDialog[] = "Credit Service Configuration";

// The credit dialog's control ids.
constexpr int kService = 1058;
constexpr int kAuthPort = 1059;
constexpr int kConfigureService = 1063;
constexpr int kVisa = 1075;
constexpr int kLogTransactions = 1125;
constexpr int kAddServer = 1102;
constexpr int kSetTestParams = 3;
constexpr int kHostName = 1104;      // the add-host dialog's edit
constexpr int kMerchantName = 1091;  // VisaNet's

// Every value of the credit settings' key and of its subkeys, by "subkey\name" ("\name" for the
// key's own), as stored.
std::map<std::string, std::string> credit_store() {
    platform::Registry& r = platform::Registry::machine();
    std::map<std::string, std::string> all;
    const auto add = [&](const std::string& sub) {
        const std::string key = sub.empty() ? std::string(kCreditKey) : std::string(kCreditKey) + "\\" + sub;
        for (const std::string& name : r.value_names(key))
            all[sub + "\\" + name] = r.read_string(key, name).value_or("?");
    };
    add("");
    for (const std::string& sub : r.subkeys(kCreditKey)) add(sub);
    return all;
}

// The machine's name as the dialog lists it.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The map is the credit dialog's: no box or dialog of its own is open over it.
bool credit_dialog_shown(const TouchMap& m) {
    return m.control(kService) && m.shows_window(kDialog);
}

// The credit dialog's control `id` touched once the dialog is in front with the control enabled.
// A check box is touched on its box: the map gives the box's whole cell, and a check box takes a
// click only on its box and its caption, which a short caption ("Visa") leaves far from the
// cell's centre.
bool touch_in_dialog(TouchDriver& d, int id, bool on_box = false) {
    const auto m = d.wait_for(
        [&](const TouchMap& m) { return credit_dialog_shown(m) && m.control(id) && m.control(id)->enabled; });
    if (!m) return false;
    MapTarget t = *m->control(id);
    if (on_box) t.rect.setWidth(t.rect.height());
    return d.touch(t);
}

// An entry of the list `id` chosen as a person at the keyboard chooses it: the list touched
// open, the entry's first letters typed, then Enter.
bool choose_entry(TouchDriver& d, int id, const std::string& letters) {
    const auto m = control_shown(d, id);
    if (!m || !d.touch(*m->control(id))) return false;
    // The open list is a popup of its own, over which the map shows none of the dialog's controls.
    if (!d.wait_for([&](const TouchMap& now) { return now.control(id) == nullptr; })) return false;
    return d.type(letters) && d.press_key("Return");
}

// True once the list `id` shows `entry`.
bool list_shows(TouchDriver& d, int id, const std::string& entry) {
    return control_shown(d, id, [&](const TouchMap& m) { return m.control(id)->caption == entry; })
        .has_value();
}

// The card verification that a terminal asks of TKV_TS (Type 1, lcode 30) for `number`, asked as
// terminal 4 after its first frame, an echo: the answer's whole body; empty when none came.
std::string verify_card(std::uint16_t port, const std::string& number) {
    frames::FramePeer terminal;
    if (!terminal.connect(port)) return {};
    const std::string hello = "hello";
    std::vector<std::uint8_t> echo = {
        1, 4, frames::FUN_ECHO, 0, 0, 0, 0, static_cast<std::uint8_t>(hello.size())};
    echo.insert(echo.end(), hello.begin(), hello.end());
    frames::CTermMsg answer;
    if (!terminal.send(4, echo) || !terminal.receive(answer, 60000)) return {};
    // "::::", the lcode and the body's length (words, low byte first), the number ending in a zero.
    const std::size_t length = 8 + number.size() + 1;
    std::vector<std::uint8_t> request = {':', ':', ':', ':', 30, 0, static_cast<std::uint8_t>(length), 0};
    request.insert(request.end(), number.begin(), number.end());
    request.push_back(0);
    if (!terminal.send(4, request) || !terminal.receive(answer, 60000)) return {};
    return std::string(reinterpret_cast<const char*>(answer.m_mesg), answer.m_length);
}

// A Type 1 answer to a card verification: the reply mark 3, status 1 (answered), 3 bytes of
// data: the accepted flag and the card's two-letter code.
std::string verification(int accepted, const std::string& code) {
    return std::string("\x03\x01\x00\x03\x00", 5) + static_cast<char>(accepted) + code;
}

}  // namespace credit_x

using namespace credit_x;

class CreditSettingsOnX : public TermServerWindowTest {
  protected:
    // Utility > Configure Credit Auth: the dialog's map once it shows.
    std::optional<TouchMap> open_credit_settings() {
        if (!touch_menu(*window, {"&Utility", "Configure Credit &Auth"})) return std::nullopt;
        return window->wait_for(credit_dialog_shown);
    }
    // OK on the dialog, then OK on the restart message: the main window is back.
    bool confirm_credit_settings() {
        return touch_in_dialog(*window, 1) &&
               answer_box(*window, "The Terminal Server must be restarted before these changes are active",
                          "OK") &&
               window->wait_for(
                   [](const TouchMap& m) { return m.menu_item("&File") && !m.control(kService); });
    }
};

// In test mode the operator sets the site up for Visa through VisaNet: "VISA Net" chosen in the
// service list (its processor dialog opened on its defaults and cancelled), Visa ticked, "fs2"
// added as a file-server host (typed in upper case), OK: the restart message. The store holds the
// service, the Visa flag and the hosts, this machine's name (listed at the first opening) and
// FS2, numbered in the list's order. The running TKV_TS still verifies by the settings it
// started with; started again (as a viewer), it accepts a Visa number.
TEST_F(CreditSettingsOnX, TheEditorSetsUpVisaNetAndTheRestartedServerAcceptsVisa) {
    ASSERT_NO_FATAL_FAILURE(lay_out_demo_site());
    platform::Registry& r = platform::Registry::machine();
    ASSERT_TRUE(r.write_string(kCreditKey, "Service", "NONE"));
    ASSERT_TRUE(r.write_string(kCreditKey, "Visa Accepted", "NO"));
    // A VisaNet value the site never set (the demo site sets its deposit values): the dialog
    // shows its default and writes it.
    ASSERT_TRUE(r.delete_value(kVisaNetKey, "Merchant Name"));
    ASSERT_FALSE(r.key_exists(kHostsKey));
    ASSERT_NO_FATAL_FAILURE(start_window({"-TEST"}));
    ASSERT_TRUE(acknowledge_test_mode()) << ts_diagnostics();
    ASSERT_TRUE(testsupport::poll_for([&] { return servers_up(); }, 90000)) << ts_diagnostics();
    const std::string visa = "4111111111111111";
    EXPECT_EQ(verify_card(port, visa), verification(0, "ER")) << ts_diagnostics();

    const auto opened = open_credit_settings();
    ASSERT_TRUE(opened) << ts_diagnostics();
    EXPECT_EQ(opened->control(kService)->caption, "NONE");
    ASSERT_TRUE(opened->control(kConfigureService));
    EXPECT_FALSE(opened->control(kConfigureService)->enabled);
    for (int id : {kVisa, kAddServer, kSetTestParams}) {
        ASSERT_TRUE(opened->control(id)) << id << "\n" << ts_diagnostics();
        EXPECT_EQ(opened->control(id)->enabled, id != kSetTestParams) << id;
    }

    ASSERT_TRUE(choose_entry(*window, kService, "VI")) << ts_diagnostics();
    ASSERT_TRUE(list_shows(*window, kService, "VISA Net")) << ts_diagnostics();

    // The processor's dialog with the default of the value missing, left with Cancel.
    ASSERT_TRUE(window->wait_for([](const TouchMap& m) {
        return credit_dialog_shown(m) && m.control(kSetTestParams) && m.control(kSetTestParams)->enabled;
    })) << ts_diagnostics();
    ASSERT_TRUE(touch_in_dialog(*window, kConfigureService)) << ts_diagnostics();
    const auto visanet = control_shown(*window, kMerchantName, [](const TouchMap& m) {
        return m.shows_window("VISA Net Configuration") &&
               m.control(kMerchantName)->caption == "Tolvan Kestrane Test";
    });
    ASSERT_TRUE(visanet) << ts_diagnostics();
    keep_screenshot("credit_x_visanet", ts_x);
    ASSERT_TRUE(touch_dialog_button(*window, 2)) << ts_diagnostics();

    ASSERT_TRUE(touch_in_dialog(*window, kVisa, true)) << ts_diagnostics();
    ASSERT_TRUE(touch_in_dialog(*window, kAddServer)) << ts_diagnostics();
    const auto add_host = control_shown(*window, kHostName);
    ASSERT_TRUE(add_host) << ts_diagnostics();
    EXPECT_TRUE(add_host->shows_window("Add File Server Host Connection"));
    ASSERT_TRUE(window->touch(*add_host->control(kHostName)) && window->type("fs2"));
    ASSERT_TRUE(control_shown(*window, kHostName, [](const TouchMap& m) {
        return m.control(kHostName)->caption == "FS2";
    })) << ts_diagnostics();
    ASSERT_TRUE(touch_dialog_button(*window, 1)) << ts_diagnostics();

    const auto edited =
        window->wait_for([](const TouchMap& m) { return credit_dialog_shown(m) && !m.control(kHostName); });
    ASSERT_TRUE(edited) << ts_diagnostics();
    EXPECT_EQ(edited->control(kService)->caption, "VISA Net");
    keep_screenshot("credit_x_editor", ts_x);
    ASSERT_TRUE(confirm_credit_settings()) << ts_diagnostics();

    EXPECT_EQ(r.read_string(kCreditKey, "Service"), "VISA Net");
    EXPECT_EQ(r.read_string(kCreditKey, "Visa Accepted"), "YES");
    // Untouched, the demo's Master Card flag keeps its text.
    EXPECT_EQ(r.read_string(kCreditKey, "Master Card Accepted"), "Yes");
    std::vector<std::string> hosts = {"FS2", upper(platform::this_machine_name())};
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ(r.value_names(kHostsKey), (std::vector<std::string>{"Credit Auth File Server Connection 1",
                                                                  "Credit Auth File Server Connection 2"}));
    EXPECT_EQ(r.read_string(kHostsKey, "Credit Auth File Server Connection 1"), hosts[0]);
    EXPECT_EQ(r.read_string(kHostsKey, "Credit Auth File Server Connection 2"), hosts[1]);
    // The processor's dialog wrote its defaults when it loaded them.
    EXPECT_EQ(r.read_string(kVisaNetKey, "Merchant Name"), "Tolvan Kestrane Test");

    // The settings take effect at the next start only.
    EXPECT_EQ(verify_card(port, visa), verification(0, "ER")) << ts_diagnostics();
    ASSERT_EQ(exit_from_menu(), 0) << ts_diagnostics();
    ASSERT_NO_FATAL_FAILURE(start_window());
    ASSERT_TRUE(testsupport::poll_for([&] { return servers_up(); }, 90000)) << ts_diagnostics();
    EXPECT_EQ(verify_card(port, visa), verification(1, "VI")) << ts_diagnostics();
    EXPECT_EQ(verify_card(port, "5500000000000004"), verification(1, "MC")) << ts_diagnostics();
    EXPECT_EQ(exit_from_menu(), 0) << ts_diagnostics();
}

// Outside test mode the dialog is a viewer over a site's settings whose service ("NOVA") and
// authorization port ("COM12") are in none of its lists, with no dial numbers: choosing "VISA Net"
// is refused with its message and the list shows what it showed; the cards and the hosts cannot be
// changed; ticking Log Transactions and OK writes that value alone (and the restart message says
// so). Opening writes only the defaults of values that were missing.
TEST_F(CreditSettingsOnX, TheViewerChangesOnlyLogTransactions) {
    ASSERT_NO_FATAL_FAILURE(lay_out_demo_site());
    platform::Registry& r = platform::Registry::machine();
    ASSERT_TRUE(r.replace_values(kCreditKey, {{"Service", "NOVA"},
                                              {"Visa Accepted", "Yes"},
                                              {"Master Card Accepted", "Yes"},
                                              {"Credit Authorized Local", "Yes"},
                                              {"Auth Device", "COM12"}}));
    ASSERT_NO_FATAL_FAILURE(start_window());
    ASSERT_TRUE(testsupport::poll_for([&] { return servers_up(); }, 90000)) << ts_diagnostics();
    const std::map<std::string, std::string> before = credit_store();
    ASSERT_EQ(before.at("\\Service"), "NOVA");

    const auto opened = open_credit_settings();
    ASSERT_TRUE(opened) << ts_diagnostics();
    const std::map<std::string, std::string> loaded = credit_store();
    for (const auto& [name, value] : before) EXPECT_EQ(loaded.at(name), value) << name;
    ASSERT_EQ(loaded.at("\\Log Transactions"), "NO");
    const std::string shown = opened->control(kService)->caption;
    EXPECT_EQ(shown, "NONE");
    ASSERT_TRUE(opened->control(kAuthPort) && opened->control(kVisa) && opened->control(kAddServer) &&
                opened->control(kLogTransactions));
    EXPECT_EQ(opened->control(kAuthPort)->caption, "NONE");
    EXPECT_FALSE(opened->control(kVisa)->enabled);
    EXPECT_FALSE(opened->control(kAddServer)->enabled);
    EXPECT_EQ(opened->control(kSetTestParams), nullptr);
    EXPECT_TRUE(opened->control(kLogTransactions)->enabled);

    ASSERT_TRUE(choose_entry(*window, kService, "VI")) << ts_diagnostics();
    ASSERT_TRUE(answer_box(*window, "Credit Card Sevice is changeable only under Test Mode", "OK"))
        << ts_diagnostics();
    ASSERT_TRUE(list_shows(*window, kService, shown)) << ts_diagnostics();

    ASSERT_TRUE(touch_in_dialog(*window, kLogTransactions, true)) << ts_diagnostics();
    keep_screenshot("credit_x_viewer", ts_x);
    ASSERT_TRUE(confirm_credit_settings()) << ts_diagnostics();

    std::map<std::string, std::string> expected = loaded;
    expected["\\Log Transactions"] = "YES";
    EXPECT_EQ(credit_store(), expected);
    EXPECT_EQ(exit_from_menu(), 0) << ts_diagnostics();
}

}  // namespace
}  // namespace pos::xtest
