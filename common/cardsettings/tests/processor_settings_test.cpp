// The processor subkeys: which one is read, their defaults and the widths they are held at.
#include <gtest/gtest.h>

#include <functional>

#include "common/cardsettings/tests/settings_test_site.h"

namespace pos::cr::testing {
namespace {

// The result is 1 only when the service text names a known processor and that processor's own
// subkey exists. A subkey of another processor does not count.
TEST(CreditSettingsProcessors, ResultTellsWhetherTheServicesSubkeyOpened) {
    struct Case {
        const char* service;
        const char* subkey;
        int result;
    };
    // The service is compared without regard to case: "ces" opens "CES" and "PAYMENTECH" opens
    // "Paymentech". For Visa the service text and the subkey differ by a blank, so the text
    // "VisaNet" matches no service although a subkey of that name exists.
    const Case cases[] = {
        {"CES", "CES", 1},
        {"ces", "CES", 1},
        {"NDC", "NDC", 1},
        {"Nova", "NOVA", 1},
        {"PAYMENTECH", "Paymentech", 1},
        {"visa net", "VisaNet", 1},
        {"VisaNet", "VisaNet", 0},  // the service text has a blank
        {"CES", "NDC", 0},
        {"CES", nullptr, 0},
        {"Other", "CES", 0},
        {"NONE", nullptr, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.service) + " with subkey " + (tc.subkey ? tc.subkey : "none"));
        SettingsSite site;
        site.Set(kMain, {{"Service", tc.service}});
        // A null subkey writes none. The other cases write it without values, since only its
        // existence matters.
        if (tc.subkey) site.Set(Sub(tc.subkey), {});
        // Neither 0 nor 1, so a result that was not set at all would fail the case.
        int result = -1;
        site.Read(&result);
        EXPECT_EQ(result, tc.result);
    }
}

// A processor's defaults are taken only once its subkey is opened. Without the subkey the members
// stay empty, which differs from the zeros of an empty subkey.
TEST(CreditSettingsProcessors, AMissingSubkeyLeavesThatProcessorEmpty) {
    SettingsSite site;
    site.Set(kMain, {{"Service", "CES"}});
    // A subkey with a value that must not be picked up, because the service is CES and not NDC.
    site.Set(Sub("NDC"), {{"Merchant Nbr", "77"}});
    CCreditAuthConfig config = site.Read();
    // Empty here, where an existing subkey without values would give "000000000000".
    EXPECT_EQ(config.ces.merchant_nbr, "");
    EXPECT_EQ(config.ces.industry_code, "");
    EXPECT_EQ(config.ndc.merchant_nbr, "") << "only the configured processor's subkey is read";
    EXPECT_EQ(config.amx.merchant_nbr, "");
}

// Settings of one processor as "field=value" lines, so that a table can state them whole.
using Fields = std::function<std::string(const CCreditAuthConfig&)>;

// Service and subkey are separate because they can differ, as in "VISA Net" and "VisaNet". The
// fields function decides which settings the expected text states.
struct ProcessorCase {
    const char* what;
    const char* service;
    const char* subkey;
    Values values;
    Fields fields;
    std::string expected;
};

// Each case gets its own site, so a value left by one case cannot stand in for a default in the
// next.
void RunCases(const std::vector<ProcessorCase>& cases) {
    for (const ProcessorCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        SettingsSite site;
        site.Set(kMain, {{"Service", tc.service}});
        // The subkey is written even when the case has no values. Without it the processor's
        // settings would stay empty and the defaults could not be checked.
        site.Set(Sub(tc.subkey), tc.values);
        EXPECT_EQ(tc.fields(site.Read()), tc.expected);
    }
}

// The brackets make padding visible: a merchant number of five digits shows seven blanks after the
// opening bracket.
std::string Ces(const CCreditAuthConfig& c) {
    return "[" + c.ces.merchant_nbr + "][" + c.ces.terminal_nbr + "][" + c.ces.industry_code + "][" +
           std::to_string(c.ces.overage_percentage) + "][" + (c.ces.multi_trans ? "multi" : "single") + "]";
}

// The overage percentage is read only when the industry is "Food/Restaurant", which is also the
// default. That comparison minds case, so "food/restaurant" leaves the percentage at 0.
TEST(CreditSettingsProcessors, Ces) {
    // The percentage is taken from the leading digits: "20%" gives 20 and "x5" gives 0. The
    // merchant number is held at 12 characters and the terminal number at 6: "12345" gets seven
    // blanks in front, and "12345678" is cut to "123456".
    RunCases({
        {"defaults", "CES", "CES", {}, Ces, "[000000000000][000000][Food/Restaurant][0][single]"},
        {"percentage read for the default industry",
         "CES",
         "CES",
         {{"Authorization Overage Percentage", "15"}},
         Ces,
         "[000000000000][000000][Food/Restaurant][15][single]"},
        {"percentage of leading digits",
         "CES",
         "CES",
         {{"Industry Code", "Food/Restaurant"}, {"Authorization Overage Percentage", "20%"}},
         Ces,
         "[000000000000][000000][Food/Restaurant][20][single]"},
        {"percentage without digits",
         "CES",
         "CES",
         {{"Authorization Overage Percentage", "x5"}},
         Ces,
         "[000000000000][000000][Food/Restaurant][0][single]"},
        {"percentage not read for retail",
         "CES",
         "CES",
         {{"Industry Code", "Retail"}, {"Authorization Overage Percentage", "15"}},
         Ces,
         "[000000000000][000000][Retail][0][single]"},
        {"industry compared with case",
         "CES",
         "CES",
         {{"Industry Code", "food/restaurant"}, {"Authorization Overage Percentage", "15"}},
         Ces,
         "[000000000000][000000][food/restaurant][0][single]"},
        {"short numbers right-aligned, long ones cut",
         "CES",
         "CES",
         {{"Merchant Nbr", "12345"}, {"Terminal Nbr", "12345678"}, {"Multi-Trans Capable", "yes"}},
         Ces,
         "[       12345][123456][Food/Restaurant][0][multi]"},
        {"multi-trans NO",
         "CES",
         "CES",
         {{"Multi-Trans Capable", "NO"}, {"Merchant Nbr", "12345678901234"}},
         Ces,
         "[123456789012][000000][Food/Restaurant][0][single]"},
    });
}

// The bound is held in cents, so 999999 stands for 9 999.99.
std::string CesMaximum(const CCreditAuthConfig& c) {
    return std::to_string(c.ces.maximum_cents);
}

// The largest amount sent to the CES host: 9 999.99 unless a money text (digits and one point)
// above nothing sets another; a value that is no such text keeps the bound.
TEST(CreditSettingsProcessors, CesMaximumAuthorizationAmount) {
    // " 250.00 " is trimmed and gives 25000 cents. "12000.5" counts its one decimal as tens of
    // cents and gives 1200050, so a setting may lie above the default. "500" has no point and
    // "-5.00" has a sign; both are refused and leave 999999, and so does an amount of 0.00.
    RunCases({
        {"default", "CES", "CES", {}, CesMaximum, "999999"},
        {"set", "CES", "CES", {{"Maximum Authorization Amount", " 250.00 "}}, CesMaximum, "25000"},
        {"one decimal", "CES", "CES", {{"Maximum Authorization Amount", "12000.5"}}, CesMaximum, "1200050"},
        {"no point", "CES", "CES", {{"Maximum Authorization Amount", "500"}}, CesMaximum, "999999"},
        {"a sign", "CES", "CES", {{"Maximum Authorization Amount", "-5.00"}}, CesMaximum, "999999"},
        {"nothing", "CES", "CES", {{"Maximum Authorization Amount", "0.00"}}, CesMaximum, "999999"},
        {"words", "CES", "CES", {{"Maximum Authorization Amount", "none"}}, CesMaximum, "999999"},
    });
}

// The two switches are shown as words, so a swap between them cannot pass for the right text.
std::string Ndc(const CCreditAuthConfig& c) {
    const CNdcSettings& n = c.ndc;
    return "[" + n.merchant_nbr + "][" + n.bank_id + "][" + n.terminal_type + "][" + n.check_merchant_nbr +
           "][" + n.check_bank_id + "][" + n.check_terminal_type + "][" + n.industry_code + "][" +
           n.check_service + "][" + (n.allow_duplicates ? "dup" : "nodup") + "][" +
           (n.threshold_enabled ? "thr" : "nothr") + "][" + n.check_threshold + "][" + n.forced_check_code +
           "]";
}

// Bank id and terminal type are held at fixed widths, six and three, for cards and checks alike.
// The merchant numbers are taken as they are, so "55" gets no blanks.
TEST(CreditSettingsProcessors, Ndc) {
    // "12" becomes four blanks and "12", "1234567" is cut to "123456", "ABCD" to "ABC", and "X"
    // gets two blanks in front. Of "R - Retail" only the first character is held. Duplicates work
    // the other way round from the other switches: they are on unless the text is "NO" in any
    // case, so a missing value and "N" both leave them on.
    RunCases({
        {"defaults",
         "NDC",
         "NDC",
         {},
         Ndc,
         "[2929][095000][SN2][4113][095000][SN2][F][NONE][dup][nothr][][]"},
        {"given",
         "NDC",
         "NDC",
         {{"Merchant Nbr", "123456789"},
          {"Bank ID Nbr", "12"},
          {"Terminal Type", "ABCD"},
          {"Check Auth Merchant Nbr", "55"},
          {"Check Auth Bank ID Nbr", "1234567"},
          {"Check Auth Terminal Type", "X"},
          {"Industry Code", "R - Retail"},
          {"Check Authorization Service", "NDC"},
          {"Allow Duplicate Authorizations For Same Amount", "no"},
          {"Enable Check Authorization Threshold", "Yes"},
          {"Check Authorization Threshold", " 25.00 "},
          {"Forced Check Authorization Code", "123456"}},
         Ndc,
         "[123456789][    12][ABC][55][123456][  X][R][NDC][nodup][thr][25.00][123456]"},
        {"duplicates on for any text but NO",
         "NDC",
         "NDC",
         {{"Allow Duplicate Authorizations For Same Amount", "N"}},
         [](const CCreditAuthConfig& c) { return std::string(c.ndc.allow_duplicates ? "dup" : "nodup"); },
         "dup"},
    });
}

// The brackets show that these numbers carry no padding: a bank id of "1" appears as "[1]".
std::string Nova(const CCreditAuthConfig& c) {
    return "[" + c.nova.bank_id + "][" + c.nova.terminal_nbr + "][" + c.nova.vendor_id + "][" +
           c.nova.market_segment + "]";
}

// An empty market segment takes the default "R" just as a missing one does, so there is a first
// character to hold.
TEST(CreditSettingsProcessors, Nova) {
    // "D - Direct Marketing" is held as "D". The terminal number has an upper limit but no fixed
    // width: 20 digits are cut to 16, while the default of 8 digits stays without blanks.
    RunCases({
        {"defaults", "NOVA", "NOVA", {}, Nova, "[401205][99977776][NB][R]"},
        {"empty market segment", "NOVA", "NOVA", {{"Market Segment", ""}}, Nova, "[401205][99977776][NB][R]"},
        {"market segment's first character",
         "NOVA",
         "NOVA",
         {{"Market Segment", "D - Direct Marketing"}},
         Nova,
         "[401205][99977776][NB][D]"},
        {"terminal number kept to 16",
         "NOVA",
         "NOVA",
         {{"Terminal Nbr", "12345678901234567890"}, {"Bank ID Nbr", "1"}, {"Vendor ID", "XY"}},
         Nova,
         "[1][1234567890123456][XY][R]"},
    });
}

// The order is client, merchant, terminal, industry; the expected texts below rely on it.
std::string Paymentech(const CCreditAuthConfig& c) {
    const CPaymentechSettings& p = c.paymentech;
    return "[" + p.client_nbr + "][" + p.merchant_nbr + "][" + p.terminal_nbr + "][" + p.industry_code + "]";
}

// The first three numbers are right-aligned in 4, 12 and 3 positions. The industry code follows a
// rule of its own: a text shorter than three characters is replaced, not padded.
TEST(CreditSettingsProcessors, Paymentech) {
    // Defaults are zeros, but a short value is filled with blanks: "12" gives two blanks and "12",
    // and the nine digits of the merchant number get three. Zeros in front have to be written in
    // the registry, as in "002". The industry "12" becomes "000", and "RES - Restaurant" is cut to
    // "RES".
    RunCases({
        {"defaults", "Paymentech", "Paymentech", {}, Paymentech, "[0000][000000000000][000][000]"},
        {"short values right-aligned with blanks",
         "Paymentech",
         "Paymentech",
         {{"Client Nbr", "12"}, {"Merchant Nbr", "700000123"}, {"Terminal Nbr", "2"}},
         Paymentech,
         "[  12][   700000123][  2][000]"},
        {"terminal 002 stays as written",
         "Paymentech",
         "Paymentech",
         {{"Terminal Nbr", "002"}},
         Paymentech,
         "[0000][000000000000][002][000]"},
        {"industry shorter than three",
         "Paymentech",
         "Paymentech",
         {{"Industry Code", "12"}},
         Paymentech,
         "[0000][000000000000][000][000]"},
        {"industry longer than three",
         "Paymentech",
         "Paymentech",
         {{"Industry Code", "RES - Restaurant"}},
         Paymentech,
         "[0000][000000000000][000][RES]"},
    });
}

std::string TxlinkWait(const CCreditAuthConfig& c) {
    return std::to_string(c.paymentech.txlink_wait_seconds);
}

// A wait that is no positive number would fail every request on the payment exchange files:
// anything but one takes the 45 s.
TEST(CreditSettingsProcessors, TxlinkWaitSeconds) {
    // The number is that of the leading digits, so "12 s" gives 12. A sign is no digit, so "-5"
    // reads as 0, just as text without digits does, and 0 takes the 45. The last case finds the
    // value although its name is written in capitals.
    RunCases({
        {"missing", "Paymentech", "Paymentech", {}, TxlinkWait, "45"},
        {"one second", "Paymentech", "Paymentech", {{"Txlink Wait Seconds", "1"}}, TxlinkWait, "1"},
        {"blanks around", "Paymentech", "Paymentech", {{"Txlink Wait Seconds", " 90 "}}, TxlinkWait, "90"},
        {"digits then text", "Paymentech", "Paymentech", {{"Txlink Wait Seconds", "12 s"}}, TxlinkWait, "12"},
        {"empty", "Paymentech", "Paymentech", {{"Txlink Wait Seconds", ""}}, TxlinkWait, "45"},
        {"zero", "Paymentech", "Paymentech", {{"Txlink Wait Seconds", "0"}}, TxlinkWait, "45"},
        {"negative", "Paymentech", "Paymentech", {{"Txlink Wait Seconds", "-5"}}, TxlinkWait, "45"},
        {"no number", "Paymentech", "Paymentech", {{"txlink wait seconds", "long"}}, TxlinkWait, "45"},
        {"name without regard to case",
         "Paymentech",
         "Paymentech",
         {{"TXLINK WAIT SECONDS", "7"}},
         TxlinkWait,
         "7"},
    });
}

// Gives all nineteen settings in one text, so a value that lands in the wrong member or has the
// wrong width changes it.
std::string VisaNet(const CCreditAuthConfig& c) {
    const CVisaNetSettings& v = c.visanet;
    std::string out;
    // Pointers spare a copy of each string. Their order is the order of the brackets in the
    // expected texts, so a setting added in the middle shifts all those after it.
    for (const std::string* f :
         {&v.acquirer_bin, &v.agent_nbr, &v.chain_nbr, &v.merchant_nbr, &v.store_nbr, &v.terminal_nbr,
          &v.device_code, &v.industry_code, &v.currency_code, &v.time_zone_differential, &v.country_code,
          &v.merchant_zip, &v.category_code, &v.merchant_name, &v.merchant_city, &v.merchant_state,
          &v.merchant_location_nbr, &v.terminal_id_nbr, &v.requested_aci})
        out += "[" + *f + "]";
    return out;
}

// The texts are held at fixed widths with three ways of filling: blanks in front for numbers,
// blanks behind for name, city and state, and zeros behind for the ZIP.
TEST(CreditSettingsProcessors, VisaNet) {
    // The ZIP "94107" becomes "941070000", and "94107-12345" is cut to nine characters. The name
    // is cut or filled to 25, the city to 13, the state to 2. For the location and terminal id
    // numbers empty and missing differ: missing gives zeros, empty gives blanks. An empty ZIP
    // still gives zeros, and an empty requested ACI gives "Y". Coded texts such as "F -
    // Food/Restaurant" keep their first character.
    RunCases({
        {"defaults",
         "VISA Net",
         "VisaNet",
         {},
         VisaNet,
         "[000000][000000][000000][000000000000][0000][0000][D][F][840][000][840][000000000][0000]"
         "[                         ][             ][  ][00000][00000000][Y]"},
        {"empty texts",
         "VISA Net",
         "VisaNet",
         {{"Merchant ZIP", ""},
          {"Merchant Location Nbr", ""},
          {"Terminal ID Nbr", ""},
          {"Requested ACI", ""}},
         VisaNet,
         "[000000][000000][000000][000000000000][0000][0000][D][F][840][000][840][000000000][0000]"
         "[                         ][             ][  ][     ][        ][Y]"},
        {"as the configuration writes them",
         "VISA Net",
         "VisaNet",
         {{"Requested ACI", "Y - CPS Capable Terminal"},
          {"Industry Code", "F - Food/Restaurant"},
          {"Merchant Nbr", "888000002004"},
          {"Acquirer BIN", "999995"},
          {"Store Nbr", "5999"},
          {"Terminal Nbr", "1515"},
          {"Chain Nbr", "111111"},
          {"Time Zone Differential", "708"},
          {"Category Code", "5812"},
          {"Merchant State", "CA - California"},
          {"Merchant Name", "Tolvan Kestrane Test"},
          {"Merchant City", "TESTVILLE"},
          {"Merchant ZIP", "999990001"},
          {"Merchant Location Nbr", "00001"},
          {"Terminal ID Nbr", "71004512"}},
         VisaNet,
         "[999995][000000][111111][888000002004][5999][1515][D][F][840][708][840][999990001][5812]"
         "[Tolvan Kestrane Test     ][TESTVILLE    ][CA][00001][71004512][Y]"},
        {"short and long texts",
         "VISA Net",
         "VisaNet",
         {{"Merchant ZIP", "94107"},
          {"Merchant Name", "The Very Long Name Of A Restaurant"},
          {"Merchant City", "San Francisco Bay"},
          {"Merchant State", "C"},
          {"Merchant Location Nbr", "12"},
          {"Terminal ID Nbr", "123456789"},
          {"Device Code", "QZ"},
          {"Agent Nbr", "12"}},
         VisaNet,
         "[000000][    12][000000][000000000000][0000][0000][Q][F][840][000][840][941070000][0000]"
         "[The Very Long Name Of A R][San Francisco][C ][   12][12345678][Y]"},
        {"a long ZIP is cut",
         "VISA Net",
         "VisaNet",
         {{"Merchant ZIP", "94107-12345"}},
         [](const CCreditAuthConfig& c) { return c.visanet.merchant_zip; },
         "94107-123"},
    });
}

// The Amex merchant number does not depend on the configured service: it is read even when the
// service is "NONE".
TEST(CreditSettingsProcessors, AmexMerchantIsReadForEveryService) {
    // The number is held at ten characters: "12345" gets five blanks in front and twelve digits
    // lose the last two. An empty text gives ten zeros and not ten blanks, so it counts as
    // missing.
    const std::pair<const char*, const char*> cases[] = {
        {"12345", "     12345"},
        {"123456789012", "1234567890"},
        {"", "0000000000"},
    };
    for (const auto& [stored, held] : cases) {
        SCOPED_TRACE(stored);
        SettingsSite site;
        site.Set(kMain, {{"Service", "NONE"}});
        // The AMX subkey has to exist for this: without it the merchant number stays empty, as the
        // test of the missing subkey shows.
        site.Set(Sub("AMX"), {{"Merchant Nbr", stored}});
        EXPECT_EQ(site.Read().amx.merchant_nbr, held);
    }
}

}  // namespace
}  // namespace pos::cr::testing
