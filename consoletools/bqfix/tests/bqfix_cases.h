// Hand-worked cases for Bqfix, the credit queue editor: the amount readings, the amount column
// form, the card type codes, the masked account number, the pairing of sales with their voids,
// the authorization clean-up and the 85-column item line. Every expected value here was worked
// out by hand from the written rules, never taken from the code under test, so these tables must
// not be regenerated from the implementation's output.
#pragma once

#include <string>
#include <vector>

namespace pos::bqfix::oracle {

// ---------------------------------------------------------------------------------------------
// Amount readings of an 8-character amount field (five characters, a point, two characters).
// The value is read from the seven characters without the one at index 5.
//   plain:   leading white space, an optional sign, digits (a C-style atol of the seven).
//   pairing: every '-' becomes a blank and makes the value negative; then leading blanks are
//            skipped and digits read up to the first non-digit.
// ---------------------------------------------------------------------------------------------

struct AmountReadingCase {
    const char* field;  // exactly 8 characters
    long plain;
    long pairing;
};

inline const std::vector<AmountReadingCase> kAmountReadingCases = {
    {"   25.00", 2500, 2500},
    {"  -25.00", -2500, -2500},
    {"-0025.00", -2500, -2500},
    {"    0.00", 0, 0},
    {"   -0.00", 0, 0},  // "   -000": minus zero is zero in both readings
    {"    0.01", 1, 1},
    {"99999.99", 9999999, 9999999},
    // Seven characters "   123-": the plain reading stops at the trailing '-' (123); the pairing
    // reading blanks it and negates (-123).
    {"   12.3-", 123, -123},
    // Seven characters "-   500": the plain reading finds a sign followed by a blank, so no
    // digits: 0 (as atol). The pairing reading gives -500. Read from the rule's wording.
    {"-   5.00", 0, -500},
    // No digits at all: 0 in both readings (assumed: the rule reads no digits as 0).
    {"        ", 0, 0},
};

// ---------------------------------------------------------------------------------------------
// Amount column form (7 characters) of a value in cents: "%07ld" of the value, its characters
// 2-5 (from 1), a point, its characters 6-7; leading '0's among the first six positions become
// blanks (stopping at the first other character); a negative value gets '-' in position 1.
// Worked examples:
//   2500   -> "0002500" -> "0025.00" -> "  25.00"
//   -1     -> "-000001" -> "0000.01" -> "    .01" -> "-   .01"
//   -99999 -> "-099999" -> "0999.99" -> " 999.99" -> "-999.99"
//   -100000-> "-100000" -> "1000.00" -> (no leading '0') -> "-000.00"
//   1234567-> "1234567" -> "2345.67" (the leading digit is lost)
// ---------------------------------------------------------------------------------------------

struct AmountColumnCase {
    long cents;
    const char* column;  // 7 characters
};

inline const std::vector<AmountColumnCase> kAmountColumnCases = {
    {0, "    .00"},
    {1, "    .01"},
    {99, "    .99"},
    {100, "   1.00"},
    {350, "   3.50"},
    {2500, "  25.00"},
    {100000, "1000.00"},
    {999999, "9999.99"},
    {-1, "-   .01"},
    {-99, "-   .99"},
    {-150, "-  1.50"},
    {-2500, "- 25.00"},
    {-99999, "-999.99"},
    // Outside the exact range the rule still gives a defined text:
    {1000000, "    .00"},   // "1000000" -> "0000.00"
    {1234567, "2345.67"},   // "1234567" -> "2345.67"
    {9999999, "9999.99"},   // "9999999" -> "9999.99"
    {-100000, "-000.00"},   // "-100000" -> "1000.00" -> '-' over the '1'
    {-123456, "-234.56"},   // "-123456" -> "1234.56" -> '-' over the '1'
    {-1234567, "-234.56"},  // "-1234567" -> chars 2-5 "1234", 6-7 "56"
};

// ---------------------------------------------------------------------------------------------
// Card type code of the report (first matching prefix, in table order; two blanks for none).
// ---------------------------------------------------------------------------------------------

struct CardTypeCase {
    const char* account;  // 16 characters as in record bytes 45-60
    const char* code;     // 2 characters
};

inline const std::vector<CardTypeCase> kCardTypeCases = {
    {"3000000000000000", "DC"}, {"3400000000000000", "AX"}, {"3500000000000000", "  "},
    {"3600000000000000", "DC"}, {"3700000000000000", "AX"}, {"3800000000000000", "DC"},
    {"3930000000000000", "CB"}, {"3940000000000000", "CB"}, {"3950000000000000", "  "},
    {"4000000000000000", "VI"}, {"5000000000000000", "  "}, {"5100000000000000", "MC"},
    {"5500000000000000", "MC"}, {"5600000000000000", "  "}, {"6011000000000000", "DS"},
    {"6012000000000000", "  "}, {"                ", "  "},
};

// ---------------------------------------------------------------------------------------------
// Masked account number of the report: the last four digits shown, every other digit '*', the
// width kept.
// ---------------------------------------------------------------------------------------------

struct MaskCase {
    const char* account;  // 16 characters as in record bytes 45-60
    const char* masked;
};

inline const std::vector<MaskCase> kMaskCases = {
    {"4111111111111111", "************1111"},
    {"5500000000000004", "************0004"},
    // The next rows read "last four digits" as digits, not as the last four characters: blanks
    // after a shorter number stay blanks and the four digits before them stay visible. A reading
    // that keeps positions 12-15 instead would give "************005 " here.
    {"378282246310005 ", "***********0005 "},
    {"30569309025904  ", "**********5904  "},
    {"                ", "                "},
};

// ---------------------------------------------------------------------------------------------
// Pairing and the rules of the output pass.
//
// A record is built from a Rec: every byte blank (0x20) except the ones a Rec names, and bytes
// 126-127 CR LF (Bqfix never looks at them). Strings are copied as they stand from their first
// byte; an empty string leaves blanks. Record numbers count from 0; records[0] is the header.
// ---------------------------------------------------------------------------------------------

struct Rec {
    char type;            // byte 8
    char void_mark;       // byte 29 ('V' manual void)
    char item;            // byte 30 ('9' special item)
    char marker;          // byte 35 ('g')
    char line_type;       // byte 79 ('6' card line)
    const char* account;  // bytes 45-60 (16)
    const char* tip;      // bytes 61-68 (8)
    const char* gross;    // bytes 69-76 (8)
    const char* auth;     // bytes 82-87 (6)
};

inline const char* const kAcctA = "4111111111111111";
inline const char* const kAcctB = "5500000000000004";

// A card item: type '1', item '9', line type '6'.
inline Rec Card(const char* account, const char* auth, const char* gross, const char* tip = "    0.00",
                char marker = ' ', char void_mark = ' ') {
    return Rec{'1', void_mark, '9', marker, '6', account, tip, gross, auth};
}
// A type '1' record that is no card item (item number not special, no card line).
inline Rec Plain(char type, const char* auth, const char* gross, const char* tip) {
    return Rec{type, ' ', '1', ' ', ' ', kAcctB, tip, gross, auth};
}
inline const Rec kHeader{' ', ' ', ' ', ' ', ' ', "", "", "", ""};

struct PairingCase {
    const char* name;
    std::vector<Rec> records;
    std::vector<int> deleted;       // record numbers left out of the output, ascending
    std::vector<int> line_numbers;  // the report's line number of each deleted record, same order
    int deleted_count;              // "TOTAL RECORDS DELETED" and "Records deleted ="
    std::vector<int> manual_voids;  // record numbers listed under "Manually VOIDED Items:"
};

inline const std::vector<PairingCase> kPairingCases = {
    {"sale_25_00_and_its_void",
     {kHeader, Card(kAcctA, "111111", "   25.00"), Card(kAcctA, "111111", "  -25.00")},
     {1, 2},
     {1, 2},
     2,
     {}},
    // a = 1: b = 2 has the same sign, b = 3 pairs; a = 2 finds no free later entry.
    {"two_sales_one_void_first_sale_pairs",
     {kHeader, Card(kAcctA, "111111", "   10.00"), Card(kAcctA, "111111", "   10.00"),
      Card(kAcctA, "111111", "  -10.00")},
     {1, 3},
     {1, 2},
     2,
     {}},
    {"void_before_sale_pairs",
     {kHeader, Card(kAcctA, "111111", "  -10.00"), Card(kAcctA, "111111", "   10.00")},
     {1, 2},
     {1, 2},
     2,
     {}},
    {"one_sale_two_voids_second_void_stays",
     {kHeader, Card(kAcctA, "111111", "   10.00"), Card(kAcctA, "111111", "  -10.00"),
      Card(kAcctA, "111111", "  -10.00")},
     {1, 2},
     {1, 2},
     2,
     {}},
    // (3,1) then (4,2).
    {"two_sales_two_voids_both_pair",
     {kHeader, Card(kAcctA, "111111", "   10.00"), Card(kAcctA, "111111", "   10.00"),
      Card(kAcctA, "111111", "  -10.00"), Card(kAcctA, "111111", "  -10.00")},
     {1, 2, 3, 4},
     {1, 2, 3, 4},
     4,
     {}},
    {"tips_differ_not_paired",
     {kHeader, Card(kAcctA, "111111", "   20.00", "    3.00"),
      Card(kAcctA, "111111", "  -20.00", "    0.00")},
     {},
     {},
     0,
     {}},
    {"tips_negated_pair",
     {kHeader, Card(kAcctA, "111111", "   20.00", "    3.00"),
      Card(kAcctA, "111111", "  -20.00", "   -3.00")},
     {1, 2},
     {1, 2},
     2,
     {}},
    {"tips_differ_g_on_sale_pairs",
     {kHeader, Card(kAcctA, "111111", "   20.00", "    3.00", 'g'),
      Card(kAcctA, "111111", "  -20.00", "    0.00")},
     {1, 2},
     {1, 2},
     2,
     {}},
    {"tips_differ_g_on_void_pairs",
     {kHeader, Card(kAcctA, "111111", "   20.00", "    3.00"),
      Card(kAcctA, "111111", "  -20.00", "    1.00", 'g')},
     {1, 2},
     {1, 2},
     2,
     {}},
    // Equal amounts and tips with the same sign never pair, 'g' or not.
    {"same_sign_not_paired",
     {kHeader, Card(kAcctA, "111111", "   20.00", "    0.00", 'g'),
      Card(kAcctA, "111111", "   20.00", "    0.00", 'g')},
     {},
     {},
     0,
     {}},
    {"other_auth_or_account_not_paired",
     {kHeader, Card(kAcctA, "111111", "    5.00"), Card(kAcctA, "222222", "   -5.00"),
      Card(kAcctB, "111111", "   -5.00")},
     {},
     {},
     0,
     {}},
    // Groups A/111111 = {1,3} and B/222222 = {2,4}: delete list (3,1),(4,2); lines in file order.
    {"groups_interleaved_in_the_file",
     {kHeader, Card(kAcctA, "111111", "    5.00"), Card(kAcctB, "222222", "    7.00"),
      Card(kAcctA, "111111", "   -5.00"), Card(kAcctB, "222222", "   -7.00")},
     {1, 2, 3, 4},
     {1, 2, 3, 4},
     4,
     {}},
    // a = 1: b = 2 fails on the tip (100 against 0, no 'g'), b = 3 pairs.
    {"first_matching_later_entry_pairs",
     {kHeader, Card(kAcctA, "111111", "  -10.00"), Card(kAcctA, "111111", "   10.00", "    1.00"),
      Card(kAcctA, "111111", "   10.00")},
     {1, 3},
     {1, 2},
     2,
     {}},
    // The pairing reading makes "-0012.30" -1230 and "-0001.00" -100.
    {"minus_forms_of_the_pairing_reading",
     {kHeader, Card(kAcctA, "111111", "   12.30"), Card(kAcctA, "111111", "-0012.30"),
      Card(kAcctB, "111111", "   12.30", "    1.00"), Card(kAcctB, "111111", "  -12.30", "-0001.00")},
     {1, 2, 3, 4},
     {1, 2, 3, 4},
     4,
     {}},
    // Byte 35 'g' alone (line type blank) makes a card item.
    {"g_marker_makes_a_card_item",
     {kHeader, Rec{'1', ' ', '9', 'g', ' ', kAcctA, "    2.00", "   10.00", "111111"},
      Rec{'1', ' ', '9', 'g', ' ', kAcctA, "    0.00", "  -10.00", "111111"}},
     {1, 2},
     {1, 2},
     2,
     {}},
    // Item number not '9'; or item '9' with line type '5' and no 'g': no card items, no pairs.
    {"not_card_items_not_paired",
     {kHeader, Rec{'1', ' ', '1', ' ', '6', kAcctA, "    0.00", "   10.00", "111111"},
      Rec{'1', ' ', '1', ' ', '6', kAcctA, "    0.00", "  -10.00", "111111"},
      Rec{'1', ' ', '9', ' ', '5', kAcctB, "    0.00", "   10.00", "222222"},
      Rec{'1', ' ', '9', ' ', '5', kAcctB, "    0.00", "  -10.00", "222222"}},
     {},
     {},
     0,
     {}},
    // The zero rule: type '1' only, both amounts 0 by the plain reading ("   -0.00" is 0).
    // Records left out by the rule alone carry the last paired line number: none yet, 0.
    {"zero_rule_type_1_only",
     {kHeader, Plain('1', "111111", "    0.00", "    0.00"), Plain('2', "111111", "    0.00", "    0.00"),
      Plain('1', "111111", "    0.00", "    1.00"), Plain('1', "111111", "    0.00", "   -0.00")},
     {1, 4},
     {0, 0},
     2,
     {}},
    // Two zero card items pair (0 = -0, tips 0 = -0) and are also zero records: each counted once.
    // The lone zero item 3 is left out by the zero rule and carries the last paired number, 2.
    {"zero_records_also_paired_counted_once",
     {kHeader, Card(kAcctA, "111111", "    0.00"), Card(kAcctA, "111111", "    0.00"),
      Card(kAcctB, "333333", "    0.00")},
     {1, 2, 3},
     {1, 2, 2},
     3,
     {}},
    {"rrrrrr_rule_type_1_only",
     {kHeader, Plain('1', "RRRRRR", "   12.00", "    0.00"), Plain('5', "RRRRRR", "   12.00", "    0.00"),
      Card(kAcctA, "RRRRRR", "   12.00")},
     {1, 3},
     {0, 0},
     2,
     {}},
    {"rule_lines_follow_the_last_pair",
     {kHeader, Plain('1', "111111", "    0.00", "    0.00"), Card(kAcctA, "111111", "   25.00"),
      Card(kAcctA, "111111", "  -25.00"), Plain('1', "RRRRRR", "    4.00", "    0.00")},
     {1, 2, 3, 4},
     {0, 1, 2, 2},
     4,
     {}},
    // A 'V' card item is listed and counted, not indexed, so the sale stays unpaired; a 'V' on a
    // record that is no card item is not counted. The second manual void has zero amounts and
    // is left out by the zero rule.
    {"manual_void_item_not_paired",
     {kHeader, Card(kAcctA, "111111", "   10.00"), Card(kAcctA, "111111", "  -10.00", "    0.00", ' ', 'V'),
      Rec{'1', 'V', '1', ' ', '6', kAcctA, "    0.00", "  -10.00", "111111"},
      Card(kAcctB, "444444", "    0.00", "    0.00", ' ', 'V')},
     {4},
     {0},
     1,
     {2, 4}},
    // The header matches every rule of the output pass (type '1', zero amounts, "RRRRRR") and is
    // a card item; it is kept, and record 1 is an ordinary sale that stays.
    {"header_record_never_examined",
     {Rec{'1', ' ', '9', ' ', '6', kAcctA, "    0.00", "    0.00", "RRRRRR"},
      Card(kAcctA, "222222", "   25.00")},
     {},
     {},
     0,
     {}},
    // Record 1 would pair with the header if the header were indexed.
    {"header_sale_not_paired_with_a_void",
     {Card(kAcctA, "111111", "   25.00"), Card(kAcctA, "111111", "  -25.00")},
     {},
     {},
     0,
     {}},
};

// ---------------------------------------------------------------------------------------------
// Authorization clean-up of the output pass: in a type '1' record above record 0 the first FS
// (0x1C) in bytes 82-87 and every byte after it become blanks. The test puts the record at the
// given number with gross "   10.00" and tip "    0.00" so that it stays, and reads its bytes
// 82-87 back from the output.
// ---------------------------------------------------------------------------------------------

struct AuthCleanCase {
    char type;
    int record_number;
    const char* auth_in;  // 6 bytes
    const char* auth_out;
};

inline const std::vector<AuthCleanCase> kAuthCleanCases = {
    {'1', 1,
     "12\x1c"
     "345",
     "12    "},
    {'1', 1,
     "\x1c"
     "23456",
     "      "},
    {'1', 1, "12345\x1c", "12345 "},
    {'1', 1, "123456", "123456"},
    {'2', 1,
     "12\x1c"
     "345",
     "12\x1c"
     "345"},  // not type '1': as it stands
    {'1', 0,
     "12\x1c"
     "345",
     "12\x1c"
     "345"},  // the header: as it stands
};

// ---------------------------------------------------------------------------------------------
// The 85-column item line (without the "\n" the report puts before it). Columns:
//   0-3 ref (117-120), 5-10 order (20-25), 12-13 '-' 15-16 '-' 18-19 date (9-14),
//   21-22 ':' 24-25 time (4-7), 28-34 gross column form, 36-42 tip column form,
//   44-47 server (90-93), 49-64 masked account (45-60), 66-69 expiry (102-105),
//   72-77 auth (82-87), 79-80 card type code, 82-84 line number "%03d"; blanks elsewhere.
// Fields left empty are blanks in the record.
// ---------------------------------------------------------------------------------------------

struct ItemLineCase {
    const char* ref;      // bytes 117-120
    const char* order;    // bytes 20-25
    const char* date;     // bytes 9-14
    const char* time;     // bytes 4-7
    const char* gross;    // bytes 69-76
    const char* tip;      // bytes 61-68
    const char* server;   // bytes 90-93
    const char* account;  // bytes 45-60
    const char* expiry;   // bytes 102-105
    const char* auth;     // bytes 82-87
    int line_number;
    const char* line;  // 85 characters
};

inline const std::vector<ItemLineCase> kItemLineCases = {
    {"0042", "001234", "121526", "1430", "   25.00", "    3.50", "0007", "4111111111111111", "1228", "123456",
     1,
     "0042"              // 0-3
     " "                 // 4
     "001234"            // 5-10
     " "                 // 11
     "12-15-26"          // 12-19
     " "                 // 20
     "14:30"             // 21-25
     "  "                // 26-27
     "  25.00"           // 28-34
     " "                 // 35
     "   3.50"           // 36-42
     " "                 // 43
     "0007"              // 44-47
     " "                 // 48
     "************1111"  // 49-64
     " "                 // 65
     "1228"              // 66-69
     "  "                // 70-71
     "123456"            // 72-77
     " "                 // 78
     "VI"                // 79-80
     " "                 // 81
     "001"},             // 82-84
    {"0043", "001235", "121526", "1431", "  -25.00", "    0.00", "0007", "5500000000000004", "0127", "654321",
     2,
     "0043"
     " "
     "001235"
     " "
     "12-15-26"
     " "
     "14:31"
     "  "
     "- 25.00"
     " "
     "    .00"
     " "
     "0007"
     " "
     "************0004"
     " "
     "0127"
     "  "
     "654321"
     " "
     "MC"
     " "
     "002"},
    // Blank reference, server and expiry; no card type code.
    {"", "001236", "010227", "0905", "    0.00", "    0.00", "", "6500123412341234", "", "RRRRRR", 0,
     "    "
     " "
     "001236"
     " "
     "01-02-27"
     " "
     "09:05"
     "  "
     "    .00"
     " "
     "    .00"
     " "
     "    "
     " "
     "************1234"
     " "
     "    "
     "  "
     "RRRRRR"
     " "
     "  "
     " "
     "000"},
    // Out of the exact range: 12345.67 shows "2345.67"; a tip of -1.50 shows "-  1.50".
    {"9999", "999999", "123126", "2359", "12345.67", "   -1.50", "1234", "6011000990139424", "0930", "000001",
     12,
     "9999"
     " "
     "999999"
     " "
     "12-31-26"
     " "
     "23:59"
     "  "
     "2345.67"
     " "
     "-  1.50"
     " "
     "1234"
     " "
     "************9424"
     " "
     "0930"
     "  "
     "000001"
     " "
     "DS"
     " "
     "012"},
};

}  // namespace pos::bqfix::oracle
