// Hand-worked cases for the Paymentech deposit file `Credit.Dat`: the settings a run needs, the
// charge file as lists of fields, and every expected line written out from the line layouts.
// None of it was taken from the code under test; never regenerate it from the program's output.
//
// The header count (47-52), the header amount (53-62) and the trailer's sequence number take only
// the charges that get a detail line: a "C" charge, a 0.00 charge and an American Express card
// under split deposit are in none of them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "batchtools/deposit/tests/charge_fields.h"

namespace pos::batch::oracle {

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

inline std::vector<Setting> PaymentechSettings(const char* industry, const char* batch = "123",
                                               bool split_dial = false, bool split_deposit = false) {
    std::vector<Setting> s = {
        {"", "Service", "Paymentech"},         {"", "Next Batch Nbr", batch},
        {"Paymentech", "Client Nbr", "1234"},  {"Paymentech", "Merchant Nbr", "700000001234"},
        {"Paymentech", "Terminal Nbr", "001"}, {"Paymentech", "Industry Code", industry},
    };
    if (split_dial) s.push_back({"", "Amex Split Dial", "YES"});
    if (split_deposit) s.push_back({"", "Amex Split Deposit", "YES"});
    return s;
}

// ---------------------------------------------------------------------------------------------
// Records. Exchange journal requests carry the card number from byte 61; responses carry the
// approval code at 23-28 and their card type code at 81-82 (text positions 60-61).
// ---------------------------------------------------------------------------------------------

// Visa sale 12.50, second amount 2.00, approval "123456", 14:30 on 12-15-26, keyed (107 "2"),
// journal search wanted (106 "0"), order "001234", server "0042", expiry "1228".
inline const Record kPtSaleVi = {
    {4, "1430"},      {8, "1"},         {9, "121526"}, {20, "001234"}, {30, "9"},  {45, "4111111111111111"},
    {61, "    2.00"}, {69, "   12.50"}, {79, "6"},     {82, "123456"}, {88, "00"}, {90, "0042"},
    {102, "1228"},    {106, "0"},       {107, "2"},
};
inline const Record kPtRequestVi = {
    {4, "1429"}, {8, "5"}, {9, "121526"}, {18, "1"}, {19, "0"}, {20, "1"}, {61, "4111111111111111"},
};
// "VI": the three characters are text position 104 (byte 125, "7") and bytes 21-22 of the
// record after the response ("89", kPtContinuationVi).
inline const Record kPtResponseVi = {
    {4, "1430"}, {8, "5"},       {9, "121526"}, {18, "2"},  {19, "0"},
    {20, "1"},   {23, "123456"}, {81, "VI"},    {125, "7"},
};
inline const Record kPtContinuationVi = {
    {4, "1430"}, {8, "5"}, {9, "121526"}, {18, "2"}, {19, "1"}, {20, "1"}, {21, "89"},
};
inline const Record kPtResponseViOther = Join({kPtResponseVi, {{23, "999999"}}});

// MasterCard sale 40.00 without second amount, swiped (107 "1"), order "004321".
inline const Record kPtSaleMc = {
    {4, "1845"},      {8, "1"},         {9, "121526"}, {20, "004321"}, {30, "9"},  {45, "5500000000000004"},
    {61, "    0.00"}, {69, "   40.00"}, {79, "6"},     {82, "222333"}, {88, "00"}, {90, "0042"},
    {102, "0127"},    {106, "0"},       {107, "1"},
};
inline const Record kPtRequestMc = {
    {4, "1844"}, {8, "5"}, {9, "121526"}, {18, "1"}, {19, "0"}, {20, "1"}, {61, "5500000000000004"},
};
// "MC": the three characters are response bytes 106-108.
inline const Record kPtResponseMc = {
    {4, "1845"}, {8, "5"},       {9, "121526"}, {18, "2"},    {19, "0"},
    {20, "1"},   {23, "222333"}, {81, "MC"},    {106, "456"},
};

// American Express sale 30.00 (15 digits, a blank behind), approval "777888".
inline const Record kPtSaleAx =
    Join({kPtSaleVi, {{45, "371449635398431 "}, {61, "    0.00"}, {69, "   30.00"}, {82, "777888"}}});
inline const Record kPtRequestAx = {
    {4, "1429"}, {8, "5"}, {9, "121526"}, {18, "1"}, {19, "0"}, {20, "1"}, {61, "371449635398431"},
};
// "AE": the three characters after the second backslash of the text (bytes 41-43, "321").
inline const Record kPtResponseAx = {
    {4, "1430"}, {8, "5"},       {9, "121526"}, {18, "2"},     {19, "0"},
    {20, "1"},   {23, "777888"}, {30, "\\"},    {40, "\\321"}, {81, "AE"},
};

// Debit sale 12.50 (byte 35 "d"), charge 88-89 "01".
inline const Record kPtSaleDebit =
    Join({kPtSaleVi, {{35, "d"}, {45, "4000123412341234"}, {61, "    0.00"}, {88, "01"}}});
inline const Record kPtRequestDebit = {
    {4, "1429"}, {8, "5"}, {9, "121526"}, {18, "1"}, {19, "0"}, {20, "1"}, {61, "4000123412341234"},
};
// Text positions 63-70 (bytes 84-91) "87654321"; the 20 characters at text position 72
// (bytes 93-112) "00" "5" "12.50" "  " "2.00" and blanks: the point stands at p = 5, so the
// first response amount is the 5 characters from position 3, "12.50", and the second, from
// position p + 5 = 10, is "2.00".
inline const Record kPtResponseDebit = {
    {4, "1430"}, {8, "5"},       {9, "121526"}, {18, "2"},        {19, "0"},
    {20, "1"},   {23, "123456"}, {81, "DB"},    {84, "87654321"}, {93, "00512.50  2.00"},
};

// Stored-value sale 25.00 (byte 35 "g"): no "6" at 79 and no point at 66 (bytes 61-68 are
// "23445566": the end of the 19-character card at 44-62, then "445566" at 63-68).
inline const Record kPtStoredValue = {
    {4, "1430"},    {8, "1"},         {9, "121526"},  {20, "001234"},
    {29, "1"},      {30, "9"},        {35, "g"},      {44, "6035710000000000123"},
    {63, "445566"}, {69, "   25.00"}, {82, "654321"}, {88, "01"},
    {90, "0042"},   {102, "1228"},    {106, "0"},     {107, "2"},
};

// ---------------------------------------------------------------------------------------------
// Expected lines: one std::string per line WITHOUT its line end. Unframed, every line is
// followed by CR LF. Framed ("-I"), lines 0-1 (headers) and the last (trailer) are written as
// STX line CR LF ETX and every other (detail) line as STX line ETX CR LF; PaymentechFile
// composes the whole file that way.
// ---------------------------------------------------------------------------------------------

inline std::string PaymentechFile(const std::vector<std::string>& lines, bool framed) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool detail = i >= 2 && i + 1 < lines.size();
        if (!framed)
            out += lines[i] + "\r\n";
        else if (detail)
            out += "\x02" + lines[i] +
                   "\x03"
                   "\r\n";
        else
            out += "\x02" + lines[i] +
                   "\r\n"
                   "\x03";
    }
    return out;
}

