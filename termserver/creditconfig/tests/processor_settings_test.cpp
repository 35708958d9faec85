// The processors' dialogs' logic: loading a processor's subkey with its defaults, how flags read,
// the lists' choices, OK's length check and what OK writes, and the split-dial subkeys.
#include "termserver/creditconfig/processor_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "termserver/creditconfig/tests/config_test_site.h"

namespace pos::creditconfig {
namespace {

using testing::changes;
using testing::kMainKey;
using testing::kNdcDefaults;
using testing::kVisaNetDefaults;
using testing::ScriptedUi;
using testing::Site;
using testing::Values;
using testing::with;

// One row: a processor, the subkey it is pointed at and what a site stored there, the mode, what
// the operator does after opening, and what follows.
struct ProcessorCase {
    const char* name;
    // A reference member, so the row copies no table and the table must outlive the array of
    // cases.
    const ProcessorTable& table;
    std::string key;
    std::optional<Values> stored;  // nullopt: no subkey
    // True stands for test mode. It is given to the processor before opening, and a row with false
    // expects OK to write nothing, even after set_text.
    bool editable;
    // Rows with nothing to do pass nullptr, which leaves this empty. Calling an empty
    // std::function throws, so the loop tests it first.
    std::function<void(ProcessorConfiguration&)> act;
    // Serves twice: as what the subkey must hold right after opening, and as the baseline against
    // which OK's writes are measured.
    Values opened;  // the subkey after opening
    std::string title;
    std::optional<std::string> refusal;  // OK's message
    // Only the values that differ from `opened`. An empty set also means that settings_saved()
    // must stay false.
    Values written;                      // by OK
    std::vector<std::string> boxes;      // from opening to OK
};

// Each row runs the same sequence on a store of its own: seed the subkey, open, compare, act,
// press OK, compare again. Checking the subkey both before and after OK tells apart what opening
// fills in and what OK writes.
TEST(ProcessorConfiguration, LoadsChoosesChecksAndWritesWhatChanged) {
    const std::string ndc = kMainKey + "\\NDC";
    const std::string visanet = kMainKey + "\\VisaNet";
    // Finds the field by its registry name, so the rows don't depend on the order of fields in a
    // table. The rows' lambdas capture this by reference, which holds because they run inside this
    // same test.
    const auto flag = [](ProcessorConfiguration& p, const char* name) { return p.flag(p.field_index(name)); };
    const ProcessorCase cases[] = {
        {"NDC on an empty store",
         kNdcTable,
         ndc,
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) {
             // With nothing stored, the flag reads the default that opening has just put in the
             // subkey, and that default is on.
             EXPECT_TRUE(flag(p, "Allow Duplicate Authorizations For Same Amount"));
         },
         kNdcDefaults,
         "NDC (Global Payments) Configuration",
         std::nullopt,
         {},
         {}},
        {"no in small letters reads as off",
         kNdcTable,
         ndc,
         Values{{"Allow Duplicate Authorizations For Same Amount", "no"}},
         true,
         [&](ProcessorConfiguration& p) {
             // The comparison with NO ignores case. Opening leaves the stored "no" as it is, since
             // defaults go only to names that are absent.
             EXPECT_FALSE(flag(p, "Allow Duplicate Authorizations For Same Amount"));
             // Turning the flag on makes OK store the word YES in place of "no".
             p.set_flag(p.field_index("Allow Duplicate Authorizations For Same Amount"), true);
         },
         with(kNdcDefaults, {{"Allow Duplicate Authorizations For Same Amount", "no"}}),
         "NDC (Global Payments) Configuration",
         std::nullopt,
         {{"Allow Duplicate Authorizations For Same Amount", "YES"}},
         {}},
        {"any other word reads as on",
         kNdcTable,
         ndc,
         Values{{"Allow Duplicate Authorizations For Same Amount", "maybe"}},
         true,
         [&](ProcessorConfiguration& p) {
             // For this field only NO means off, so "maybe" is on. The flag isn't touched, so OK
             // leaves the odd word in the store instead of normalizing it to YES.
             EXPECT_TRUE(flag(p, "Allow Duplicate Authorizations For Same Amount"));
         },
         with(kNdcDefaults, {{"Allow Duplicate Authorizations For Same Amount", "maybe"}}),
         "NDC (Global Payments) Configuration",
         std::nullopt,
         {},
         {}},
        {"CES's flag is on only for YES",
         kCesTable,
         kMainKey + "\\CES",
         Values{{"Multi-Trans Capable", "maybe"}},
         true,
         [&](ProcessorConfiguration& p) {
             // The same word that reads as on for NDC reads as off here: how an unrecognized word
             // is taken depends on the processor's field. OK doesn't rewrite it as NO either.
             EXPECT_FALSE(flag(p, "Multi-Trans Capable"));
             // The blanks around the text are dropped on the way to the store, so " 12 " is
             // written as "12".
             p.set_text(p.field_index("Terminal Nbr"), " 12 ");
         },
         Values{{"Merchant Nbr", ""}, {"Terminal Nbr", ""}, {"Multi-Trans Capable", "maybe"}},
         "CES (North Platform) Configuration",
         std::nullopt,
         {{"Terminal Nbr", "12"}},
         {}},
        {"a merchant name of 26 characters",
         kVisaNetTable,
         visanet,
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) { p.set_text(p.field_index("Merchant Name"), std::string(26, 'N')); },
         kVisaNetDefaults,
         "VISA Net Configuration",
         "Please enter no more than 25 characters.",
         {},
         {"Please enter no more than 25 characters."}},
        {"a merchant name of 25 characters",
         kVisaNetTable,
         visanet,
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) { p.set_text(p.field_index("Merchant Name"), std::string(25, 'N')); },
         kVisaNetDefaults,
         "VISA Net Configuration",
         std::nullopt,
         {{"Merchant Name", std::string(25, 'N')}},
         {}},
        {"an unknown state becomes the first in test mode",
         kVisaNetTable,
         visanet,
         Values{{"Merchant State", "QQ - Nowhere"}},
         true,
         [&](ProcessorConfiguration& p) { EXPECT_EQ(p.selected_entry(p.field_index("Merchant State")), 0u); },
         with(kVisaNetDefaults, {{"Merchant State", "QQ - Nowhere"}}),
         "VISA Net Configuration",
         std::nullopt,
         {{"Merchant State", "AL - Alabama"}},
         {}},
        {"an unknown state stays outside test mode",
         kVisaNetTable,
         visanet,
         Values{{"Merchant State", "QQ - Nowhere"}},
         false,
         nullptr,
         with(kVisaNetDefaults, {{"Merchant State", "QQ - Nowhere"}}),
         "VISA Net Configuration",
         std::nullopt,
         {},
         {}},
        {"a state found by its beginning",
         kVisaNetTable,
         visanet,
         Values{{"Merchant State", "nd"}},
         true,
         nullptr,
         with(kVisaNetDefaults, {{"Merchant State", "nd"}}),
         "VISA Net Configuration",
         std::nullopt,
         {{"Merchant State", "ND - Notrh Dakoda"}},
         {}},
        {"outside test mode the industry stays",
         kPaymentechTable,
         kMainKey + "\\Paymentech",
         std::nullopt,
         false,
         [&](ProcessorConfiguration& p) {
             const std::size_t i = p.field_index("Industry Code");
             // Outside test mode the choice is turned down at once with a box, and entry 0 stays
             // selected. Text fields behave differently: the CES row below sets text with no box,
             // and OK just doesn't write it.
             p.choose_entry(i, 1);
             EXPECT_EQ(p.selected_entry(i), 0u);
             EXPECT_FALSE(p.fields_enabled());
         },
         Values{{"Client Nbr", "0002"},
                {"Merchant Nbr", "700000000036"},
                {"Terminal Nbr", "001"},
                {"Industry Code", "002 - Food/Restaurant"}},
         "Paymentech Configuration",
         std::nullopt,
         {},
         {"Industry Code is changeable only under Test Mode"}},
        {"lists chosen in test mode",
         kVisaNetTable,
         visanet,
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) {
             // Entries count from 0, and OK stores the entry's whole text, not its index: entry 1
             // here becomes "R - Retail".
             p.choose_entry(p.field_index("Industry Code"), 1);
             p.choose_entry(p.field_index("Requested ACI"), 3);
         },
         kVisaNetDefaults,
         "VISA Net Configuration",
         std::nullopt,
         {{"Industry Code", "R - Retail"}, {"Requested ACI", "N - Terminal Not CPS Capable"}},
         {}},
        {"NDC's check services shown sorted",
         kNdcTable,
         ndc,
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) {
             const std::size_t i = p.field_index("Check Authorization Service");
             // The default service is at position 1 because the list is shown sorted. Choosing
             // position 0 must store the text displayed there, so an index has to be read against
             // the sorted order.
             EXPECT_EQ(p.selected_entry(i), 1u);
             p.choose_entry(i, 0);
         },
         kNdcDefaults,
         "NDC (Global Payments) Configuration",
         std::nullopt,
         {{"Check Authorization Service", "Global Payayments Check"}},
         {}},
        {"the split-dial subkey changes only title and key",
         kNdcTable,
         kMainKey + "\\NDC - Amx",
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) { p.set_text(p.field_index("Merchant Nbr"), "31"); },
         kNdcDefaults,
         "NDC (Global Payments) Configuration - AMEX Split Dial",
         std::nullopt,
         {{"Merchant Nbr", "31"}},
         {}},
        {"the split-dial subkey of VisaNet",
         kVisaNetTable,
         kMainKey + "\\VisaNet - Amx",
         std::nullopt,
         false,
         nullptr,
         kVisaNetDefaults,
         "VISA Net Configuration - AMEX Split Dial",
         std::nullopt,
         {},
         {}},
        {"American Express keeps its caption",
         kAmexSplitDialTable,
         kMainKey + "\\AMX",
         std::nullopt,
         true,
         [&](ProcessorConfiguration& p) { p.set_text(0, "1234567890"); },
         Values{{"Merchant Nbr", "0000000000"}},
         "Amreican Express Split Dial Configuration",
         std::nullopt,
         {{"Merchant Nbr", "1234567890"}},
         {}},
        {"outside test mode OK writes nothing",
         kCesTable,
         kMainKey + "\\CES",
         std::nullopt,
         false,
         [&](ProcessorConfiguration& p) { p.set_text(0, "123"); },
         Values{{"Merchant Nbr", ""}, {"Terminal Nbr", ""}, {"Multi-Trans Capable", "NO"}},
         "CES (North Platform) Configuration",
         std::nullopt,
         {},
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        // Rows without stored values skip this, so opening has to create the subkey itself. The
        // other rows store one value and expect the remaining defaults to be filled in around it.
        if (k.stored) site.set(k.key, *k.stored);
        ScriptedUi ui;
        // Declared after the site and the ui, so it is destroyed before the registry and the boxes
        // it was given.
        ProcessorConfiguration p(k.table, site.registry, ui);
        // Key and mode must be set before open(), which loads from that key. The title follows the
        // key too: the same table pointed at "NDC - Amx" gets the split-dial ending.
        p.set_registry_key(k.key);
        p.set_editable(k.editable);
        p.open();
        // Compared before the operator acts, so a write that belongs to OK can't hide here. For
        // example, "QQ - Nowhere" must still be stored after opening in test mode, though the list
        // already shows entry 0; only OK replaces it.
        EXPECT_EQ(site.values(k.key), k.opened);
        EXPECT_EQ(p.title(), k.title);
        if (k.act) k.act(p);
        // A refusal stops the whole save: a name of 26 characters exceeds the limit of 25 and
        // nothing is written, while 25 characters pass.
        auto refusal = p.confirm();
        EXPECT_EQ(refusal.has_value(), k.refusal.has_value());
        // EXPECT_EQ above doesn't end the test on a mismatch, so both optionals are checked again
        // before either is dereferenced.
        if (refusal && k.refusal) {
            EXPECT_EQ(refusal->message, *k.refusal);
        }
        EXPECT_EQ(changes(k.opened, site.values(k.key)), k.written);
        // Pressing OK isn't enough to count as saved; some value must have changed.
        EXPECT_EQ(p.settings_saved(), !k.written.empty());
        // Covers opening, the action and OK together. A refused OK both returns its message and
        // shows it, so that row expects the text in two places.
        EXPECT_EQ(ui.boxes, k.boxes);
    }
}

// The preset saves a processor that never opened: every test value is written, whatever a site
// had stored.
TEST(ProcessorConfiguration, TestValuesReplaceWhatWasStored) {
    Site site;
    const std::string ndc = kMainKey + "\\NDC";
    // Two names from the table with values unlike the test ones, and "Other", which the table
    // doesn't have.
    site.set(
        ndc,
        {{"Merchant Nbr", "777"}, {"Allow Duplicate Authorizations For Same Amount", "NO"}, {"Other", "x"}});
    ScriptedUi ui;
    ProcessorConfiguration p(kNdcTable, site.registry, ui);
    // No key was set, so this one comes from the table itself.
    EXPECT_EQ(p.registry_key(), ndc);
    EXPECT_FALSE(p.settings_saved());
    ASSERT_TRUE(p.save_test_values());
    EXPECT_TRUE(p.settings_saved());
    // Unlike opening, which keeps stored values, this overwrites 777 and NO. Names outside the
    // table survive, hence "Other" remains.
    EXPECT_EQ(site.values(ndc), with(kNdcDefaults, {{"Other", "x"}}));
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace pos::creditconfig
