// The file-server hosts and the two modems' settings.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "common/cardsettings/tests/settings_test_site.h"

namespace pos::cr::testing {
namespace {

using Hosts = std::vector<std::string>;

// The host list takes its order from the registry's enumeration and drops values whose trimmed
// text is empty. The value names play no part in it, and even the unnamed value counts as a host.
TEST(CreditSettingsHosts, EveryNonEmptyValueInEnumerationOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;  // in the order written
        Hosts expected;
    };
    // Zeta is written before Alpha and must stay first, so a list sorted by name would fail. "
    // back " arrives without its blanks, and "   " trims to nothing and adds no host.
    const Case cases[] = {
        {"an empty value between two hosts",
         {{"Server1", "fs1"}, {"Server2", ""}, {"Server3", "fs3"}},
         {"fs1", "fs3"}},
        {"names say nothing of order",
         {{"Zeta", " back "}, {"Alpha", "front"}, {"", "default"}},
         {"back", "front", "default"}},
        {"blank only", {{"A", "   "}}, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        SettingsSite site;
        site.Set(kMain, {});
        // Written one at a time, so that the order of the vector is the order in which the values
        // reach the registry.
        for (const auto& [name, data] : tc.values)
            site.registry.write_string(Sub("File Server Connections"), name, data);
        EXPECT_EQ(site.Read().host_list, tc.expected);
    }
    // With no hosts subkey at all the list is simply empty.
    SettingsSite none;
    none.Set(kMain, {});
    EXPECT_EQ(none.Read().host_list, Hosts{});
}

// Joins the seven settings with bars so that one comparison covers the whole modem. An empty
// setting shows as nothing beside its bar: "|1200|..." is an empty modem type.
std::string Modem(const CModemSettings& m) {
    return m.modem_type + "|" + m.port_speed + "|" + m.data_length + "|" + m.parity + "|" + m.stop_bits +
           "|" + m.init1 + "|" + m.init2;
}

// The second init string tells which defaults are in force: it ends in "&N" while the
// constructor's values stand and in "&N2" once the subkey was read.
TEST(CreditSettingsModems, DefaultsAndTheCommandPrefix) {
    struct Case {
        const char* what;
        std::optional<Values> main;  // nullopt: no subkey
        std::string expected;
    };
    // An empty "Modem Type" stays empty, while the other six fall back to their defaults. An init
    // text gets "AT" in front unless it starts with it in any case: "&F1" becomes "AT&F1", "at&f"
    // stays, and "A" alone becomes "ATA".
    const Case cases[] = {
        {"no subkey: the constructor's values", std::nullopt,
         "NONE|1200|7|EVEN|1|AT&F|ATE0Q0V0&C1&D2&M0&U2&N"},
        {"empty subkey: the reader's defaults", Values{}, "NONE|1200|7|EVEN|1|AT&F|ATE0Q0V0&C1&D2&M0&U2&N2"},
        {"empty values",
         Values{{"Modem Type", ""},
                {"Port Speed", ""},
                {"Data Length", " "},
                {"Parity", ""},
                {"Stop Bits", ""},
                {"Modem Init 1", ""},
                {"Modem Init 2", ""}},
         "|1200|7|EVEN|1|AT&F|ATE0Q0V0&C1&D2&M0&U2&N2"},
        {"inits without the prefix", Values{{"Modem Init 1", "&F1"}, {"Modem Init 2", " E0V0X4 "}},
         "NONE|1200|7|EVEN|1|AT&F1|ATE0V0X4"},
        {"inits with the prefix in any case", Values{{"Modem Init 1", "at&f"}, {"Modem Init 2", "At Z"}},
         "NONE|1200|7|EVEN|1|at&f|At Z"},
        {"a prefix of A alone is no prefix", Values{{"Modem Init 1", "A"}},
         "NONE|1200|7|EVEN|1|ATA|ATE0Q0V0&C1&D2&M0&U2&N2"},
        {"all given",
         Values{{"Modem Type", "Hayes"},
                {"Port Speed", "2400"},
                {"Data Length", "8"},
                {"Parity", "NONE"},
                {"Stop Bits", "2"},
                {"Modem Init 1", "ATZ"},
                {"Modem Init 2", "ATE0"}},
         "Hayes|2400|8|NONE|2|ATZ|ATE0"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        SettingsSite site;
        site.Set(kMain, {});
        // An empty Values still goes through Set, which keeps "subkey without values" apart from
        // "no subkey".
        if (tc.main) site.Set(Sub("Auth Modem Settings"), *tc.main);
        CCreditAuthConfig config = site.Read();
        EXPECT_EQ(Modem(config.main_modem), tc.expected);
        // No case writes the backup subkey, so settings of the main modem that leaked into the
        // backup one would show here.
        EXPECT_EQ(Modem(config.backup_modem), "NONE|1200|7|EVEN|1|AT&F|ATE0Q0V0&C1&D2&M0&U2&N");
    }
}

TEST(CreditSettingsModems, BackupModemHasItsOwnSubkey) {
    SettingsSite site;
    // Only the backup modem's subkey is written, so the main modem has to keep its constructor
    // values, with the init ending in "&N".
    site.Set(Sub("Auth Backup Modem Settings"), {{"Port Speed", "9600"}, {"Modem Init 1", "&F2"}});
    CCreditAuthConfig config = site.Read();
    EXPECT_EQ(Modem(config.backup_modem), "NONE|9600|7|EVEN|1|AT&F2|ATE0Q0V0&C1&D2&M0&U2&N2");
    EXPECT_EQ(Modem(config.main_modem), "NONE|1200|7|EVEN|1|AT&F|ATE0Q0V0&C1&D2&M0&U2&N");
}

// A value of another type than text (a person's hand in the store) is there but reads as empty:
// "Modem Type" then stays empty instead of taking "NONE", which only a missing value takes.
TEST(CreditSettingsModems, AValueOfAnotherTypeReadsAsEmptyText) {
    // write_string stores text only, so the values of another type are put into the store file by
    // hand.
    SettingsSite site;
    site.Set(Sub("Auth Modem Settings"), {{"Port Speed", "2400"}});
    std::filesystem::path store = site.registry.store_file();
    std::string text = testsupport::read_file(store);
    const std::string anchor = "\"Port Speed\"=\"2400\"\n";
    // Stops the test here if the anchor is gone, since replace would throw on npos.
    ASSERT_NE(text.find(anchor), std::string::npos);
    // The new lines go right behind a value of the modem's subkey, so they belong to that same
    // key.
    text.replace(text.find(anchor), anchor.size(),
                 anchor + "\"Modem Type\"=dword:00000001\n\"Parity\"=dword:00000002\n");
    // The stream is a temporary: it is closed at the end of this statement, so the whole text is
    // in the file before the settings are read.
    std::ofstream(store, std::ios::binary | std::ios::trunc) << text;
    CCreditAuthConfig config = site.Read();
    EXPECT_EQ(Modem(config.main_modem), "|2400|7|EVEN|1|AT&F|ATE0Q0V0&C1&D2&M0&U2&N2");
}

// The readers take a value into 256 bytes with its terminator: a longer one cannot be read and
// counts as missing.
TEST(CreditSettingsModems, AValueTooLongForTheBufferCountsAsMissing) {
    SettingsSite site;
    // "AT" and 253 letters make 255 characters, 256 with the terminator, which just fits. One
    // letter more makes 257, so ReadValue refuses the text and the default init is taken.
    site.Set(Sub("Auth Modem Settings"), {{"Modem Init 1", "AT" + std::string(253, 'X')},
                                          {"Modem Init 2", "AT" + std::string(254, 'Y')}});
    CCreditAuthConfig config = site.Read();
    EXPECT_EQ(config.main_modem.init1, "AT" + std::string(253, 'X'));
    EXPECT_EQ(config.main_modem.init2, "ATE0Q0V0&C1&D2&M0&U2&N2");
}

}  // namespace
}  // namespace pos::cr::testing
