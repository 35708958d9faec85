// Hand-worked cases for the VisaNet deposit file `Credit.Dat`: the settings a run needs, the
// charge file as lists of fields, and every expected line written out from the record layouts.
// None of it was taken from the code under test; never regenerate it from the program's output.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "batchtools/deposit/tests/charge_fields.h"
#include "batchtools/deposit/tests/expected_lines.h"

namespace pos::batch::oracle {

// ---------------------------------------------------------------------------------------------
// Settings: batch "7" gives "007"; every VisaNet value at its full width except the name and
// city, which the reader pads with blanks ("%-25.25s", "%-13.13s").
// ---------------------------------------------------------------------------------------------

inline std::vector<Setting> VisaNetSettings(const char* industry, bool amex_split_deposit = false) {
    std::vector<Setting> s = {
        {"", "Service", "VISA Net"},
        {"", "Next Batch Nbr", "7"},
        {"VisaNet", "Acquirer BIN", "412345"},
        {"VisaNet", "Agent Nbr", "000111"},
        {"VisaNet", "Chain Nbr", "000222"},
        {"VisaNet", "Merchant Nbr", "999888777666"},
        {"VisaNet", "Store Nbr", "0033"},
        {"VisaNet", "Terminal Nbr", "0044"},
        {"VisaNet", "Device Code", "D"},
        {"VisaNet", "Industry Code", industry},
        {"VisaNet", "Currency Code", "840"},
        {"VisaNet", "Time Zone Differential", "705"},
        {"VisaNet", "Country Code", "840"},
        {"VisaNet", "Merchant ZIP", "981011234"},
        {"VisaNet", "Category Code", "5812"},
        {"VisaNet", "Merchant Name", "HARBOR GRILL"},
        {"VisaNet", "Merchant City", "SEATTLE"},
        {"VisaNet", "Merchant State", "WA"},
        {"VisaNet", "Merchant Location Nbr", "00001"},
        {"VisaNet", "Terminal ID Nbr", "12345678"},
        {"VisaNet", "Requested ACI", "Y"},
    };
    if (amex_split_deposit) s.push_back({"", "Amex Split Deposit", "YES"});
    return s;
}

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// A sale of 12.50 with a second amount of 2.00 on a Visa card, approval "123456", taken at
// 14:30 on 12-15-26, keyed (byte 107 "2"), journal search wanted (byte 106 "0").
inline const Record kVnSale1250 = {
    {4, "1430"},      {8, "1"},         {9, "121526"}, {20, "001234"}, {30, "9"},    {45, "4111111111111111"},
    {61, "    2.00"}, {69, "   12.50"}, {79, "6"},     {82, "123456"}, {90, "0042"}, {102, "1228"},
    {106, "0"},       {107, "2"},
};
// The same card and date, a credit of -5.00 whose second amount (1.00) must count as 0.
inline const Record kVnCredit500 = Join({kVnSale1250, {{61, "    1.00"}, {69, "   -5.00"}}});

// Exchange journal request for the Visa card: card number from byte 85.
inline const Record kVnRequest = {
    {4, "1429"}, {8, "5"}, {9, "121526"}, {18, "1"}, {19, "0"}, {20, "1"}, {85, "4111111111111111"},
};
// Its response, approval "123456" at 40-45. Bytes copied into the detail: 24 "A", 33 "C",
// 38-39 "07", 46-49 "1215", 52-55 "1432", 56-57 "59", 74 "5"; from 88 the fields
// "A1B2C3D4E5F6G" and "XY", each ended by a backslash.
inline const Record kVnResponse = {
    {4, "1430"},  {8, "5"},     {9, "121526"}, {18, "2"},  {19, "0"},
    {20, "1"},    {24, "A"},    {33, "C"},     {38, "07"}, {40, "123456"},
    {46, "1215"}, {52, "1432"}, {56, "59"},    {74, "5"},  {88, "A1B2C3D4E5F6G\\XY\\"},
};
// The same response with another approval code: no match.
inline const Record kVnResponseOther = Join({kVnResponse, {{40, "654321"}}});
// A response whose text at 88 starts with a backslash: empty first field, second field "AB12".
inline const Record kVnResponseEmptyFirst = Join({kVnResponse, {{88, "\\AB12\\            "}}});

// ---------------------------------------------------------------------------------------------
// Expected lines. One std::string per line WITHOUT its line end: the file holds each followed by
// CR LF, which the test adds. "MMDD" in the header (57-60) and the trailer (9-12) stands for
// today's month and day; PinDate puts the pinned date there.
// ---------------------------------------------------------------------------------------------

// Header (65): 0-3 K1.Z, 4-8 H@@@@, 9-14 BIN, 15-20 agent, 21-26 chain, 27-38 merchant,
// 39-42 store, 43-46 terminal, 47 device, 48 industry, 49-51 currency, 52-53 "00",
// 54-56 time zone, 57-60 date, 61-63 batch, 64 "0".
inline const std::string kVnHeaderR =
    "K1.Z"
    "H@@@@"
    "412345"
    "000111"
    "000222"
    "999888777666"
    "0033"
    "0044"
    "D"
    "R"
    "840"
    "00"
    "705"
    "MMDD"
    "007"
    "0";
inline const std::string kVnHeaderF =
    "K1.Z"
    "H@@@@"
    "412345"
    "000111"
    "000222"
    "999888777666"
    "0033"
    "0044"
    "D"
    "F"
    "840"
    "00"
    "705"
    "MMDD"
    "007"
    "0";
// Parameter (78): 0-3 K1.Z, 4-8 P@@@@, 9-11 country, 12-20 ZIP, 21-24 category, 25-49 name,
// 50-62 city, 63-64 state, 65-69 location, 70-77 terminal id.
inline const std::string kVnParameter =
    "K1.Z"
    "P@@@@"
    "840"
    "981011234"
    "5812"
    "HARBOR GRILL             "  // 12 + 13 blanks
    "SEATTLE      "              // 7 + 6 blanks
    "WA"
    "00001"
    "12345678";

// Detail pieces by position (R: 0-107; F adds 108-119):
//  0-3 K1.Z | 4-8 D@@@@ / D@@@B | 9-10 54/CR | 11 @ | 12 T/D | 13-28 card | 29-34 blanks |
//  35 Y | 36 resp 24 / N | 37 resp 33 / E / 9 | 38-41 seq | 42-43 resp 38-39 / blanks |
//  44-49 approval / blanks | 50-53 resp 46-49 / charge 9-12 | 54-57 resp 52-55 / charge 4-7 |
//  58-59 resp 56-57 / 00 | 60 resp 74 / 0 | 61-75 first field, "0" filled |
//  76-79 second field, blank filled | 80 blank | 81-82 00 | 83 0 | 84-95 amount |
//  96-107 amount - second | 108-119 second amount, blank padded.

// Matched sale 12.50 / 2.00, sequence 1, short form.
inline const std::string kVnDetailMatchedR =
    "K1.Z"
    "D@@@@"
    "54"
    "@"
    "D"
    "4111111111111111"
    "      "
    "Y"
    "A"                // 36: response byte 24
    "C"                // 37: response byte 33
    "   1"             // 38-41
    "07"               // 42-43: response 38-39
    "123456"           // 44-49
    "1215"             // 50-53: response 46-49
    "1432"             // 54-57: response 52-55
    "59"               // 58-59: response 56-57
    "5"                // 60: response 74
    "A1B2C3D4E5F6G00"  // 61-75
    "XY  "             // 76-79
    " "
    "00"
    "0"              // 80-83
    "000000001250"   // 84-95
    "000000001050";  // 96-107: 1250 - 200
inline const std::string kVnDetailMatchedF =
    "K1.Z"
    "D@@@B"
    "54"
    "@"
    "D"
    "4111111111111111"
    "      "
    "Y"
    "A"
    "C"
    "   1"
    "07"
    "123456"
    "1215"
    "1432"
    "59"
    "5"
    "A1B2C3D4E5F6G00"
    "XY  "
    " "
    "00"
    "0"
    "000000001250"
    "000000001050"
    "         200";  // 108-119

// Unmatched sale 12.50 / 2.00 (no search or a miss), sequence 1.
inline const std::string kVnDetailUnmatchedR =
    "K1.Z"
    "D@@@@"
    "54"
    "@"
    "D"
    "4111111111111111"
    "      "
    "Y"
    "N"
    "E"
    "   1"
    "  "
    "123456"
    "1215"  // 50-53: charge 9-12
    "1430"  // 54-57: charge 4-7
    "00"
    "0"
    "000000000000000"  // 61-75
    "    "             // 76-79
    " "
    "00"
    "0"
    "000000001250"
    "000000000000";
inline const std::string kVnDetailUnmatchedF =
    "K1.Z"
    "D@@@B"
    "54"
    "@"
    "D"
    "4111111111111111"
    "      "
    "Y"
    "N"
    "E"
    "   1"
    "  "
    "123456"
    "1215"
    "1430"
    "00"
    "0"
    "000000000000000"
    "    "
    " "
    "00"
    "0"
    "000000001250"
    "000000000000"
    "         200";

// Credit -5.00 with a second amount of 1.00 (counted as 0).
inline std::string VnCreditDetail(bool long_form, const char* seq4) {
    std::string line = std::string("K1.Z") + (long_form ? "D@@@B" : "D@@@@") +
                       "CR"
                       "@"
                       "D" +
                       "4111111111111111"
                       "      "
                       "Y"
                       "N"       // 36
                       "9" +     // 37
                       seq4 +    // 38-41
                       "  "      // 42-43
                       "      "  // 44-49
                       "1215"
                       "1430"  // 50-57: charge 9-12, 4-7
                       "00"
                       "0"                // 58-60
                       "000000000000000"  // 61-75
                       "    "
                       " "
                       "00"
                       "0"                  // 76-83
                       "000000000500"       // 84-95
                       "000000000000";      // 96-107
    if (long_form) line += "           0";  // 108-119
    return line;
}

// Trailer (73): 0-3 K1.Z, 4-8 T@@@@, 9-12 date, 13-15 batch, 16-24 details + 3 ("%9d"),
// 25-40 sales + credits ("%016ld"), 41-56 sixteen "0", 57-72 |sales - credits| ("%016ld").
inline std::string VnTrailer(const char* count9, const char* sum16, const char* net16) {
    return std::string(
               "K1.Z"
               "T@@@@"
               "MMDD"
               "007") +
           count9 + sum16 + "0000000000000000" + net16;
}

struct VisaNetCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Record> records;     // records[0] is file record 1
    std::vector<std::string> lines;  // without line ends; PinDate before comparing
    int transactions;                // the writer's count: exit 0 above 0, 2 for 0
};