// Header (96): 0-7 "K.A02000", 8-11 client, 12-23 merchant, 24-26 terminal, 27 "1",
// 28-30 "000", 31-33 batch "%03d", 34 "F", 35-36 "51"/"54", 37-42 batch "%06d", 43-46 "0000",
// 47-52 count "%6d", 53-62 amount text width 10, 63 FS, 64-86 "ZELKANT1030010000000001",
// 87 FS, 88-95 "00000000".
inline std::string PtHeader(const char* kind, const char* count6, const char* amount10,
                            const char* batch3 = "123", const char* batch6 = "000123") {
    return std::string(
               "K.A02000"
               "1234"
               "700000001234"
               "001"
               "1"
               "000") +
           batch3 + "F" + kind + batch6 + "0000" + count6 + amount10 +
           "\x1c"
           "ZELKANT1030010000000001"
           "\x1c"
           "00000000";
}

// Credit card detail, in its five pieces:
//  (1) 0-2 "000", 3-5 seq "%3d", 6 "F", 7-14 "00000000", 15-16 entry code, 17 A/C, 18-19 02/03;
//  (2) card number without trailing blanks;
//  (3) FS, expiry, amount text width 8;
//  (4) 4 FS, date, time, "00", approval, card type, 2 + 1 response characters, 2 FS;
//  (5) addendum "002": "002", batch "%3d", seq "%03d", "02", second amount 8, 90-93 "%08d", RS;
//      addendum "004": "004", charge 20-25, twenty "0", FS, RS.

// Visa 12.50 / 2.00 with the "VI" response: characters "78" "9".
inline const std::string kPtDetailViMatched =
    "000"
    "  1"
    "F"
    "00000000"
    "01"
    "C"
    "03"
    "4111111111111111"
    "\x1c"
    "1228"
    "00012.50"
    "\x1c"
    "\x1c"
    "\x1c"
    "\x1c"
    "121526"
    "1430"
    "00"
    "123456"
    "VI"
    "78"
    "9"
    "\x1c"
    "\x1c"
    "002"
    "123"
    "001"
    "02"
    "00002.00"
    "00000042"
    "\x1e";
