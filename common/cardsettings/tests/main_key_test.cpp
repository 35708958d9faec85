// The main key: defaults, the devices' and phone numbers' fall-backs, the batch number's form,
// the switches, and what is written back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/cardsettings/tests/settings_test_site.h"

namespace pos::cr::testing {
namespace {

// The field function turns the members a case is about into one text, so a single table can hold
// cases on strings, numbers and switches alike.
struct MainCase {
    const char* what;
    Values values;
    std::function<std::string(const CCreditAuthConfig&)> field;
    std::string expected;
};

std::string Flag(bool on) {
    return on ? "on" : "off";
}

// Each case writes only the values it is about, so the rest of the main key is missing and stands
// at its defaults.
TEST(CreditSettingsMainKey, EdgeCasesOfTheValues) {
    // A backup device that is missing or "none" takes the main device's name, and HasBackupDevice
    // is then off. That comparison minds case: "com2" beside "COM2" is a second device. The batch
    // number is filled with zeros to three digits but not cut: "42" gives "042" and "1234" stays.
    // Text without leading digits counts as 0, and 0 as batch 1.
    const MainCase cases[] = {
        {"backup \"none\" is the main device",
         {{"Auth Device", "COM2"}, {"Auth Device Backup", "none"}},
         [](const CCreditAuthConfig& c) { return c.backup_device + "/" + Flag(c.HasBackupDevice()); },
         "COM2/off"},
        {"backup missing is the main device",
         {{"Auth Device", "COM2"}},
         [](const CCreditAuthConfig& c) { return c.backup_device + "/" + Flag(c.HasBackupDevice()); },
         "COM2/off"},
        {"a distinct backup",
         {{"Auth Device", "COM2"}, {"Auth Device Backup", " COM3 "}},
         [](const CCreditAuthConfig& c) { return c.backup_device + "/" + Flag(c.HasBackupDevice()); },
         "COM3/on"},
        {"a backup differing only in case is distinct",
         {{"Auth Device", "COM2"}, {"Auth Device Backup", "com2"}},
         [](const CCreditAuthConfig& c) { return c.backup_device + "/" + Flag(c.HasBackupDevice()); },
         "com2/on"},
        {"phone #2 missing is phone #1",
         {{"Auth Phone Nbr #1", "5551234"}},
         [](const CCreditAuthConfig& c) { return c.phone1 + "/" + c.phone2; },
         "5551234/5551234"},
        {"phone #2 empty is phone #1",
         {{"Auth Phone Nbr #1", "5551234"}, {"Auth Phone Nbr #2", "  "}},
         [](const CCreditAuthConfig& c) { return c.phone2; },
         "5551234"},
        {"both phones",
         {{"Auth Phone Nbr #1", "5551234"}, {"Auth Phone Nbr #2", "9,5559876"}},
         [](const CCreditAuthConfig& c) { return c.phone1 + "/" + c.phone2; },
         "5551234/9,5559876"},
        {"batch 0 counts as 1",
         {{"Next Batch Nbr", "0"}},
         [](const CCreditAuthConfig& c) { return c.batch_nbr; },
         "001"},
        {"batch of three digits at least",
         {{"Next Batch Nbr", "42"}},
         [](const CCreditAuthConfig& c) { return c.batch_nbr; },
         "042"},
        {"batch longer than three digits stays whole",
         {{"Next Batch Nbr", "1234"}},
         [](const CCreditAuthConfig& c) { return c.batch_nbr; },
         "1234"},
        {"batch missing is 1", {}, [](const CCreditAuthConfig& c) { return c.batch_nbr; }, "001"},
        {"batch with no digits counts as 1",
         {{"Next Batch Nbr", "abc"}},
         [](const CCreditAuthConfig& c) { return c.batch_nbr; },
         "001"},
        {"transaction counter",
         {{"Next Transaction Nbr", " 57 "}},
         [](const CCreditAuthConfig& c) { return std::to_string(c.transaction_counter); },
         "57"},
        {"service missing", {}, [](const CCreditAuthConfig& c) { return c.service; }, "NONE"},
        {"service trimmed",
         {{"Service", "  VISA Net "}},
         [](const CCreditAuthConfig& c) { return c.service; },
         "VISA Net"},
        {"amex numbers without split dial",
         {{"Amex Auth Phone Nbr #1", "111"}, {"Amex Auth Phone Nbr #2", "222"}},
         [](const CCreditAuthConfig& c) {
             // Both numbers are in the registry in this case, yet the members stay empty because
             // the split dial switch is missing and so off.
             return Flag(c.amex_split_dial) + "/" + c.amex_phone1 + "/" + c.amex_phone2;
         },
         "off//"},
        {"amex numbers with split dial",
         {{"Amex Split Dial", "Yes"}, {"Amex Auth Phone Nbr #1", "111"}, {"Amex Auth Phone Nbr #2", "222"}},
         [](const CCreditAuthConfig& c) {
             // The same two numbers now arrive, since "Yes" turns the switch on in any case of
             // letters.
             return Flag(c.amex_split_dial) + "/" + c.amex_phone1 + "/" + c.amex_phone2;
         },
         "on/111/222"},
        {"test card switch missing",
         {},
         [](const CCreditAuthConfig& c) { return Flag(c.test_card_never_expires); },
         "off"},
        {"test card switch yes",
         {{"Test Card Never Expires", "yes"}},
         [](const CCreditAuthConfig& c) { return Flag(c.test_card_never_expires); },
         "on"},
        {"test card switch Y is off",
         {{"Test Card Never Expires", "Y"}},
         [](const CCreditAuthConfig& c) { return Flag(c.test_card_never_expires); },
         "off"},
    };
    for (const MainCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new site for each case keeps values written by one case out of the next.
        SettingsSite site;
        site.Set(kMain, tc.values);
        EXPECT_EQ(tc.field(site.Read()), tc.expected);
    }
}

// Each switch of the main key lands in its own member, and only "YES" in any case is on.
TEST(CreditSettingsMainKey, SwitchesAreOnOnlyForYes) {
    using Member = bool CCreditAuthConfig::*;
    // The pointer to member ties a registry name to the one member it may set. A new switch of the
    // main key needs its own line here, or a mix-up with another one goes unnoticed.
    const std::pair<const char*, Member> switches[] = {
        {"Log Transactions", &CCreditAuthConfig::log_transactions},
        {"American Express Accepted", &CCreditAuthConfig::american_express_accepted},
        {"Carte Blanche Accepted", &CCreditAuthConfig::carte_blanche_accepted},
        {"Check Verification Accepted", &CCreditAuthConfig::check_verification_accepted},
        {"Debit Accepted", &CCreditAuthConfig::debit_accepted},
        {"Diners Club Accepted", &CCreditAuthConfig::diners_club_accepted},
        {"Discover Accepted", &CCreditAuthConfig::discover_accepted},
        {"JBC Accepted", &CCreditAuthConfig::jbc_accepted},
        {"Master Card Accepted", &CCreditAuthConfig::master_card_accepted},
        {"Visa Accepted", &CCreditAuthConfig::visa_accepted},
        {"Amex Split Dial", &CCreditAuthConfig::amex_split_dial},
        {"Test Card Never Expires", &CCreditAuthConfig::test_card_never_expires},
    };
    // " Yes " is on because the text is trimmed before it is compared. "Y", "1" and "TRUE" are
    // off: the comparison is with the whole word and takes no other spelling.
    const std::pair<const char*, bool> texts[] = {
        {"YES", true}, {"yes", true},   {" Yes ", true}, {"Y", false},
        {"1", false},  {"TRUE", false}, {"", false},
    };
    for (const auto& [text, on] : texts) {
        for (const auto& [name, member] : switches) {
            SCOPED_TRACE(std::string(name) + " = \"" + text + "\"");
            SettingsSite site;
            // Only one switch is written, so the other eleven are missing and must read as off.
            site.Set(kMain, {{name, text}});
            CCreditAuthConfig config = site.Read();
            EXPECT_EQ(config.*member, on);
            // Catches a value that is read into the wrong member or into two of them. For the
            // texts that are off it also shows that no switch is on by default.
            for (const auto& [other_name, other] : switches) {
                if (other != member) {
                    EXPECT_FALSE(config.*other) << other_name;
                }
            }
        }
    }
}

// Both counters start at 1 when they have no text, and that start is stored at once, so the
// registry and the configuration agree from the first read on.
TEST(CreditSettingsMainKey, MissingOrEmptyNumbersAreWrittenBackAsOne) {
    // nullopt leaves the values out altogether. The blank text trims to nothing, so it has to
    // behave like the empty one.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"blank", "   "},
    };
    for (const auto& [what, stored] : cases) {
        SCOPED_TRACE(what);
        SettingsSite site;
        // The main key has to exist for the defaults to be taken and written back, so it gets a
        // value that has nothing to do with the counters.
        site.Set(kMain, {{"Service", "CES"}});
        if (stored) site.Set(kMain, {{"Next Batch Nbr", *stored}, {"Next Transaction Nbr", *stored}});
        CCreditAuthConfig config = site.Read();
        EXPECT_EQ(config.batch_nbr, "001");
        EXPECT_EQ(config.transaction_counter, 1);
        // The store gets the plain number "1", while the configuration holds "001": the zeros
        // belong to the held form only.
        EXPECT_EQ(site.registry.read_string(kMain, "Next Batch Nbr"), "1");
        EXPECT_EQ(site.registry.read_string(kMain, "Next Transaction Nbr"), "1");
    }
    // A stored "0" is a number, not a missing one. The batch number then reads as 1, as the table
    // of edge cases shows, but the registry keeps its "0".
    SettingsSite site;
    site.Set(kMain, {{"Next Batch Nbr", "0"}, {"Next Transaction Nbr", "0"}});
    site.Read();
    EXPECT_EQ(site.registry.read_string(kMain, "Next Batch Nbr"), "0") << "a value that is there stays";
    EXPECT_EQ(site.registry.read_string(kMain, "Next Transaction Nbr"), "0");
}

// Without the main key there are no subkeys either (a subkey's parent exists): every member
// keeps its constructor value and nothing is written.
TEST(CreditSettingsMainKey, MissingMainKeyLeavesServiceNoneAndResultZero) {
    SettingsSite bare;
    // A key with another path, so the registry is not empty and yet has no main key.
    bare.Set("Software\\Tolvan Kestrane Corporation", {{"Other", "x"}});
    // Starts at a value the reader does not return here, so that the 0 below must come from the
    // read.
    int result = -1;
    CCreditAuthConfig config = bare.Read(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(config.service, "NONE");
    EXPECT_FALSE(config.IsServiceCES());
    // Empty rather than "001": the batch default belongs to reading the main key, which did not
    // happen.
    EXPECT_EQ(config.batch_nbr, "");
    EXPECT_EQ(config.transaction_counter, 1);
    EXPECT_EQ(config.main_modem.init1, "AT&F");
    // The ending "&N" instead of "&N2" shows that the modem settings were not read either.
    EXPECT_EQ(config.main_modem.init2, "ATE0Q0V0&C1&D2&M0&U2&N");
    EXPECT_FALSE(bare.registry.key_exists(kMain)) << "the reader never creates a key";
    // read_string returns an empty optional here, so the start number was not written back as it
    // is when the main key exists.
    EXPECT_FALSE(bare.registry.read_string(kMain, "Next Batch Nbr"));
}

// The program's reader takes the site's own registry.
TEST(CreditSettingsMainKey, ReadsTheMachineRegistryOfTheSite) {
    // The device name differs from what an empty configuration holds, so finding it proves that
    // this site's registry was read.
    SettingsSite site;
    site.Set(kMain, {{"Service", "CES"}, {"Auth Device", "COM6"}});
    // The subkey needs no values: that it exists is enough for the result to be 1.
    site.Set(Sub("CES"), {});
    CCreditAuthConfig config;
    // The call is given no registry, unlike the other tests, which read through the site. It has
    // to find the site's one by itself.
    EXPECT_EQ(config.ReadRegistry(), 1);
    EXPECT_EQ(config.main_device, "COM6");
    EXPECT_TRUE(config.IsServiceCES());
}

}  // namespace
}  // namespace pos::cr::testing