inline const std::vector<VisaNetCase> kVisaNetCases = {
    {"industry_R_sale_with_matching_response",
     VisaNetSettings("R"),
     {kQueueHeader, kVnRequest, kVnResponse, kVnSale1250},
     {kVnHeaderR, kVnParameter, kVnDetailMatchedR,
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    {"industry_F_sale_with_matching_response",
     VisaNetSettings("F"),
     {kQueueHeader, kVnRequest, kVnResponse, kVnSale1250},
     {kVnHeaderF, kVnParameter, kVnDetailMatchedF,
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    // The journal after the charge is found by the forward search.
    {"response_after_the_charge_found_forward",
     VisaNetSettings("R"),
     {kQueueHeader, kVnSale1250, kVnRequest, kVnResponse},
     {kVnHeaderR, kVnParameter, kVnDetailMatchedR,
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    // First field empty (61-75 all "0"), second field "AB12".
    {"response_with_empty_first_field",
     VisaNetSettings("R"),
     {kQueueHeader, kVnRequest, kVnResponseEmptyFirst, kVnSale1250},
     {kVnHeaderR, kVnParameter,
      "K1.Z"
      "D@@@@"
      "54"
      "@"
      "D"
      "4111111111111111"
      "      "
      "Y"
      "A"
      "C"
      "   1"
      "07"
      "123456"
      "1215"
      "1432"
      "59"
      "5"
      "000000000000000"  // 61-75
      "AB12"             // 76-79
      " "
      "00"
      "0"
      "000000001250"
      "000000001050",
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    {"credit_5_00",
     VisaNetSettings("F"),
     {kQueueHeader, kVnCredit500},
     {kVnHeaderF, kVnParameter, VnCreditDetail(true, "   1"),
      VnTrailer("        4", "0000000000000500", "0000000000000500")},
     1},
    {"sale_and_credit_totals",
     VisaNetSettings("F"),
     {kQueueHeader, kVnRequest, kVnResponse, kVnSale1250, kVnCredit500},
     {kVnHeaderF, kVnParameter, kVnDetailMatchedF, VnCreditDetail(true, "   2"),
      VnTrailer("        5", "0000000000001750", "0000000000000750")},
     2},
    // Byte 106 "1": no search although a matching exchange is in the file; byte 107 "1": "T".
    {"byte_106_1_no_journal_search",
     VisaNetSettings("F"),
     {kQueueHeader, kVnRequest, kVnResponse, Join({kVnSale1250, {{106, "1"}, {107, "1"}}})},
     {kVnHeaderF, kVnParameter,
      "K1.Z"
      "D@@@B"
      "54"
      "@"
      "T"  // 12: byte 107 "1"
      "4111111111111111"
      "      "
      "Y"
      "N"
      "E"
      "   1"
      "  "
      "123456"
      "1215"
      "1430"
      "00"
      "0"
      "000000000000000"
      "    "
      " "
      "00"
      "0"
      "000000001250"
      "000000000000"
      "         200",
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    // The search stops at the first request for the card: its response carries another
    // approval code, so the earlier matching exchange is never reached.
    {"journal_miss_other_approval_code",
     VisaNetSettings("R"),
     {kQueueHeader, kVnRequest, kVnResponse, kVnRequest, kVnResponseOther, kVnSale1250},
     {kVnHeaderR, kVnParameter, kVnDetailUnmatchedR,
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    // The Amex charge (30.00) is neither written nor in the trailer's totals.
    {"amex_split_deposit",
     VisaNetSettings("F", true),
     {kQueueHeader, Join({kVnSale1250, {{45, "371449635398431 "}, {69, "   30.00"}, {106, "1"}}}),
      Join({kVnSale1250, {{106, "1"}}})},
     {kVnHeaderF, kVnParameter, kVnDetailUnmatchedF,
      VnTrailer("        4", "0000000000001250", "0000000000001250")},
     1},
    // 0.00 is in no line and takes no sequence number; the credit after it is number 1.
    {"amount_0_00_not_written",
     VisaNetSettings("R"),
     {kQueueHeader, Join({kVnSale1250, {{61, "    0.00"}, {69, "    0.00"}, {106, "1"}}}), kVnCredit500},
     {kVnHeaderR, kVnParameter, VnCreditDetail(false, "   1"),
      VnTrailer("        4", "0000000000000500", "0000000000000500")},
     1},
    // A void mark, "RRRRRR", no card line, no point at 66, a journal record: nothing qualifies.
    {"no_qualifying_charge",
     VisaNetSettings("R"),
     {kQueueHeader, Join({kVnSale1250, {{29, "V"}}}), Join({kVnSale1250, {{82, "RRRRRR"}}}),
      Join({kVnSale1250, {{79, " "}}}), Join({kVnSale1250, {{61, "        "}}}), kVnRequest},
     {kVnHeaderR, kVnParameter, VnTrailer("        3", "0000000000000000", "0000000000000000")},
     0},
};

}  // namespace pos::batch::oracle
