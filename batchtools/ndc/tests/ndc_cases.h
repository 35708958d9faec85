// Hand-worked cases for the NDC deposit file `Credit.Dat`: settings, charge file (with journal
// records where the case needs them) and every expected line written out from the layouts.
// None of it was taken from the code under test; never regenerate it from the program's output.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "batchtools/deposit/tests/charge_fields.h"
#include "batchtools/deposit/tests/expected_lines.h"

namespace pos::batch::oracle {
namespace ndc {

// Batch "42" -> "042" -> header "%04.4d" "0042".
inline std::vector<Setting> NdcSettings() {
    return {
        {"", "Service", "NDC"},
        {"", "Next Batch Nbr", "42"},
        {"NDC", "Merchant Nbr", "2929"},
        {"NDC", "Bank ID Nbr", "095000"},
        {"NDC", "Terminal Type", "SN2"},
        {"NDC", "Industry Code", "F"},
        {"NDC", "Check Authorization Service", "NONE"},
    };
}

// ---------------------------------------------------------------------------------------------
// Charge records (time 14:30, date 12-15-26, approval "654321", expiry "1228").
// ---------------------------------------------------------------------------------------------
// A: Visa sale 12.50 / 2.00, byte 106 "1" (V1 "183040", charge alone), 107 "2".
inline const Record kSaleA = {
    {4, "1430"},      {8, "1"},         {9, "121526"}, {20, "001234"}, {45, "4111111111111111"},
    {61, "    2.00"}, {69, "   12.50"}, {79, "6"},     {82, "654321"}, {102, "1228"},
    {106, "1"},       {107, "2"},
};
// B: MasterCard sale 20.00 / 3.00, byte 106 "0" (V1 "003000"; no journal in the file), 107 "1"
// (V2 "200100" + "700000").
inline const Record kSaleB =
    Join({kSaleA, {{45, "5500000000000004"}, {61, "    3.00"}, {69, "   20.00"}, {106, "0"}, {107, "1"}}});
// C: Visa credit -5.00 / 1.00 (V1 "203040"; the second amount is written as it stands).
inline const Record kCreditC = Join({kSaleA, {{61, "    1.00"}, {69, "   -5.00"}}});
// D: Visa sale 7.25 / 1.25, byte 106 "1".
inline const Record kSaleD = Join({kSaleA, {{61, "    1.25"}, {69, "    7.25"}}});
// E: American Express sale 12.50 / 2.00, charge 20-25 "  1234": V17 "001234".
inline const Record kSaleAmexE = Join({kSaleA, {{20, "  1234"}, {45, "371449635398431 "}}});
// Z: Visa sale 0.00: qualifies, gets no transaction.
inline const Record kSaleZero = Join({kSaleA, {{61, "    0.00"}, {69, "    0.00"}}});

// ---------------------------------------------------------------------------------------------
// Transaction texts: V1..V12 by commas, V13 right after V12, ",V14,V15,V16", ["d" V17],
// ",V18,V19,V20,V21,V22,V23". From the charge alone: V8 "0000", V9 "0000", V10 "000",
// V11 approval, V12 = V14 = "261215" (12-15-26 as YYMMDD), V13 "1430" + "00", V15..V23 empty.
// ---------------------------------------------------------------------------------------------
inline constexpr const char* kTxA =
    "183040,200100200000,4111111111111111,1228,1250,200,1250,0000,0000,000,654321,261215143000,261215,,,,,,,"
    ",";
inline constexpr const char* kTxB =
    "003000,200100700000,5500000000000004,1228,2000,300,2000,0000,0000,000,654321,261215143000,261215,,,,,,,"
    ",";
inline constexpr const char* kTxC =
    "203040,200100200000,4111111111111111,1228,500,100,500,0000,0000,000,654321,261215143000,261215,,,,,,,,";
inline constexpr const char* kTxD =
    "183040,200100200000,4111111111111111,1228,725,125,725,0000,0000,000,654321,261215143000,261215,,,,,,,,";
// "d" and V17 right after V16 (empty), before ",V18".
inline constexpr const char* kTxAmexE =
    "183040,200100200000,371449635398431,1228,1250,200,1250,0000,0000,000,654321,261215143000,261215,,"
    "d001234,,,,,,";

// Batch header: "*02", FS, bank + merchant, FS, "SN2A70001", FS, FS, FS, "6F******", FS,
// "TKV_CR", FS, sales count, FS, sales total, FS, credit count, FS, credit total, FS, FS, FS,
// FS, FS, transaction count, FS, "0042". Counts and totals are empty when 0.
inline std::string Header(const char* sales_count, const char* sales_total, const char* credit_count,
                          const char* credit_total, const char* transactions) {
    return Fs({"*02", "0950002929", "SN2A70001", "", "", "6F******", "TKV_CR", sales_count, sales_total,
               credit_count, credit_total, "", "", "", "", transactions, "0042"});
}

// Detail line: block header "*02", FS, "0950002929", FS, "SN2A8000" + "1" (or "0" on the last
// line), FS, block number, then three slots each preceded by FS ("" = empty slot).
inline std::string Line(bool last, const char* block, const char* t1, const char* t2, const char* t3) {
    return Fs({"*02", "0950002929", last ? "SN2A80000" : "SN2A80001", block, t1, t2, t3});
}

struct NdcCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Record> records;     // records[0] is file record 1
    std::vector<std::string> lines;  // without line ends
    int transactions;                // sales count + credit count: exit 0 above 0, 2 for 0
};

inline const std::vector<NdcCase> kNdcCases = {
    // Two sales and a credit: counts "2" and "1", totals 1250 + 2000 = 3250 and 500; one line
    // with three transactions, block 1, block header ending in 0. Also the three V1 codes:
    // "183040" (106 "1"), "003000" (106 "0", no exchange found), "203040" (credit).
    {"two_sales_and_a_credit_one_final_line",
     NdcSettings(),
     {kQueueHeader, kSaleA, kSaleB, kCreditC},
     {Header("2", "3250", "1", "500", "3"), Line(true, "1", kTxA, kTxB, kTxC)},
     3},

    // Four transactions: three on block 1 ("A80001"), the fourth with two empty slots on
    // block 2 ("A80000"). Sales 1250 + 2000 + 725 = 3975.
    {"four_transactions_two_lines",
     NdcSettings(),
     {kQueueHeader, kSaleA, kSaleB, kCreditC, kSaleD},
     {Header("3", "3975", "1", "500", "4"), Line(false, "1", kTxA, kTxB, kTxC),
      Line(true, "2", kTxD, "", "")},
     4},

    // American Express with 20-25 "  1234": "d001234" after V16.
    {"amex_invoice_d",
     NdcSettings(),
     {kQueueHeader, kSaleAmexE},
     {Header("1", "1250", "", "", "1"), Line(true, "1", kTxAmexE, "", "")},
     1},

    // Decision: the header's count is sales + credits written (2), not the 3 qualifying
    // charges; the 0.00 sale gets no transaction and no slot.
    {"header_count_is_transactions_written",
     NdcSettings(),
     {kQueueHeader, kSaleA, kSaleZero, kCreditC},
     {Header("1", "1250", "1", "500", "2"), Line(true, "1", kTxA, kTxC, "")},
     2},

    // A request and an answer are journaled but the answer's approval code is another one:
    // the exchange counts as not found and B is filled from the charge alone (V1 "003000").
    {"answer_with_other_approval_charge_alone",
     NdcSettings(),
     {kQueueHeader,
      Journal(
          "1429", "1", "0",
          "*02PURCHASE REQ\\0950002929\\SN2003050\\200100700000\\5500000000000004=28121011234567890\\2000\\\\"
          "\\\\aF\\\\\\\\\\"),
      Journal("1430", "2", "0", "R1\\OK\\B2\\C3\\\\261215143055000\\D6\\111111\\2000\\\\E10\\\\F12"), kSaleB},
     {Header("1", "2000", "", "", "1"), Line(true, "1", kTxB, "", "")},
     1},

    // Nothing qualifies: the header (counts and totals empty, count "0") and one final block
    // line with three empty slots.
    {"empty_file",
     NdcSettings(),
     {kQueueHeader, Join({kSaleA, {{29, "V"}}}), Join({kSaleA, {{44, "C"}}}),
      Join({kSaleA, {{82, "RRRRRR"}}})},
     {Header("", "", "", "", "0"), Line(true, "1", "", "", "")},
     0},
};

// ---------------------------------------------------------------------------------------------
// Transactions filled from the journal, and the 512-character packing.
//
// The request is journaled in the NDC link's purchase layout: "*02PURCHASE REQ", FS, bank +
// merchant, FS, terminal type + codes, FS, entry data, FS, track 2, FS, amount, FS, FS, "aY",
// FS, FS, "aF", FS x 5. Its pieces are numbered from the one that holds the terminal type and
// the codes (the only reading in which piece 0's characters 3-8 are a processing code and
// piece 1 the entry data):
//   0 "SN2003050", 1 "200100200000", 2 track 2, 3 "1250", 4 "", 5 "aY", 6 "", 7 "aF", 8-12 "";
//   V1 = piece 0 characters 3-8 "003050"; V2 = piece 1; V7 = piece 3 "1250"; V16 = piece 7
//   "aF"; V21 = piece 8, V22 = piece 9, V20 = piece 10, all empty.
// The answer's pieces are numbered from its first: 0 "R1" (V19), 1 "OK", 2 "B2" (V9), 3 "C3"
// (V8), 4 "", 5 "261215143055000" (V12 "261215", V13 "143055", V10 "000"), 6 17 x "D" (V18),
// 7 "654321" (V11), 8 "1250" (V24, equal to V7: the answer matches), 9 "", 10 17 x "E" (V15),
// 11 "", 12 26 x "F" (V23).
// ---------------------------------------------------------------------------------------------
// 102 characters: one record.
inline constexpr const char* kJournalRequest =
    "*02PURCHASE REQ\\0950002929\\SN2003050\\200100200000\\4111111111111111=28121011234567890\\1250\\\\aY\\\\aF\\\\\\\\\\";
// 105 characters.
inline constexpr const char* kJournalAnswer =
    "R1\\OK\\B2\\C3\\\\261215143055000\\DDDDDDDDDDDDDDDDD\\654321\\1250\\\\EEEEEEEEEEEEEEEEE\\\\FFFFFFFFFFFFFFFFFFFFFFFFFF";
// Sale 12.50 / 2.00, byte 106 "0", 107 "2".
inline const Record kSaleJ = Join({kSaleA, {{106, "0"}}});
// 164 characters.
inline constexpr const char* kTxJ =
    "003050,200100200000,4111111111111111,1228,1250,200,1250,C3,B2,000,654321,261215143055,261215,EEEEEEEEEEEEEEEEE,aF,DDDDDDDDDDDDDDDDD,R1,,,,FFFFFFFFFFFFFFFFFFFFFFFFFF";

inline const std::vector<NdcCase> kNdcJournalCases = {
    // Block header 26 characters; with two transactions the line is 26 + 2 x (1 + 164) = 356;
    // the third would make 356 + 1 + 164 = 521, not under 512, so the line is written with an
    // empty third slot and the third transaction goes on block 2 with two empty slots.
    {"512_character_packing",
     NdcSettings(),
     {kQueueHeader, Journal("1429", "1", "0", kJournalRequest), Journal("1430", "2", "0", kJournalAnswer),
      kSaleJ, Journal("1431", "1", "0", kJournalRequest), Journal("1432", "2", "0", kJournalAnswer), kSaleJ,
      Journal("1433", "1", "0", kJournalRequest), Journal("1434", "2", "0", kJournalAnswer), kSaleJ},
     {Header("3", "3750", "", "", "3"), Line(false, "1", kTxJ, kTxJ, ""), Line(true, "2", kTxJ, "", "")},
     3},
};

}  // namespace ndc
}  // namespace pos::batch::oracle
