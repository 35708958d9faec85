// Hand-worked cases for the NOVA deposit file `Credit.Dat`: settings, charge file (with journal
// records where the case needs them) and every expected line written out from the layouts.
// None of it was taken from the code under test; never regenerate it from the program's output.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "batchtools/deposit/tests/charge_fields.h"
#include "batchtools/deposit/tests/expected_lines.h"

namespace pos::batch::oracle {
namespace nova {

inline std::vector<Setting> NovaSettings() {
    return {
        {"", "Service", "NOVA"},           {"", "Next Batch Nbr", "7"},
        {"NOVA", "Bank ID Nbr", "401205"}, {"NOVA", "Terminal Nbr", "99977776"},
        {"NOVA", "Vendor ID", "NB"},       {"NOVA", "Market Segment", "R - Food/Restaurant"},
    };
}

// ---------------------------------------------------------------------------------------------
// Line prefix (34 characters): "@" "E" "NV" "000" "0" = "@ENV0000" (0-7), kind (8-9), "0" (10),
// "N" "B" (11-12), vendor "NB" (13-14), "V" "R" (15-16), "T" " " (17-18), bank "401205"
// (19-24), terminal "99977776" (25-32), FS (33).
// ---------------------------------------------------------------------------------------------
inline const std::string kPrefix92 =
    "@ENV000092"
    "0NBNBVRT 40120599977776"
    "\x1c";
inline const std::string kPrefix94 =
    "@ENV000094"
    "0NBNBVRT 40120599977776"
    "\x1c";
inline const std::string kPrefix96 =
    "@ENV000096"
    "0NBNBVRT 40120599977776"
    "\x1c";

// Header: prefix, FS, record count (sales + credits + 2), FS, net (sales - credits, signed),
// FS, second-amount total.
inline std::string Header(const char* count, const char* net, const char* seconds) {
    return kPrefix92 + "\x1c" + count + "\x1c" + net + "\x1c" + seconds;
}
// Trailer: prefix, FS, "MMDD", FS, record count, FS, sales + credits, FS, sales - credits.
inline std::string Trailer(const char* count, const char* sum, const char* net) {
    return kPrefix96 + "\x1c" + "MMDD" + "\x1c" + count + "\x1c" + sum + "\x1c" + net;
}

// Transaction record: RS, N1..N9 run together, then FS N10 FS N11 FS N12 FS N13 FS N14 FS N15 FS.
inline std::string Tx(const char* n1_to_n8, const char* n9, const char* n10, const char* n11, const char* n12,
                      const char* n13, const char* n14, const char* n15) {
    return std::string("\x1e") + n1_to_n8 + n9 + "\x1c" + n10 + "\x1c" + n11 + "\x1c" + n12 + "\x1c" + n13 +
           "\x1c" + n14 + "\x1c" + n15 + "\x1c";
}

// ---------------------------------------------------------------------------------------------
// Charge records (14:30 on 12-15-26, approval "654321", expiry "1228").
// ---------------------------------------------------------------------------------------------
// Visa sale 12.50 / 2.00, byte 106 "0" (journal search), 107 "2" (N4 "2").
inline const Record kSale = {
    {4, "1430"},      {8, "1"},         {9, "121526"}, {20, "001234"}, {45, "4111111111111111"},
    {61, "    2.00"}, {69, "   12.50"}, {79, "6"},     {82, "654321"}, {102, "1228"},
    {106, "0"},       {107, "2"},
};
// Byte 107 "1": N4 "0", so an answer's "~" text is appended to N9.
inline const Record kSaleN4Zero = Join({kSale, {{107, "1"}}});
inline const Record kCredit500 = Join({kSale, {{61, "    0.00"}, {69, "   -5.00"}}});
// 0.05 without a second amount, byte 106 "1" (charge alone, N5 "E"): a 49-character record
// with the 13-digit card, 48 with the 12-digit one (with a one-digit N10).
inline const Record kSmall13 =
    Join({kSale, {{45, "4222222222222   "}, {61, "    0.00"}, {69, "    0.05"}, {106, "1"}}});
inline const Record kSmall12 = Join({kSmall13, {{45, "422222222222    "}}});

// ---------------------------------------------------------------------------------------------
// Journal texts (NOVA link layouts). Request: "*" "A" "NV" "000" "0", "00" (swiped sale, text
// 8-9), dial "0", "NB", vendor "NB", "VR", "T ", bank, terminal, FS, track 2, FS, amount
// "1100" (the authorization, not the charge's 12.50), FS "000" FS, "0007" "0" "0" "000000",
// FS RS, "0", RS. Backslashes: 1 after the terminal, 2 after the track, 3 after the amount,
// 4 after "000", 5 after "000700000000".
//   N9 = after backslash 1 up to 4 characters after "=": "4111111111111111=2812"
//   N12 = between 4 and 5: "000700000000"; N14 = between 2 and 3: "1100".
// ---------------------------------------------------------------------------------------------
inline constexpr const char* kRequest =
    "*ANV0000000NBNBVRT 40120599977776\\4111111111111111=28121011234567890\\1100\\000\\000700000000\\~0~";
inline constexpr const char* kRequestOtherCard =
    "*ANV0000000NBNBVRT 40120599977776\\5500000000000004=28121011234567890\\1100\\000\\000700000000\\~0~";
// Answer (after STX): "AA" 0-1, 2 "C" (N5), 3-4 "00", 5-10 "654321" (N11), 11-16 date,
// 17-22 time, 23-25 "000", 26 "Y" (N6), backslash 1, "R1", backslash 2, "APPROVED",
// backslash 3, "V15" (N15), backslash 4, "XYZ789", "~" (an RS), "1".
// N4 "0": N9 gets "=" + "XYZ789".
inline constexpr const char* kAnswer = "AAC00654321261215143055000Y\\R1\\APPROVED\\V15\\XYZ789~1";
inline constexpr const char* kAnswerOtherCard = "AAC00777777261215143055000Y\\R1\\APPROVED\\V15\\XYZ789~1";

// From the charge alone: N1 "5", N2 "1215", N3 "1430", N4 "2", N5 "9", N6 " ", N7 " ", N8 "@".
inline constexpr const char* kSaleN1toN8 =
    "512151430"
    "29"
    "  @";
inline constexpr const char* kCreditN1toN8 =
    "612151430"
    "29"
    "  @";
// Charge alone with byte 106 "1": N5 "E".
inline constexpr const char* kSmallN1toN8 =
    "512151430"
    "2E"
    "  @";

inline std::string TxSmall13(const char* seq) {
    return Tx(kSmallN1toN8, "4222222222222=1228", seq, "654321", "", "5", "5", "");
}
inline std::string TxSmall12(const char* seq) {
    return Tx(kSmallN1toN8, "422222222222=1228", seq, "654321", "", "5", "5", "");
}

struct NovaCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Record> records;     // records[0] is file record 1
    std::vector<std::string> lines;  // without line ends; PinDate before comparing
    int transactions;                // qualifying charges: exit 0 above 0, 2 for 0
};

inline const std::vector<NovaCase> kNovaCases = {
    // Header, one detail line, trailer. No journal: N9 card "=" expiry, N14 set to N13 (1250,
    // not 1250 - 200). Header: 1 + 0 + 2 = 3 records, net 1250, second amounts 200.
    {"sale_without_journal_match",
     NovaSettings(),
     {kQueueHeader, kSale},
     {Header("3", "1250", "200"),
      kPrefix94 + Tx(kSaleN1toN8, "4111111111111111=1228", "1", "654321", "", "1250", "1250", ""),
      Trailer("3", "1250", "1250")},
     1},

    // A request for another card only: passed over, the charge alone as above.
    {"request_for_other_card_passed_over",
     NovaSettings(),
     {kQueueHeader, Journal("1429", "1", "0", kRequestOtherCard), Journal("1430", "2", "0", kAnswerOtherCard),
      kSale},
     {Header("3", "1250", "200"),
      kPrefix94 + Tx(kSaleN1toN8, "4111111111111111=1228", "1", "654321", "", "1250", "1250", ""),
      Trailer("3", "1250", "1250")},
     1},

    // Credit -5.00: N1 "6", N5 "9", N13 = N14 = "500"; net 0 - 500 = "-500", sum 500.
    {"credit_5_00",
     NovaSettings(),
     {kQueueHeader, kCredit500},
     {Header("3", "-500", "0"),
      kPrefix94 + Tx(kCreditN1toN8, "4111111111111111=1228", "1", "654321", "", "500", "500", ""),
      Trailer("3", "500", "-500")},
     1},

    // Request and answer journaled: N5 "C" and N6 "Y" from the answer, N9 from the request's
    // track with "=XYZ789" from the answer's "~" text (N4 "0"), N11 "654321", N12
    // "000700000000", N13 "1250" (charge), N14 "1100" (request), N15 "V15".
    {"journal_match_with_rs_answer",
     NovaSettings(),
     {kQueueHeader, Journal("1429", "1", "0", kRequest), Journal("1430", "2", "0", kAnswer), kSaleN4Zero},
     {Header("3", "1250", "200"),
      kPrefix94 + Tx("512151430"
                     "0CY"
                     " @",
                     "4111111111111111=2812=XYZ789", "1", "654321", "000700000000", "1250", "1100", "V15"),
      Trailer("3", "1250", "1250")},
     1},

    // Packing. Prefix 34; each 0.05 record with the 13-digit card is 49 characters
    // (RS 1 + N1..N8 14 + N9 18 + seven FS + N10 1 + N11 6 + N13 1 + N14 1).
    // Four records: the last waits to the end, where the line may be up to 230 characters:
    // 34 + 4 x 49 = 230, one line.
    {"packing_four_records_230_at_the_end",
     NovaSettings(),
     {kQueueHeader, kSmall13, kSmall13, kSmall13, kSmall13},
     {Header("6", "20", "0"), kPrefix94 + TxSmall13("1") + TxSmall13("2") + TxSmall13("3") + TxSmall13("4"),
      Trailer("6", "20", "20")},
     4},
    // Five records: the fourth would make 34 + 4 x 49 = 230, not under 230: line 1 holds three
    // (181), line 2 the fourth and fifth (34 + 98 = 132).
    {"packing_five_records_230_splits",
     NovaSettings(),
     {kQueueHeader, kSmall13, kSmall13, kSmall13, kSmall13, kSmall13},
     {Header("7", "25", "0"), kPrefix94 + TxSmall13("1") + TxSmall13("2") + TxSmall13("3"),
      kPrefix94 + TxSmall13("4") + TxSmall13("5"), Trailer("7", "25", "25")},
     5},
    // The fourth record of 48 (12-digit card): 34 + 3 x 49 + 48 = 229, under 230, joins; the
    // fifth at the end would make 278: written alone (34 + 49 = 83).
    {"packing_229_joins",
     NovaSettings(),
     {kQueueHeader, kSmall13, kSmall13, kSmall13, kSmall12, kSmall13},
     {Header("7", "25", "0"), kPrefix94 + TxSmall13("1") + TxSmall13("2") + TxSmall13("3") + TxSmall12("4"),
      kPrefix94 + TxSmall13("5"), Trailer("7", "25", "25")},
     5},

    // Nothing qualifies (void, byte 44 "C", "RRRRRR"): header and trailer, count 2.
    {"no_qualifying_charge",
     NovaSettings(),
     {kQueueHeader, Join({kSale, {{29, "V"}}}), Join({kSale, {{44, "C"}}}), Join({kSale, {{82, "RRRRRR"}}})},
     {Header("2", "0", "0"), Trailer("2", "0", "0")},
     0},
};

}  // namespace nova
}  // namespace pos::batch::oracle