// The same charge without a matched response; entry "01" (a miss) or "03" (byte 106 "1").
inline std::string PtDetailViUnmatched(const char* entry) {
    return std::string(
               "000"
               "  1"
               "F"
               "00000000") +
           entry +
           "C"
           "03"
           "4111111111111111"
           "\x1c"
           "1228"
           "00012.50"
           "\x1c"
           "\x1c"
           "\x1c"
           "\x1c"
           "121526"
           "1430"
           "00"
           "123456"
           "VI"
           "00"
           "0"
           "\x1c"
           "\x1c"
           "002"
           "123"
           "001"
           "02"
           "00002.00"
           "00000042"
           "\x1e";
}
// American Express 30.00: response characters "000" (split dial) or "32" "1" (matched "AE").
inline std::string PtDetailAx(const char* response3) {
    return std::string(
               "000"
               "  1"
               "F"
               "00000000"
               "01"
               "A"
               "03"
               "371449635398431"
               "\x1c"
               "1228"
               "00030.00"
               "\x1c"
               "\x1c"
               "\x1c"
               "\x1c"
               "121526"
               "1430"
               "00"
               "777888"
               "AX") +
           response3 +
           "\x1c"
           "\x1c"
           "002"
           "123"
           "001"
           "02"
           "00000.00"
           "00000042"
           "\x1e";
}

inline const std::string kPtTrailer1 =
    "000"
    "001"
    "F"
    "00000000"
    "55";
inline const std::string kPtTrailer2 =
    "000"
    "002"
    "F"
    "00000000"
    "55";
inline const std::string kPtTrailer4 =
    "000"
    "004"
    "F"
    "00000000"
    "55";

struct PaymentechCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Record> records;  // records[0] is file record 1
    bool framed;                  // "-I" after the file name on the command line
    std::vector<std::string> lines;
    int transactions;  // the writer's result: the trailer's sequence number (exit 0)
};

