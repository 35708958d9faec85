// The five processors' values as the credit program and the batch tools read them: names, the
// dialogs' controls, limits, defaults, the preset's test values and the lists.
#include <string_view>

#include "termserver/creditconfig/processor_settings.h"

namespace pos::creditconfig {

namespace {
namespace tables_detail {

using K = FieldKind;

// This is the main key of the Amex table, unlike the " - Amx" keys further down, each of which is
// a second key beside a main one.
constexpr const char* kAmxKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\AMX";

// The ten zeros fill the limit of 10 exactly. Members left out here take their initializers from
// ProcessorField.
const ProcessorField kAmexFields[] = {
    {"Merchant Nbr", 1126, "Merchant Number:", K::kText, 10, false, false, "0000000000", "0000000000"},
};

// Both numbers default to empty text, and loading treats empty as missing, so each load writes
// them again as empty until a number is stored. The flag spells out every member because flag_rule
// and constructed_on come last in the aggregate.
const ProcessorField kCesFields[] = {
    {"Merchant Nbr", 1099, "Merchant Nbr:", K::kText, 12, false, false, "", ""},
    {"Terminal Nbr", 1100, "Terminal ID Nbr:", K::kText, 6, false, false, "", ""},
    {"Multi-Trans Capable",
     1124,
     "Multi-Tran Capable",
     K::kFlag,
     0,
     false,
     false,
     "NO",
     "NO",
     {},
     "",
     FlagRule::kOnOnlyYes,
     false},
};

// NDC and VisaNet share this list, so an edit changes both. The search compares beginnings without
// regard to case: a stored "r" finds index 1, "R - Retail".
constexpr const char* kFoodRetail[] = {"F - Food/Restaurant", "R - Retail"};
// Added as "NONE", "Global Payayments Check", "SCAN"; the list sorts them.
constexpr const char* kNdcCheckServices[] = {"Global Payayments Check", "NONE", "SCAN"};

// Labels repeat between the main and the check authorization values, so only the value names tell
// them apart; they must stay unique, as field_index() returns the first match. Limit 0 on the edit
// lists sets no maximum, because confirm() measures kText fields only. The flag starts on, in line
// with its default "YES".
const ProcessorField kNdcFields[] = {
    {"Merchant Nbr", 1073, "Merchant Number:", K::kText, 15, false, false, "2929", "2929"},
    {"Bank ID Nbr", 1106, "Bank ID Number:", K::kText, 6, false, false, "095000", "095000"},
    {"Terminal Type", 1105, "Terminal Type:", K::kText, 3, false, false, "SN2", "SN2"},
    {"Check Auth Merchant Nbr", 1074, "Merchant Number:", K::kText, 15, false, false, "4113", "4113"},
    {"Check Auth Bank ID Nbr", 1109, "Bank ID Number:", K::kText, 6, false, false, "095000", "095000"},
    {"Check Auth Terminal Type", 1110, "Terminal Type:", K::kText, 3, false, false, "SN2", "SN2"},
    {"Industry Code", 1107, "Industry Code:", K::kEditList, 0, false, false, "F - Food/Restaurant",
     "F - Food/Restaurant", kFoodRetail, "Industry Code is changeable only under Test Mode"},
    {"Check Authorization Service", 1108, "Check Auth/Verify Service:", K::kEditList, 0, false, false, "NONE",
     "NONE", kNdcCheckServices, "Check Authorization Service is changeable only under Test Mode"},
    {"Allow Duplicate Authorizations For Same Amount",
     1112,
     "Allow Duplicate Authorizations for Same Amount",
     K::kFlag,
     0,
     false,
     false,
     "YES",
     "YES",
     {},
     "",
     FlagRule::kOffOnlyNo,
     true},
};

// A stored "004" selects index 1, while "00" begins both entries and selects the first.
constexpr const char* kPaymentechIndustries[] = {"002 - Food/Restaurant", "004 - Retail"};

// The numbers are kept as text, which preserves the leading zeros of "0002" and "001". The
// defaults fill their limits of 4, 12 and 3 characters, but confirm() checks the maximum only, so
// shorter texts pass.
const ProcessorField kPaymentechFields[] = {
    {"Client Nbr", 1072, "Client Number:", K::kText, 4, true, false, "0002", "0002"},
    {"Merchant Nbr", 1073, "Merchant Number:", K::kText, 12, true, false, "700000000036", "700000000036"},
    {"Terminal Nbr", 1075, "Terminal Number:", K::kText, 3, true, false, "001", "001"},
    {"Industry Code", 1081, "Industry Code:", K::kList, 0, false, false, "002 - Food/Restaurant",
     "002 - Food/Restaurant", kPaymentechIndustries, "Industry Code is changeable only under Test Mode"},
};

// The first letters differ, so one stored letter is enough to find an entry: "n" gives index 3.
// The text is stored, not the index, but the first entry is also the fallback for a text that
// matches none.
constexpr const char* kRequestedAci[] = {"Y - CPS Capable Terminal", "P - CPS Capable Preferred",
                                         "I - CPS Capable Incremental", "N - Terminal Not CPS Capable"};
// The stored texts, spelled as the credit program's other readers know them.
constexpr const char* kStates[] = {
    "AL - Alabama",        "AK - Alaska",         "AZ - Arizona",
    "AR - Arkansas",       "CA - California",     "CO - Colorado",
    "CT - Connecticut",    "DE - Deleware",       "DC - District of Columbia",
    "FL - Florida",        "GA - Gerogia",        "HI - Hawaii",
    "ID - Idaho",          "IL - Illinois",       "IN - Indinia",
    "IA - Iowa",           "KS - Kansas",         "KY - Kentucky",
    "LA - Louisiana",      "ME - Maine",          "MD - Maryland",
    "MA - Massachusetts",  "MI - Michigan",       "MN - Minnisota",
    "MS - Mississippi",    "MO - Missouri",       "MT - Montanna",
    "NE - Nebraska",       "NV - Nevada",         "NH - New Hampshire",
    "NJ - New Jersey",     "NM - New Mexico",     "NY - New York",
    "NC - North Carolina", "ND - Notrh Dakoda",   "OH - Ohio",
    "OK - Oklahoma",       "OR - Oregon",         "PA - Pennsylvania",
    "RI - Rhode Island",   "SC - South Carolina", "SD - South Dakoda",
    "TN - Tennessee",      "TX - Texas",          "UT - Utah",
    "VT - Vermont",        "VA - Virginia",       "WA - Washington",
    "WV - West Virginia",  "WI - Wisconson",      "WY - Wyoming",
};
// Fifty states and the District of Columbia. The array takes its size from the list, so a dropped
// entry, or a missing comma that joins two literals into one, stops the build here.
static_assert(std::size(kStates) == 51);

// True when no character falls outside `allowed`, which includes an empty text, so lengths need a
// check of their own.
constexpr bool only_of(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}
// Our own test texts fit where they go: the phone edits' characters, the city's 13 characters and
// a ZIP code of nine digits.
static_assert(only_of(kTestTexts.ndc_first, "0123456789-()Ww, ") &&
              only_of(kTestTexts.ndc_second, "0123456789-()Ww, ") &&
              only_of(kTestTexts.paymentech, "0123456789-()Ww, ") &&
              only_of(kTestTexts.visanet, "0123456789-()Ww, "));
// The same 13 is the limit of "Merchant City" below. The preset saves without a length check, so a
// longer city would be stored and then refused by confirm().
static_assert(std::string_view(kTestTexts.visanet_city).size() <= 13);
// Exactly nine is asked here, where the field's limit only caps the length. The field is not
// marked digits_only, so the digits are checked here too.
static_assert(std::string_view(kTestTexts.visanet_zip).size() == 9 &&
              only_of(kTestTexts.visanet_zip, "0123456789"));

// Control numbers are distinct within a table but recur across tables: 1073, 1075 and 1081 also
// serve Paymentech. City and ZIP take both default and test value from kTestTexts, so a change
// there alters the first load as well as the preset.
const ProcessorField kVisaNetFields[] = {
    {"Requested ACI", 1088, "Requested ACI:", K::kList, 0, false, false, "Y - CPS Capable Terminal",
     "Y - CPS Capable Terminal", kRequestedAci, "Requested ACI Code is changeable only under Test Mode"},
    {"Industry Code", 1081, "Industry Code:", K::kList, 0, false, false, "F - Food/Restaurant",
     "F - Food/Restaurant", kFoodRetail, "Industry Code is changeable only under Test Mode"},
    {"Merchant Nbr", 1073, "Merchant Nbr:", K::kText, 12, true, false, "888000002004", "888000002004"},
    {"Acquirer BIN", 1078, "Acquirer BIN:", K::kText, 6, true, false, "999995", "999995"},
    {"Agent Nbr", 1089, "Agent Number:", K::kText, 6, true, false, "000000", "000000"},
    {"Store Nbr", 1077, "Store Nbr:", K::kText, 4, true, false, "5999", "5999"},
    {"Terminal Nbr", 1075, "Terminal Nbr:", K::kText, 4, true, false, "1515", "1515"},
    {"Chain Nbr", 1082, "Chain Nbr:", K::kText, 6, true, false, "111111", "111111"},
    {"Device Code", 1090, "Device Code:", K::kText, 1, false, true, "D", "D"},
    {"Currency Code", 1083, "Currency Code:", K::kText, 3, true, false, "840", "840"},
    {"Country Code", 1084, "Country Code:", K::kText, 3, true, false, "840", "840"},
    {"Time Zone Differential", 1086, "Time Zone Differential:", K::kText, 3, true, false, "708", "708"},
    {"Category Code", 1087, "Category Code:", K::kText, 4, true, false, "5812", "5812"},
    {"Merchant State", 1093, "Merchant State:", K::kList, 0, false, false, "CA - California",
     "CA - California", kStates, "State Code is changeable only under Test Mode"},
    {"Merchant Name", 1091, "Merchant Name:", K::kText, 25, false, false, "Tolvan Kestrane Test",
     "Tolvan Kestrane Test"},
    {"Merchant City", 1092, "Merchant City:", K::kText, 13, false, false, kTestTexts.visanet_city,
     kTestTexts.visanet_city},
    {"Merchant ZIP", 1085, "City (ZIP) Code:", K::kText, 9, false, false, kTestTexts.visanet_zip,
     kTestTexts.visanet_zip},
    {"Merchant Location Nbr", 1094, "Merchant Location Nbr:", K::kText, 5, true, false, "00001", "00001"},
    {"Terminal ID Nbr", 1095, "Terminal ID ( or V) Nbr:", K::kText, 8, true, false, "71004512", "71004512"},
};

}  // namespace tables_detail
}  // namespace

// With amx_key null, title() skips the key comparison and never reaches the null amx_title; title
// is null too, so it returns the caption.
const ProcessorTable kAmexSplitDialTable = {159,
                                            "Amreican Express Split Dial Configuration",
                                            nullptr,
                                            nullptr,
                                            tables_detail::kAmxKey,
                                            nullptr,
                                            tables_detail::kAmexFields};

// title() gives the plain title for the main key and the split-dial one once set_registry_key()
// has received the " - Amx" key. Both keys use one field array, so limits, defaults and test
// values are the same.
const ProcessorTable kCesTable = {154,
                                  "CES Configuration",
                                  "CES (North Platform) Configuration",
                                  "CES (North Platform) Configuration - AMEX Split Dial",
                                  "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\CES",
                                  "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\CES - Amx",
                                  tables_detail::kCesFields};

const ProcessorTable kNdcTable = {156,
                                  "NDC Global Payments Configuration",
                                  "NDC (Global Payments) Configuration",
                                  "NDC (Global Payments) Configuration - AMEX Split Dial",
                                  "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\NDC",
                                  "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\NDC - Amx",
                                  tables_detail::kNdcFields};

// title() compares keys exactly, including case, so a key spelled differently from amx_key gets
// the plain title.
const ProcessorTable kVisaNetTable = {
    151,
    "VISA NET Confituration",
    "VISA Net Configuration",
    "VISA Net Configuration - AMEX Split Dial",
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\VisaNet",
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\VisaNet - Amx",
    tables_detail::kVisaNetFields};

// Caption and title are equal here, so only the key changes what title() returns.
const ProcessorTable kPaymentechTable = {
    150,
    "Paymentech Configuration",
    "Paymentech Configuration",
    "Paymentech Configuration - AMEX Split Dial",
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Paymentech",
    "Software\\Tolvan Kestrane Corporation\\Credit Authorization\\Paymentech - Amx",
    tables_detail::kPaymentechFields};

}  // namespace pos::creditconfig
