// Hand-worked cases for the CES deposit file `Credit.Dat`: the settings a run needs, the charge
// file and the journal records the credit program left in it, and every expected line written
// out from the message layouts. None of it was taken from the code under test; never regenerate
// it from the program's output.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "batchtools/deposit/tests/charge_fields.h"
#include "batchtools/deposit/tests/expected_lines.h"

namespace pos::batch::oracle {
namespace ces {

// ---------------------------------------------------------------------------------------------
// Settings. Merchant and terminal numbers at their full widths (12 and 6). The industry text
// counts only as "Retail" or not; the overage percentage and "Multi-Trans Capable" are optional.
// ---------------------------------------------------------------------------------------------
inline std::vector<Setting> CesSettings(const char* industry, const char* overage = nullptr,
                                        bool multi = false) {
    std::vector<Setting> s = {
        {"", "Service", "CES"},
        {"", "Next Batch Nbr", "7"},
        {"CES", "Merchant Nbr", "123456789012"},
        {"CES", "Terminal Nbr", "654321"},
        {"CES", "Industry Code", industry},
    };
    if (overage != nullptr) s.push_back({"CES", "Authorization Overage Percentage", overage});
    if (multi) s.push_back({"CES", "Multi-Trans Capable", "YES"});
    return s;
}

// ---------------------------------------------------------------------------------------------
// Charge records. A sale of 12.50 with a second amount of 2.00 at 14:30 on 12-15-26, reference
// "001234" (field 13), 90-93 "0042" so that 91-93 is "042" (field 12), approval "654321",
// expiry "1228", byte 106 "0" (code "11"), byte 30 "9" (30-34 "9    ": not "92999").
// ---------------------------------------------------------------------------------------------
inline const Record kSaleDiscover = {
    {4, "1430"},      {8, "1"},         {9, "121526"}, {20, "001234"}, {30, "9"},    {45, "6011000990139424"},
    {61, "    2.00"}, {69, "   12.50"}, {79, "6"},     {82, "654321"}, {90, "0042"}, {102, "1228"},
    {106, "0"},       {107, "2"},
};
inline const Record kSaleVisa = Join({kSaleDiscover, {{45, "4111111111111111"}}});
// 12.00 with 2.00: T 1200, S 200.
inline const Record kSaleDiscover1200 = Join({kSaleDiscover, {{69, "   12.00"}}});
inline const Record kSaleAmex = Join({kSaleDiscover, {{45, "371449635398431 "}}});
// Byte 106 "1": code "21".
inline const Record kSaleVisaNoSearch = Join({kSaleVisa, {{106, "1"}}});
inline const Record kCreditVisa500 = Join({kSaleVisa, {{61, "    0.00"}, {69, "   -5.00"}}});

// ---------------------------------------------------------------------------------------------
// Journal texts (request and answer layouts of the CES link, FS stored as backslash).
// Request: "E." merchant terminal, FS, entry flags, FS "11" FS, amount in cents, FS, track 2 or
// account FS expiry, [card block for Visa/MasterCard], FS, "90"/"01", FS "2" FS, "00"/"71".
// ---------------------------------------------------------------------------------------------

// Swiped Discover (not VI/MC): flags "p@@N".
//   'p' 0x70 -> 0x30 = 0x20 field 3 + 0x10 field 4; '@' none (11-16);
//   '@' none (19-24); 'N' 0x4E -> 0x0E = 0x08 field 29 + 0x04 field 30 + 0x02 field 31.
// Pieces: 3 "1250", 4 track 2, 29 "90", 30 "2", 31 "00". 76 characters: one record.
inline constexpr const char* kReqSwipedDiscover =
    "E.123456789012654321\\p@@N\\11\\1250\\6011000990139424=28121011234567890\\90\\2\\00";
inline constexpr const char* kReqSwipedDiscover1200 =
    "E.123456789012654321\\p@@N\\11\\1200\\6011000990139424=28121011234567890\\90\\2\\00";
// Another card's request (field 4 does not start with the charge's card number).
inline constexpr const char* kReqSwipedOtherCard =
    "E.123456789012654321\\p@@N\\11\\1250\\6011111111111117=28121011234567890\\90\\2\\00";

// Keyed Discover with "Multi-Trans Capable" on: flags "l@@O@H@@".
//   'l' 0x6C -> 0x2C = 0x20 field 3 + 0x08 field 5 + 0x04 field 6; '@'; '@';
//   'O' 0x4F -> 0x0F = fields 29, 30, 31 and 0x01 field 32 (extension: 8 characters follow on);
//   '@' (33-40); 'H' 0x48 -> 0x08 field 45; '@'; '@'.
// Pieces: 3 "1250", 5 account, 6 expiry "1229" (the request's, not the charge's "1228"),
// 29 "01", 30 "2", 31 "00"; field 32 takes no piece; field 45 (no address text) gets the blank
// rest. Field 4 is empty, so the request belongs to the charge by field 5.
inline constexpr const char* kReqKeyedDiscover =
    "T.123456789012654321\\l@@O@H@@\\11\\1250\\6011000990139424\\1229\\01\\2\\00";

// Swiped Visa: flags "p@HN" ('H' 0x48 -> 0x08 field 21: the card block). The text is 127
// characters (69 up to the card block, the 50-character block "A014Y" + 21 blanks + 24 zeros,
// "\90\2\00"), journaled as piece "0" of 105 characters and continuation piece "1" of 22.
inline constexpr const char* kReqSwipedVisaPiece0 =
    "E.123456789012654321\\p@HN\\11\\1250\\4111111111111111=28121011234567890\\"
    "A014Y                     0000000000";  // 69 + 5 + 21 blanks + 10 zeros = 105
inline constexpr const char* kReqSwipedVisaPiece1 = "00000000000000\\90\\2\\00";  // 14 zeros + 8

// Answers: STX and two characters, FS, field A "AP" + approval, FS, date MMDD, FS, text, and
// optionally FS and the 30-character data that the detail's field 21 is built from. Pieces
// split at backslashes: 0 "A1", 1 "AP654321" (last six: "654321"), 2 "1215", 3 the text,
// 4 the data. The data is ended by a backslash so that no blank padding belongs to it.
inline constexpr const char* kRspNoPiece4 = "A1\\AP654321\\1215\\APPROVED 654321";
inline constexpr const char* kRspWithPiece4 =
    "A1\\AP654321\\1215\\APPROVED 654321\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\\";
inline constexpr const char* kRspOtherApproval = "A1\\AP111111\\1215\\APPROVED 111111";
inline constexpr const char* kRspOtherCard = "A1\\AP777777\\1215\\APPROVED 777777";

// Field 21 from kRspWithPiece4 (piece 4 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30 characters):
// "S014", character 4 "E", characters 5-19 "FGHIJKLMNOPQRST", 20-23 "UVWX", 24 "Y", "A"
// (longer than 25), then the authorized amount and T, "%012.12ld" each.
inline std::string Field21(const char* authorized12, const char* t12) {
    return std::string("S014") + "E" + "FGHIJKLMNOPQRST" + "UVWX" + "Y" + "A" + authorized12 + t12;
}

// ---------------------------------------------------------------------------------------------
// Expected lines without line ends (the file holds each followed by CR LF).
// Written as their fields with Fs: a CES message has no FS at either end (trailing FS are
// removed).
// ---------------------------------------------------------------------------------------------

// Header: "E." merchant (12) terminal (6), FS, "@@@@", FS, "98" (28 characters).
inline const std::string kHeaderE = Fs({"E.123456789012654321", "@@@@", "98"});
inline const std::string kHeaderT = Fs({"T.123456789012654321", "@@@@", "98"});

// Trailer: "B.99", FS, "@@A`" ('A' 0x41 -> 0x01 field 24; '`' 0x60 -> 0x20 field 27), FS, "99",
// FS, count "%d", FS, net in cents "%ld".
inline std::string Trailer(const char* count, const char* net) {
    return Fs({"B.99", "@@A`", "99", count, net});
}

// The detail of kSaleDiscover with kReqSwipedDiscover and kRspNoPiece4, industry "Retail":
// fields 3, 4, 7, 22, 23.
//   char 0 (3-8):   0x20 f3 + 0x10 f4 + 0x02 f7 = 0x32 -> 0x72 'r'
//   char 1 (11-16): none -> '@'
//   char 2 (19-24): 0x04 f22 + 0x02 f23 = 0x06 -> 0x46 'F'
//   char 3 (27-32): none -> '@'
inline const std::string kDetailDiscoverField4 =
    Fs({"B.95", "r@F@", "11", "1250", "6011000990139424=28121011234567890", "1215", "654321", "1"});

// kSaleDiscover when the search ends without an exchange, industry "Retail": fields 3, 5, 6, 7,
// 22, 23 from the charge.
//   char 0: 0x20 f3 + 0x08 f5 + 0x04 f6 + 0x02 f7 = 0x2E -> 0x6E 'n'; char 2: 0x06 -> 'F'
inline const std::string kDetailDiscoverFromCharge =
    Fs({"B.95", "n@F@", "11", "1250", "6011000990139424", "1228", "1215", "654321", "1"});

struct CesCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Record> records;     // records[0] is file record 1
    std::vector<std::string> lines;  // without line ends
    int transactions;                // the writer's count: exit 0 above 0, 2 for 0
};

inline const std::vector<CesCase> kCesCases = {
    // "E." header; the request carries field 4 (track 2), the answer has no piece 4: fields 3,
    // 4, 7, 22, 23, bitmap "r@F@" (the worked example of the layout).
    {"E_header_request_with_field_4",
     CesSettings("Retail"),
     {kQueueHeader, Journal("1429", "1", "0", kReqSwipedDiscover), Journal("1430", "2", "0", kRspNoPiece4),
      kSaleDiscover},
     {kHeaderE, kDetailDiscoverField4, Trailer("1", "1250")},
     1},

    // "T." header; keyed request: fields 5 and 6 from the request (expiry "1229", not the
    // charge's "1228"); industry not "Retail": 11 "200", 12 "042", 13 "001234"; answer piece 4
    // present: field 21; no overage percentage: authorized = T - S = 1250 - 200 = 1050.
    //   char 0: 0x20 f3 + 0x08 f5 + 0x04 f6 + 0x02 f7 = 0x2E -> 'n'
    //   char 1: 0x20 f11 + 0x10 f12 + 0x08 f13 = 0x38 -> 0x78 'x'
    //   char 2: 0x08 f21 + 0x04 f22 + 0x02 f23 = 0x0E -> 0x4E 'N'
    //   char 3: '@'
    {"T_header_keyed_request_fields_5_6",
     CesSettings("Food/Restaurant", nullptr, true),
     {kQueueHeader, Journal("1429", "1", "0", kReqKeyedDiscover), Journal("1430", "2", "0", kRspWithPiece4),
      kSaleDiscover},
     {kHeaderT,
      Fs({"B.95", "nxN@", "11", "1250", "6011000990139424", "1229", "1215", "200", "042", "001234",
          Field21("000000001050", "000000001250").c_str(), "654321", "1"}),
      Trailer("1", "1250")},
     1},

    // The Visa request spans a first piece and a continuation piece; the backward search meets
    // the continuation first, remembers it, and parses it with the first piece.
    {"request_with_continuation_piece",
     CesSettings("Retail"),
     {kQueueHeader, Journal("1429", "1", "0", kReqSwipedVisaPiece0),
      Journal("1429", "1", "1", kReqSwipedVisaPiece1), Journal("1430", "2", "0", kRspNoPiece4), kSaleVisa},
     {kHeaderE,
      Fs({"B.95", "r@F@", "11", "1250", "4111111111111111=28121011234567890", "1215", "654321", "1"}),
      Trailer("1", "1250")},
     1},

    // American Express, charge 30-34 "92999": field 8 "B-MY-GST". No journal: 5 and 6 from the
    // charge (card number blank-trimmed), 22 the charge's approval code.
    //   char 0: 0x20 f3 + 0x08 f5 + 0x04 f6 + 0x02 f7 + 0x01 f8 = 0x2F -> 0x6F 'o'; char 2 'F'
    {"amex_B_MY_GST",
     CesSettings("Retail"),
     {kQueueHeader, Join({kSaleAmex, {{30, "92999"}}})},
     {kHeaderE,
      Fs({"B.95", "o@F@", "11", "1250", "371449635398431", "1228", "1215", "B-MY-GST", "654321", "1"}),
      Trailer("1", "1250")},
     1},

    // American Express, 30-34 "9    ": "FOOD-BEV"; industry not "Retail": 11-13; byte 106 "1":
    // code "21".   char 0 'o'; char 1: 0x38 -> 'x'; char 2: 0x06 -> 'F'
    {"amex_FOOD_BEV_industry_not_retail",
     CesSettings("Food/Restaurant"),
     {kQueueHeader, Join({kSaleAmex, {{106, "1"}}})},
     {kHeaderE,
      Fs({"B.95", "oxF@", "21", "1250", "371449635398431", "1228", "1215", "FOOD-BEV", "200", "042", "001234",
          "654321", "1"}),
      Trailer("1", "1250")},
     1},

    // Overage 20 %, industry not "Retail", T 1200, S 200: T - S = 1000, O = 1000 x 20 / 100
    // = 200, authorized 1000 + 200 = 1200; field 21 ends 000000001200 000000001200.
    //   char 0: 0x20 f3 + 0x10 f4 + 0x02 f7 = 0x32 -> 'r'; char 1 'x'; char 2 0x0E -> 'N'
    {"overage_20_percent",
     CesSettings("Food/Restaurant", "20"),
     {kQueueHeader, Journal("1429", "1", "0", kReqSwipedDiscover1200),
      Journal("1430", "2", "0", kRspWithPiece4), kSaleDiscover1200},
     {kHeaderE,
      Fs({"B.95", "rxN@", "11", "1200", "6011000990139424=28121011234567890", "1215", "200", "042", "001234",
          Field21("000000001200", "000000001200").c_str(), "654321", "1"}),
      Trailer("1", "1200")},
     1},

    // The same with industry "Retail": no overage (O = 0), authorized 1000; no fields 11-13.
    //   char 0 'r'; char 1 '@'; char 2 0x0E -> 'N'
    {"overage_not_for_retail",
     CesSettings("Retail", "20"),
     {kQueueHeader, Journal("1429", "1", "0", kReqSwipedDiscover1200),
      Journal("1430", "2", "0", kRspWithPiece4), kSaleDiscover1200},
     {kHeaderE,
      Fs({"B.95", "r@N@", "11", "1200", "6011000990139424=28121011234567890", "1215",
          Field21("000000001000", "000000001200").c_str(), "654321", "1"}),
      Trailer("1", "1200")},
     1},

    // Credit -5.00: code "16", field 3 "500", no field 22.
    //   char 0: 0x2E -> 'n'; char 2: 0x02 f23 -> 0x42 'B'
    {"credit_5_00",
     CesSettings("Retail"),
     {kQueueHeader, kCreditVisa500},
     {kHeaderE, Fs({"B.95", "n@B@", "16", "500", "4111111111111111", "1228", "1215", "1"}),
      Trailer("1", "500")},
     1},

    // Sale 12.50 (byte 106 "1": "21") and credit 5.00: count 2, net |1250 - 500| = 750.
    {"sale_and_credit_net",
     CesSettings("Retail"),
     {kQueueHeader, kSaleVisaNoSearch, kCreditVisa500},
     {kHeaderE, Fs({"B.95", "n@F@", "21", "1250", "4111111111111111", "1228", "1215", "654321", "1"}),
      Fs({"B.95", "n@B@", "16", "500", "4111111111111111", "1228", "1215", "2"}), Trailer("2", "750")},
     2},

    // Amount texts "0.05" -> field 3 "005" and "5" (one digit) -> "05". Totals: the digits are
    // read as cents as they stand, 5 + 5 = 10.
    {"amounts_0_05_and_5",
     CesSettings("Retail"),
     {kQueueHeader, Join({kSaleVisaNoSearch, {{61, "    0.00"}, {69, "    0.05"}}}),
      Join({kSaleVisaNoSearch, {{61, "    0.00"}, {69, "       5"}}})},
     {kHeaderE, Fs({"B.95", "n@F@", "21", "005", "4111111111111111", "1228", "1215", "654321", "1"}),
      Fs({"B.95", "n@F@", "21", "05", "4111111111111111", "1228", "1215", "654321", "2"}),
      Trailer("2", "10")},
     2},

    // A nearer request for another card is passed over and leaves nothing; the matching
    // request further back and its answer are used.
    {"request_for_other_card_passed_over",
     CesSettings("Retail"),
     {kQueueHeader, Journal("1428", "1", "0", kReqSwipedDiscover), Journal("1428", "2", "0", kRspNoPiece4),
      Journal("1429", "1", "0", kReqSwipedOtherCard), Journal("1429", "2", "0", kRspOtherCard),
      kSaleDiscover},
     {kHeaderE, kDetailDiscoverField4, Trailer("1", "1250")},
     1},

    // The nearest matching request has no answer with the charge's approval code: no further
    // request is tried (the earlier complete exchange stays unused), the charge's own data is
    // used.
    {"matching_request_without_response",
     CesSettings("Retail"),
     {kQueueHeader, Journal("1427", "1", "0", kReqSwipedDiscover), Journal("1427", "2", "0", kRspWithPiece4),
      Journal("1429", "1", "0", kReqSwipedDiscover), Journal("1429", "2", "0", kRspOtherApproval),
      kSaleDiscover},
     {kHeaderE, kDetailDiscoverFromCharge, Trailer("1", "1250")},
     1},

    // A void mark, "RRRRRR", byte 79 not "6", no point at 66, a journal record: nothing
    // qualifies. Header and trailer with "0" and "0" (16 characters).
    {"no_qualifying_charge",
     CesSettings("Retail"),
     {kQueueHeader, Join({kSaleVisa, {{29, "V"}}}), Join({kSaleVisa, {{82, "RRRRRR"}}}),
      Join({kSaleVisa, {{79, " "}}}), Join({kSaleVisa, {{61, "        "}}}),
      Journal("1429", "1", "0", kReqSwipedDiscover)},
     {kHeaderE, Trailer("0", "0")},
     0},
};

}  // namespace ces
}  // namespace pos::batch::oracle