inline const std::vector<PaymentechCase> kPaymentechCases = {
    {"credit_card_002_visa_matched",
     PaymentechSettings("002"),
     {kQueueHeader, kPtRequestVi, kPtResponseVi, kPtContinuationVi, kPtSaleVi},
     false,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"), kPtDetailViMatched,
      kPtTrailer2},
     2},
    {"credit_card_004_mastercard_matched",
     PaymentechSettings("004"),
     {kQueueHeader, kPtRequestMc, kPtResponseMc, kPtSaleMc},
     false,
     {PtHeader("51", "     1", "0000040.00"), PtHeader("54", "     1", "0000040.00"),
      "000"
      "  1"
      "F"
      "00000000"
      "01"
      "A"
      "02"
      "5500000000000004"
      "\x1c"
      "0127"
      "00040.00"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1845"
      "00"
      "222333"
      "MC"
      "45"
      "6"
      "\x1c"
      "\x1c"
      "004"
      "004321"
      "00000000000000000000"
      "\x1c"
      "\x1e",
      kPtTrailer2},
     2},
    // The nearer request's response carries another approval code; the search goes on back to
    // the earlier exchange, which matches.
    {"journal_search_goes_past_other_approval",
     PaymentechSettings("002"),
     {kQueueHeader, kPtRequestVi, kPtResponseVi, kPtContinuationVi, kPtRequestVi, kPtResponseViOther,
      kPtSaleVi},
     false,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"), kPtDetailViMatched,
      kPtTrailer2},
     2},
    // A miss that reaches record 1 leaves no mark: entry code stays "01".
    {"journal_miss",
     PaymentechSettings("002"),
     {kQueueHeader, kPtRequestVi, kPtResponseViOther, kPtContinuationVi, kPtSaleVi},
     false,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"),
      PtDetailViUnmatched("01"), kPtTrailer2},
     2},
    {"amex_split_dial_skips_the_journal",
     PaymentechSettings("002", "123", true),
     {kQueueHeader, kPtRequestAx, kPtResponseAx, kPtSaleAx},
     false,
     {PtHeader("51", "     1", "0000030.00"), PtHeader("54", "     1", "0000030.00"), PtDetailAx("000"),
      kPtTrailer2},
     2},
    {"amex_without_split_dial_matches_ae_response",
     PaymentechSettings("002"),
     {kQueueHeader, kPtRequestAx, kPtResponseAx, kPtSaleAx},
     false,
     {PtHeader("51", "     1", "0000030.00"), PtHeader("54", "     1", "0000030.00"), PtDetailAx("321"),
      kPtTrailer2},
     2},
    // Split deposit: the Amex charge gets no line and is in neither count nor amount.
    {"amex_split_deposit",
     PaymentechSettings("002", "123", false, true),
     {kQueueHeader, Join({kPtSaleAx, {{106, "1"}}}), Join({kPtSaleVi, {{106, "1"}}})},
     false,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"),
      PtDetailViUnmatched("03"), kPtTrailer2},
     2},
    // Credit -5.00 with a second amount of 2.00: entry "06", "C", header amount negative.
    {"credit_entry_06",
     PaymentechSettings("002"),
     {kQueueHeader, Join({kPtSaleVi, {{69, "   -5.00"}}})},
     false,
     {PtHeader("51", "     1", "-000005.00"), PtHeader("54", "     1", "-000005.00"),
      "000"
      "  1"
      "F"
      "00000000"
      "06"
      "C"
      "03"
      "4111111111111111"
      "\x1c"
      "1228"
      "00005.00"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1430"
      "00"
      "123456"
      "VI"
      "00"
      "0"
      "\x1c"
      "\x1c"
      "002"
      "123"
      "001"
      "02"
      "00002.00"
      "00000042"
      "\x1e",
      kPtTrailer2},
     2},
    // Byte 106 "1" marks the charge (entry "03"); the check ("C" at 44, 30.00) and the 0.00
    // charge get no line, no sequence number, and are in neither the header count nor its amount.
    {"c_charge_and_0_00_charge_left_out",
     PaymentechSettings("002"),
     {kQueueHeader, Join({kPtSaleVi, {{106, "1"}}}), Join({kPtSaleVi, {{44, "C"}, {69, "   30.00"}}}),
      Join({kPtSaleVi, {{69, "    0.00"}}})},
     false,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"),
      PtDetailViUnmatched("03"), kPtTrailer2},
     2},
    // 36 -> "DC" (14 digits, marked by byte 106: "03"); 6011 -> "DS" (no journal, no mark:
    // "01"); 5999 -> "MC" (88-89 "02": "03"; swiped: "02").
    {"card_type_codes",
     PaymentechSettings("002"),
     {kQueueHeader,
      Join({kPtSaleVi, {{45, "36000000000008  "}, {61, "    0.00"}, {69, "   10.00"}, {106, "1"}}}),
      Join({kPtSaleVi, {{45, "6011000000000004"}, {61, "    0.00"}, {69, "   20.00"}}}),
      Join({kPtSaleVi,
            {{45, "5999000000000001"}, {61, "    0.00"}, {69, "   30.00"}, {88, "02"}, {107, "1"}}})},
     false,
     {PtHeader("51", "     3", "0000060.00"), PtHeader("54", "     3", "0000060.00"),
      "000"
      "  1"
      "F"
      "00000000"
      "03"
      "A"
      "03"
      "36000000000008"
      "\x1c"
      "1228"
      "00010.00"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1430"
      "00"
      "123456"
      "DC"
      "00"
      "0"
      "\x1c"
      "\x1c"
      "002"
      "123"
      "001"
      "02"
      "00000.00"
      "00000042"
      "\x1e",
      "000"
      "  2"
      "F"
      "00000000"
      "01"
      "A"
      "03"
      "6011000000000004"
      "\x1c"
      "1228"
      "00020.00"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1430"
      "00"
      "123456"
      "DS"
      "00"
      "0"
      "\x1c"
      "\x1c"
      "002"
      "123"
      "002"
      "02"
      "00000.00"
      "00000042"
      "\x1e",
      "000"
      "  3"
      "F"
      "00000000"
      "03"
      "A"
      "02"
      "5999000000000001"
      "\x1c"
      "1228"
      "00030.00"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1430"
      "00"
      "123456"
      "MC"
      "00"
      "0"
      "\x1c"
      "\x1c"
      "002"
      "123"
      "003"
      "02"
      "00000.00"
      "00000042"
      "\x1e",
      kPtTrailer4},
     4},
    // "000%3.3dF00000000%2sA%s%16.16s%s%4.4s%s" then
    // "%s%8.8s%s%s%s%s%6.6s%4.4s00%6.6s%2.2s%2.2s%1.1s%s%s%s%s".
    {"debit_line",
     PaymentechSettings("002"),
     {kQueueHeader, kPtRequestDebit, kPtResponseDebit, kPtSaleDebit},
     false,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"),
      "000"
      "001"
      "F"
      "00000000"
      "01"  // charge 88-89
      "A"
      "03"
      "4000123412341234"
      "\x1c"
      "1228"
      "12.50"
      "\x1c"
      "87654321"  // response text 63-70
      "\x1c"
      "\x1c"
      "2.00"  // second response amount
      "\x1c"
      "121526"
      "1430"
      "00"
      "123456"
      "DB"
      "00"
      "5"
      "12.50"  // window: two, one, first response amount
      "\x1c"
      "\x1c"
      "\x1e",
      kPtTrailer2},
     2},
    // "000%3.3dF000000007%1sA%s%19.19s%s%4.4s%s", "%s%8.8s%s%s%s%s%s" (time then "00"),
    // "%6.6sSV31 %s%s%s%s%s%s%s%s".
    {"stored_value_line",
     PaymentechSettings("004"),
     {kQueueHeader, kPtStoredValue},
     false,
     {PtHeader("51", "     1", "0000025.00"), PtHeader("54", "     1", "0000025.00"),
      "000"
      "001"
      "F"
      "00000000"
      "7"
      "1"  // charge byte 29
      "A"
      "03"
      "6035710000000000123"  // charge 44-62
      "\x1c"
      "1228"
      "25.00"
      "\x1c"
      "65432101"  // charge 82-89
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1430"
      "00"
      "445566"  // charge 63-68
      "SV31 "
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1e",
      kPtTrailer2},
     2},
    {"framed_with_dash_I",
     PaymentechSettings("002"),
     {kQueueHeader, Join({kPtSaleVi, {{106, "1"}}})},
     true,
     {PtHeader("51", "     1", "0000012.50"), PtHeader("54", "     1", "0000012.50"),
      PtDetailViUnmatched("03"), kPtTrailer2},
     2},
    // Only a voided charge: count 0, amount 0, trailer sequence 1, and the writer returns 1.
    {"empty_batch",
     PaymentechSettings("002"),
     {kQueueHeader, Join({kPtSaleVi, {{29, "V"}}})},
     false,
     {PtHeader("51", "     0", "0000000.00"), PtHeader("54", "     0", "0000000.00"), kPtTrailer1},
     1},
    // Batch 7: the header has "007" and "000007"; the "002" addendum's batch number is
    // "right-aligned, blank padded, width 3", read here as "  7" (a zero-padded reading would
    // give "007").
    {"batch_7_in_header_and_addendum",
     PaymentechSettings("002", "7"),
     {kQueueHeader, Join({kPtSaleVi, {{106, "1"}}})},
     false,
     {PtHeader("51", "     1", "0000012.50", "007", "000007"),
      PtHeader("54", "     1", "0000012.50", "007", "000007"),
      "000"
      "  1"
      "F"
      "00000000"
      "03"
      "C"
      "03"
      "4111111111111111"
      "\x1c"
      "1228"
      "00012.50"
      "\x1c"
      "\x1c"
      "\x1c"
      "\x1c"
      "121526"
      "1430"
      "00"
      "123456"
      "VI"
      "00"
      "0"
      "\x1c"
      "\x1c"
      "002"
      "  7"
      "001"
      "02"
      "00002.00"
      "00000042"
      "\x1e",
      kPtTrailer2},
     2},
};

