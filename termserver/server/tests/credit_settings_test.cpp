/*
 * Checks how credit settings are read from named values and when they call for the credit program
 * to be started. The first two tests feed a map through reader_of, so trimming, letter case and
 * missing values are tried without a registry. The last one goes through a registry in a temporary
 * directory and covers what depends on the key itself: absent, filled, or just created by the
 * call.
 */
#include "termserver/server/credit_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::ts {
namespace {

using Values = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so a reader made from a temporary stays usable. A name
// not in the map gives nullopt, which keeps a missing value apart from one stored as blank.
CreditValueReader reader_of(const Values& v) {
    return [v](const std::string& name) -> std::optional<std::string> {
        auto it = v.find(name);
        if (it == v.end()) return std::nullopt;
        return it->second;
    };
}

// A flag counts when it is "yes" after trimming, in any letter case; "Y" and "YESS" do not. The
// codes are compared as a vector, so their order matters too: AX comes first although the Visa
// flag heads the table.
TEST(CreditSettings, ServiceFlagAndAcceptedCodes) {
    struct Case {
        const char* name;
        Values values;
        bool service;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"nothing set", {}, false, {}},
        {"service named", {{"Service", "VISA Net"}}, true, {}},
        {"service trimmed", {{"Service", "  Paymentech  "}}, true, {}},
        {"NONE in any case", {{"Service", " none "}}, false, {}},
        {"empty service", {{"Service", "   "}}, false, {}},
        {"accepted flags",
         {{"Visa Accepted", "YES"},
          {"American Express Accepted", " yes"},
          {"Master Card Accepted", "Yes "},
          {"Discover Accepted", "NO"},
          {"Debit Accepted", "Y"},
          {"JBC Accepted", "yes"},
          {"Diners Club Accepted", ""},
          {"Check Verification Accepted", "YES"},
          {"Carte Blanche Accepted", "YESS"}},
         false,
         {"AX", "CK", "JC", "MC", "VI"}},
    };
    for (const auto& c : cases) {
        CreditSettings s = read_credit_settings(reader_of(c.values));
        EXPECT_EQ(s.service, c.service) << c.name;
        EXPECT_EQ(s.accepted_codes, c.codes) << c.name;
    }
    // The lookup of a code is exact: "vi" is not found where "VI" is accepted.
    CreditSettings s = read_credit_settings(reader_of({{"Visa Accepted", "yes"}}));
    EXPECT_TRUE(is_card_accepted(s, "VI"));
    EXPECT_FALSE(is_card_accepted(s, "vi"));
    EXPECT_FALSE(is_card_accepted(s, "MC"));
}

// Three conditions must hold together: the key was there before, a service other than NONE is
// named, and the local setting has a value that is not "yes". "Yess" therefore starts the program,
// while a blank does not.
TEST(CreditSettings, WhetherToStartTheCreditProgram) {
    struct Case {
        bool existed;
        std::optional<std::string> service, local;
        bool start;
    };
    const Case cases[] = {
        {false, "VISA Net", "No", false},  // a key created by this start holds nothing
        {true, "VISA Net", "No", true},
        {true, " CES ", " no ", true},
        {true, "NONE", "No", false},
        {true, "None", "No", false},
        {true, "", "No", false},
        {true, std::nullopt, "No", false},
        {true, "VISA Net", std::nullopt, false},  // missing counts as "Yes"
        {true, "VISA Net", "", false},
        {true, "VISA Net", "  ", false},
        {true, "VISA Net", "YES", false},
        {true, "VISA Net", "yes", false},
        {true, "VISA Net", "Yess", true},
    };
    for (const auto& c : cases) {
        Values v;
        // A nullopt in the table leaves the name out of the map, so the reader reports it as
        // missing.
        if (c.service) v["Service"] = *c.service;
        if (c.local) v["Credit Authorized Local"] = *c.local;
        EXPECT_EQ(should_start_credit_program(c.existed, reader_of(v)), c.start)
            << c.existed << " '" << c.service.value_or("<none>") << "' '" << c.local.value_or("<none>")
            << "'";
    }
}

TEST(CreditSettings, FromTheMachineRegistry) {
    testsupport::TempSiteRoot site;
    platform::Registry reg(site.path() / "registry");
    CreditSettings s;
    // Filled with values that no default would give, so a failed read that cleared or overwrote
    // them would show.
    s.service = true;
    s.accepted_codes = {"XX"};
    // No key: nothing changes.
    EXPECT_FALSE(read_credit_settings_from_registry(reg, s));
    EXPECT_TRUE(s.service);
    EXPECT_EQ(s.accepted_codes, std::vector<std::string>{"XX"});

    ASSERT_TRUE(reg.write_string(kCreditKey, "Service", "VISA Net"));
    ASSERT_TRUE(reg.write_string(kCreditKey, "Credit Authorized Local", "No"));
    ASSERT_TRUE(reg.write_string(kCreditKey, "Visa Accepted", "YES"));
    ASSERT_TRUE(read_credit_settings_from_registry(reg, s));
    EXPECT_TRUE(s.service);
    // The code "XX" from before is gone: a successful read replaces the list and does not add to
    // it.
    EXPECT_EQ(s.accepted_codes, std::vector<std::string>{"VI"});
    EXPECT_TRUE(should_start_credit_program_from_registry(reg));

    // A key that start-up creates is empty: no credit program.
    platform::Registry fresh(site.path() / "registry2");
    EXPECT_FALSE(should_start_credit_program_from_registry(fresh));
    // The call itself made the key, so it has a side effect even when its answer is false.
    EXPECT_TRUE(fresh.key_exists(kCreditKey));
}

}  // namespace
}  // namespace pos::ts
