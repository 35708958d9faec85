// The batch creation program's reading of the credit settings: strict where the credit program
// takes defaults, and "Next Batch Nbr" the only value it writes.
#include "batchtools/settings/batch_config.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "batchtools/settings/tests/service_values.h"
#include "platform/registry.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

// Spelled out here, while the reader takes cr::kCreditAuthKey. The two must name the same key, or
// the reads find nothing of what Set has stored.
const std::string kMain = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
std::string Sub(const std::string& name) {
    return kMain + "\\" + name;
}

using Values = std::map<std::string, std::string>;

// A short merchant number, to show the reader's width.
const Values kVisaNet = [] {
    // Built by a lambda called on the spot, so that the map can be changed once and still be const
    // for the tests that share it.
    Values v(service_values::kVisaNet.begin(), service_values::kVisaNet.end());
    v["Merchant Nbr"] = "4321";
    return v;
}();
const Values kPaymentech(service_values::kPaymentech.begin(), service_values::kPaymentech.end());
// The overage percentage and the multi-transaction switch are left out on purpose: the reader must
// do without them.
const Values kCes = {
    {"Merchant Nbr", "123456789012"}, {"Terminal Nbr", "000042"}, {"Industry Code", "Retail"}};
const Values kNdc = {{"Merchant Nbr", "2929"},
                     {"Bank ID Nbr", "095000"},
                     {"Terminal Type", "SN2"},
                     {"Industry Code", "F"},
                     {"Check Authorization Service", "NONE"}};
const Values kNova = {{"Bank ID Nbr", "401205"},
                      {"Terminal Nbr", "99977776"},
                      {"Vendor ID", "NB"},
                      {"Market Segment", "R - Food"}};

// A registry of its own in a temporary folder. `root` must stay declared before `reg`: members are
// initialised in that order and `reg` takes its path from `root`. They are destroyed in reverse,
// so the registry goes before its folder.
struct Site {
    testsupport::TempSiteRoot root;
    platform::Registry reg{root.path() / "registry"};

    // The key's values replaced by `values`, in one change of the store.
    void Set(const std::string& key, const Values& values) {
        // A failed ASSERT leaves Set but not the test that called it, which then goes on with a
        // store that was not changed.
        ASSERT_TRUE(reg.replace_values(key, {values.begin(), values.end()}));
    }
    std::optional<std::string> Get(const std::string& name) { return reg.read_string(kMain, name); }
};

// The service's subkey filled from `values`, with one value changed or (nullopt) left out.
struct Change {
    // Null stands for no change at all, which is what {} gives in the table below.
    const char* name;
    std::optional<std::string> value;
};

// Takes the values by copy, so the shared constants stay as they are, and returns them, so calls
// can be nested to change two values.
Values Changed(Values values, const Change& change) {
    if (change.name == nullptr) return values;
    if (change.value)
        values[change.name] = *change.value;
    else
        values.erase(change.name);
    return values;
}