// The framed case's file, byte for byte, written out as a cross-check of PaymentechFile.
inline const std::string kPtFramedFile =
    "\x02"
    "K.A02000"
    "1234"
    "700000001234"
    "001"
    "1"
    "000"
    "123"
    "F"
    "51"
    "000123"
    "0000"
    "     1"
    "0000012.50"
    "\x1c"
    "ZELKANT1030010000000001"
    "\x1c"
    "00000000"
    "\r\n"
    "\x03"
    "\x02"
    "K.A02000"
    "1234"
    "700000001234"
    "001"
    "1"
    "000"
    "123"
    "F"
    "54"
    "000123"
    "0000"
    "     1"
    "0000012.50"
    "\x1c"
    "ZELKANT1030010000000001"
    "\x1c"
    "00000000"
    "\r\n"
    "\x03"
    "\x02"
    "000"
    "  1"
    "F"
    "00000000"
    "03"
    "C"
    "03"
    "4111111111111111"
    "\x1c"
    "1228"
    "00012.50"
    "\x1c"
    "\x1c"
    "\x1c"
    "\x1c"
    "121526"
    "1430"
    "00"
    "123456"
    "VI"
    "00"
    "0"
    "\x1c"
    "\x1c"
    "002"
    "123"
    "001"
    "02"
    "00002.00"
    "00000042"
    "\x1e"
    "\x03"
    "\r\n"
    "\x02"
    "000002F0000000055"
    "\r\n"
    "\x03";

}  // namespace pos::batch::oracle