// Each processor's complete set passes, then single changes show which values are strict. A
// missing and an empty value are different cases: VisaNet's Merchant Name may be empty but not
// missing, its Category Code may not be empty either. Since no row stores a batch number, the rows
// with a usable service also take the path that writes the first one.
TEST(BatchSettingsRead, RequiredValuesAndTheirForms) {
    struct Case {
        const char* what;
        const char* service;  // nullptr: "Service" missing
        const char* subkey;
        const Values* values;
        Change change;
        bool ok;
    };
    // The last row stores good values under CES while the service is NDC. The reader must not look
    // there: it creates the missing NDC subkey and fails on its first value.
    const Case cases[] = {
        {"VisaNet complete", "VISA Net", "VisaNet", &kVisaNet, {}, true},
        {"service written in lower case", "visa net", "VisaNet", &kVisaNet, {}, true},
        {"Service missing", nullptr, "VisaNet", &kVisaNet, {}, false},
        {"Service empty", "", "VisaNet", &kVisaNet, {}, false},
        {"Service blanks only", "   ", "VisaNet", &kVisaNet, {}, false},
        {"subkey missing", "VISA Net", nullptr, &kVisaNet, {}, false},
        {"VisaNet Acquirer BIN missing",
         "VISA Net",
         "VisaNet",
         &kVisaNet,
         {"Acquirer BIN", std::nullopt},
         false},
        {"VisaNet Category Code empty", "VISA Net", "VisaNet", &kVisaNet, {"Category Code", ""}, false},
        {"VisaNet Requested ACI missing",
         "VISA Net",
         "VisaNet",
         &kVisaNet,
         {"Requested ACI", std::nullopt},
         false},
        {"VisaNet Merchant Name missing",
         "VISA Net",
         "VisaNet",
         &kVisaNet,
         {"Merchant Name", std::nullopt},
         false},
        {"VisaNet Merchant Name empty", "VISA Net", "VisaNet", &kVisaNet, {"Merchant Name", ""}, true},
        {"VisaNet Merchant ZIP empty", "VISA Net", "VisaNet", &kVisaNet, {"Merchant ZIP", ""}, true},
        {"VisaNet Terminal ID Nbr missing",
         "VISA Net",
         "VisaNet",
         &kVisaNet,
         {"Terminal ID Nbr", std::nullopt},
         false},
        {"VisaNet Merchant State one character",
         "VISA Net",
         "VisaNet",
         &kVisaNet,
         {"Merchant State", "I"},
         false},
        {"VisaNet Merchant State three characters",
         "VISA Net",
         "VisaNet",
         &kVisaNet,
         {"Merchant State", "ILL"},
         true},
        {"VisaNet industry F", "VISA Net", "VisaNet", &kVisaNet, {"Industry Code", "F"}, true},
        {"VisaNet industry X", "VISA Net", "VisaNet", &kVisaNet, {"Industry Code", "X"}, false},
        {"VisaNet industry r (case kept)", "VISA Net", "VisaNet", &kVisaNet, {"Industry Code", "r"}, false},
        {"Paymentech complete", "Paymentech", "Paymentech", &kPaymentech, {}, true},
        {"Paymentech industry 00", "Paymentech", "Paymentech", &kPaymentech, {"Industry Code", "00"}, false},
        {"Paymentech Client Nbr missing",
         "Paymentech",
         "Paymentech",
         &kPaymentech,
         {"Client Nbr", std::nullopt},
         false},
        {"CES without the optional values", "CES", "CES", &kCes, {}, true},
        {"CES Industry Code empty", "CES", "CES", &kCes, {"Industry Code", ""}, true},
        {"CES Industry Code missing", "CES", "CES", &kCes, {"Industry Code", std::nullopt}, false},
        {"CES Terminal Nbr empty", "CES", "CES", &kCes, {"Terminal Nbr", ""}, false},
        {"NDC complete", "NDC", "NDC", &kNdc, {}, true},
        {"NDC Check Authorization Service missing",
         "NDC",
         "NDC",
         &kNdc,
         {"Check Authorization Service", std::nullopt},
         false},
        {"NOVA complete", "NOVA", "NOVA", &kNova, {}, true},
        {"NOVA Vendor ID missing", "NOVA", "NOVA", &kNova, {"Vendor ID", std::nullopt}, false},
        {"CES's values under the NDC service", "NDC", "CES", &kCes, {}, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        Site site;
        // Without a service the main key still exists, with no values in it, so the row tests the
        // missing value and not a missing key.
        site.Set(kMain, tc.service ? Values{{"Service", tc.service}} : Values{});
        if (tc.subkey) site.Set(Sub(tc.subkey), Changed(*tc.values, tc.change));
        CBatchConfig config;
        EXPECT_EQ(config.ReadRegistry(site.reg), tc.ok);
    }
}

TEST(BatchSettingsRead, VisaNetValuesAtTheCreditProgramsWidths) {
    Site site;
    site.Set(kMain, {{"Service", "VISA Net"}});
    // Both values are longer than their fields. "ILLINOIS" is cut to "IL", and "Rest" is cut to
    // "R" before the test of the known industries, which would refuse the whole word.
    site.Set(Sub("VisaNet"),
             Changed(Changed(kVisaNet, {"Merchant State", "ILLINOIS"}), {"Industry Code", "Rest"}));
    CBatchConfig config;
    ASSERT_TRUE(config.ReadRegistry(site.reg));
    const cr::CVisaNetSettings& v = config.visanet;
    // Four digits behind eight blanks fill the width of 12. Numbers go to the right and texts to
    // the left, so the ZIP "60601" has its four blanks behind it.
    EXPECT_EQ(v.merchant_nbr, "        4321");
    EXPECT_EQ(v.industry_code, "R");
    EXPECT_EQ(v.merchant_zip, "60601    ") << "blank-filled on the right, not with zeros";
    EXPECT_EQ(v.merchant_name, "CORNER DINER             ");
    EXPECT_EQ(v.merchant_city, "CHICAGO      ");
    EXPECT_EQ(v.merchant_state, "IL");
    EXPECT_EQ(v.terminal_id_nbr, "00000001");
    EXPECT_EQ(v.time_zone_differential, "705");
}

TEST(BatchSettingsRead, EmptyPresentVisaNetValuesStayBlank) {
    Site site;
    site.Set(kMain, {{"Service", "VISA Net"}});
    Values values = kVisaNet;
    // These four need only be present. Empty text must come out as blanks in the full width, nine
    // for the ZIP, and not as an empty string that would pull later fields forward.
    for (const char* name : {"Merchant ZIP", "Merchant Location Nbr", "Terminal ID Nbr", "Merchant City"})
        values[name] = "";
    site.Set(Sub("VisaNet"), values);
    CBatchConfig config;
    ASSERT_TRUE(config.ReadRegistry(site.reg));
    EXPECT_EQ(config.visanet.merchant_zip, "         ");
    EXPECT_EQ(config.visanet.merchant_location_nbr, "     ");
    EXPECT_EQ(config.visanet.terminal_id_nbr, "        ");
    EXPECT_EQ(config.visanet.merchant_city, "             ");
}

// All four subkeys are filled before the first read and just the service changes between the
// reads, so a reader that opened the wrong subkey would fail or show another processor's values.
// Each read has a config of its own, so nothing is carried over from the one before.
TEST(BatchSettingsRead, ProcessorsOtherThanVisaNet) {
    Site site;
    site.Set(Sub("Paymentech"), Changed(kPaymentech, {"Industry Code", "0045"}));
    site.Set(Sub("CES"), Changed(Changed(kCes, {"Authorization Overage Percentage", "15"}),
                                 {"Multi-Trans Capable", "yes"}));
    site.Set(Sub("NDC"), Changed(Changed(kNdc, {"Industry Code", "Food"}), {"Bank ID Nbr", "95"}));
    // Twenty digits, longer than the 16 the credit program keeps, to show that the deposit side
    // does not cut the number.
    site.Set(Sub("NOVA"), Changed(kNova, {"Terminal Nbr", "12345678901234567890"}));

    site.Set(kMain, {{"Service", "Paymentech"}});
    CBatchConfig p;
    ASSERT_TRUE(p.ReadRegistry(site.reg));
    EXPECT_EQ(p.paymentech.industry_code, "004");
    EXPECT_EQ(p.paymentech.client_nbr, "0012");
    EXPECT_EQ(p.paymentech.terminal_nbr, "001");

    // Set replaces the values of the key, so the batch number written by the read before is gone
    // and the first number is written again.
    site.Set(kMain, {{"Service", "ces"}});
    CBatchConfig c;
    ASSERT_TRUE(c.ReadRegistry(site.reg));
    EXPECT_FALSE(c.ces_food_industry) << "\"Retail\" turns the restaurant switch off";
    EXPECT_EQ(c.ces.overage_percentage, 15) << "read whatever the industry";
    EXPECT_TRUE(c.ces.multi_trans);
    EXPECT_EQ(c.ces.terminal_nbr, "000042");

    site.Set(kMain, {{"Service", "NDC"}});
    CBatchConfig n;
    ASSERT_TRUE(n.ReadRegistry(site.reg));
    EXPECT_EQ(n.ndc.industry_code, "F");
    // Two digits behind four blanks: the bank ID is aligned in a width of 6, not filled with
    // zeros.
    EXPECT_EQ(n.ndc.bank_id, "    95");

    site.Set(kMain, {{"Service", "nova"}});
    CBatchConfig v;
    ASSERT_TRUE(v.ReadRegistry(site.reg));
    EXPECT_EQ(v.nova.terminal_nbr, "12345678901234567890") << "kept whole";
    EXPECT_EQ(v.nova.market_segment, "R");
}

// Only the whole word "Retail", in any case, turns the switch off. The empty code is accepted and
// counts as food, and so does "Retail Store", which merely begins with the word.
TEST(BatchSettingsRead, CesIndustrySwitch) {
    const std::pair<const char*, bool> cases[] = {
        {"Retail", false}, {"RETAIL", false}, {"Food/Restaurant", true}, {"", true}, {"Retail Store", true}};
    for (const auto& [industry, food] : cases) {
        SCOPED_TRACE(industry);
        Site site;
        site.Set(kMain, {{"Service", "CES"}});
        site.Set(Sub("CES"), Changed(kCes, {"Industry Code", industry}));
        CBatchConfig config;
        ASSERT_TRUE(config.ReadRegistry(site.reg));
        EXPECT_EQ(config.ces_food_industry, food);
    }
}

TEST(BatchSettingsRead, AmexSwitches) {
    Site site;
    // The service "NONE" belongs to no processor, so the read succeeds after the main key and the
    // test needs no subkey. The blank after "YES " is there to show that it does not matter, nor
    // does the case; "Y" alone is not a yes.
    site.Set(kMain, {{"Service", "NONE"}, {"Amex Split Dial", "yes"}, {"Amex Split Deposit", "YES "}});
    CBatchConfig on;
    ASSERT_TRUE(on.ReadRegistry(site.reg));
    EXPECT_EQ(on.amex_split_dial, 1);
    EXPECT_EQ(on.amex_split_deposit, 1);

    site.Set(kMain, {{"Service", "NONE"}, {"Amex Split Dial", "Y"}, {"Amex Split Deposit", "NO"}});
    CBatchConfig off;
    ASSERT_TRUE(off.ReadRegistry(site.reg));
    EXPECT_EQ(off.amex_split_dial, 0);
    EXPECT_EQ(off.amex_split_deposit, 0);
}

// The column `after` separates what is used from what is stored. Missing and empty are replaced by
// "1" in the registry; "0" and "X" are used as batch 1, yet their text stays. A refused number
// stays too, so the site can see what it has to correct.
TEST(BatchSettingsRead, NextBatchNumber) {
    struct Case {
        std::optional<std::string> stored;
        bool ok;
        const char* batch;
        const char* after;  // the registry value after the read
    };
    // 999 is the last number with room in three digits, and 1000 is refused. The twelve-digit
    // number does not fit a 32-bit int: wrapped around it would be -1097262572, which is below the
    // limit and would pass, so the conversion must not wrap.
    const Case cases[] = {
        {std::nullopt, true, "001", "1"},
        {"", true, "001", "1"},
        {"0", true, "001", "0"},
        {"X", true, "001", "X"},
        {"7", true, "007", "7"},
        {"42", true, "042", "42"},
        {"999", true, "999", "999"},
        {"1000", false, "", "1000"},
        {"123456789012", false, "", "123456789012"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.stored ? "\"" + *tc.stored + "\"" : "missing");
        Site site;
        Values main = {{"Service", "NONE"}};
        if (tc.stored) main["Next Batch Nbr"] = *tc.stored;
        site.Set(kMain, main);
        CBatchConfig config;
        EXPECT_EQ(config.ReadRegistry(site.reg), tc.ok);
        // The number is compared just after a successful read; the empty text in the refused rows
        // is a filler. The registry is checked below in both cases.
        if (tc.ok) {
            EXPECT_EQ(config.batch_number, tc.batch);
        }
        EXPECT_EQ(site.Get("Next Batch Nbr"), std::optional<std::string>(tc.after));
    }
}

// The main key is created before the service is looked for, and the batch number comes after it.
// Moving the batch number forward would leave a value in the registry of a site that has not been
// set up, and this test would fail.
TEST(BatchSettingsRead, CreatesTheMainKeyButWritesNothingElseWithoutAService) {
    Site site;
    CBatchConfig config;
    EXPECT_FALSE(config.ReadRegistry(site.reg));
    EXPECT_TRUE(site.reg.key_exists(kMain));
    EXPECT_EQ(site.Get("Next Batch Nbr"), std::nullopt) << "the read ends at the missing service";
}

TEST(BatchSettingsRead, AnUnknownServiceReadsNoSubkey) {
    Site site;
    site.Set(kMain, {{"Service", "NONE"}});
    CBatchConfig config;
    EXPECT_TRUE(config.ReadRegistry(site.reg));
    EXPECT_FALSE(config.IsServiceCES() || config.IsServiceNDC() || config.IsServiceNOVA() ||
                 config.IsServicePaymentech() || config.IsServiceVisaNet());
    // No row of the processor table matched, so no subkey was opened, and opening is what creates
    // one. The batch number was still written, because that step comes before the table.
    EXPECT_TRUE(site.reg.subkeys(kMain).empty());
    EXPECT_EQ(site.Get("Next Batch Nbr"), std::optional<std::string>("1"));
}

TEST(BatchSettingsRead, AMissingServiceSubkeyIsCreatedEmptyAndFails) {
    Site site;
    site.Set(kMain, {{"Service", "Paymentech"}});
    CBatchConfig config;
    EXPECT_FALSE(config.ReadRegistry(site.reg));
    EXPECT_TRUE(site.reg.key_exists(Sub("Paymentech")));
    // The subkey is created without default values: a filled-in default would let a later read
    // pass with settings the site did not choose.
    EXPECT_TRUE(site.reg.value_names(Sub("Paymentech")).empty());
}

}  // namespace
}  // namespace pos::batch
