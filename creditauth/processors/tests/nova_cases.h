// Hand-worked cases for the NOVA link: the framed request and the answer stored into the credit
// record. Every byte was derived from the written message and record layouts, not from the code
// under test: never regenerate these tables from the implementation.
#pragma once

#include <string>
#include <vector>

namespace pos::cr::oracle {

using namespace std::string_literals;

inline const std::string kNovaEighteenBlanks = "                  ";  // answer bytes 79-96

// The "NOVA" settings as the settings object holds them ("Market Segment" already cut to its
// first character).
struct NovaSettings {
    const char* bank_id;
    const char* terminal_nbr;
    const char* vendor_id;
    const char* market_segment;
};

inline constexpr NovaSettings kNovaDefaults = {"401205", "99977776", "NB", "R"};

struct NovaRequestCase {
    const char* name;
    int card_input;             // 1 swiped, anything else keyed
    const char* account;        // keyed account number at 30
    const char* expiry;         // keyed "MMYY" at 51
    const char* track;          // swiped track, or keyed address text at 56
    const char* amount;         // the 9-byte amount text as the terminal writes it
    const char* card_type;      // the card type code the lookup gives
    int waiting;                // all waiting requests, this one included
    bool dialled_first_number;  // false: the modem fell back to number #2
    const char* order_number;   // text at 115
    const char* further_data;   // text at 122
    NovaSettings settings;
    // STX + text + ETX + check byte; empty when the request cannot be built
    std::string expected_framed;
    const char* expected_error;
};

// Check bytes: XOR of (byte & 0x7F) over every byte after STX up to and including ETX.
// A 7-character order number fills its field; those rows leave the further data empty so that
// the text read at 115 ends where the field does.
inline const std::vector<NovaRequestCase> kNovaRequestCases = {
    {"swiped_sale", 1, "", "", "4111111111111111=27121011234567890", "    25.00", "VI", 1, true, "", "",
     kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "  // further data "%4.4s" of nothing
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x29",
     ""},
    // Keyed: account "=" expiry as held (no swap); no address, indicator "0".
    {"keyed_sale", 0, "4111111111111111", "1227", "", "    25.00", "VI", 1, true, "", "", kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "01"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=1227"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x19",
     ""},
    {"swiped_return", 1, "", "", "4111111111111111=27121011234567890", "   -12.34", "VI", 1, true, "", "",
     kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "06"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "1234"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x2c",
     ""},
    // Card input 2 is keyed: a keyed return is "07". The address text goes out with "3".
    {"keyed_return_with_address", 2, "4111111111111111", "1227", "12345", "   -12.34", "VI", 1, true, "", "",
     kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "07"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=1227"
     "\x1c"
     "1234"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "3"
     "\x1c"
     "12345"
     "\x1e"
     "\x03"
     "\x32",
     ""},
    // The address and the account number are trimmed.
    {"keyed_sale_fields_trimmed", 0, " 4111111111111111 ", "1227", "  12345  ", "    25.00", "VI", 1, true,
     "", "", kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "01"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=1227"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "3"
     "\x1c"
     "12345"
     "\x1e"
     "\x03"
     "\x37",
     ""},
    // Two requests waiting: "#"; the call runs on number #2: dial digit "1".
    {"two_waiting_second_number", 1, "", "", "4111111111111111=27121011234567890", "    25.00", "VI", 2,
     false, "", "", kNovaDefaults,
     "\x02"
     "#"
     "ANV0000"
     "00"
     "1"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x21",
     ""},
    // An American Express card: "1" after the further data, right-aligned in four.
    {"amex_further_data", 1, "", "", "371449635398431=2712101123456", "    25.00", "AX", 1, true, "", "7",
     kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "371449635398431=2712101123456"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "   7"
     "1"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x04",
     ""},
    {"further_data_full_width", 1, "", "", "4111111111111111=27121011234567890", "    25.00", "VI", 1, true,
     "", "AB12", kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "AB12"
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x29",
     ""},
    // Segment "G": four blanks and the order number right-aligned in eight, instead of the
    // further data and the American Express digit.
    {"segment_g_order_number",
     1,
     "",
     "",
     "371449635398431=2712101123456",
     "    25.00",
     "AX",
     1,
     true,
     "1234567",
     "",
     {"401205", "99977776", "NB", "G"},
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VG"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "371449635398431=2712101123456"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     " 1234567"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x17",
     ""},
    {"segment_g_short_order_number",
     0,
     "4111111111111111",
     "1227",
     "",
     "    25.00",
     "VI",
     1,
     true,
     "42",
     "AB",
     {"401205", "99977776", "NB", "G"},
     "\x02"
     "*"
     "ANV0000"
     "01"
     "0"
     "NB"
     "NB"
     "VG"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=1227"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "      42"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x0a",
     ""},
    // Settings cut or right-aligned by their formats: vendor "%2.2s", bank "%6.6s" (first
    // characters, blanks in front when short); the terminal number as held.
    {"settings_formats",
     1,
     "",
     "",
     "4111111111111111=27121011234567890",
     "    25.00",
     "VI",
     1,
     true,
     "",
     "",
     {"4012", "1234567890123456", "N", "R"},
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     " N"
     "VR"
     "T "
     "  4012"
     "1234567890123456"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x47",
     ""},
    {"settings_longer_cut_to_first",
     1,
     "",
     "",
     "4111111111111111=27121011234567890",
     "    25.00",
     "VI",
     1,
     true,
     "",
     "",
     {"4012059", "99977776", "NBX", "R"},
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "2500"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x29",
     ""},
    // All nine amount characters are read: the last cent of a large refund is kept.
    {"refund_full_width_amount", 1, "", "", "4111111111111111=27121011234567890", "-10000.05", "VI", 1, true,
     "", "", kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "06"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "1000005"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x1c",
     ""},
    {"sale_full_width_amount", 1, "", "", "4111111111111111=27121011234567890", "999999.99", "VI", 1, true,
     "", "", kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "99999999"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x2e",
     ""},
    // 50 cents: whole part "0".
    {"amount_under_one_dollar", 1, "", "", "4111111111111111=27121011234567890", "     0.50", "VI", 1, true,
     "", "", kNovaDefaults,
     "\x02"
     "*"
     "ANV0000"
     "00"
     "0"
     "NB"
     "NB"
     "VR"
     "T "
     "401205"
     "99977776"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "050"
     "\x1c"
     "000"
     "\x1c"
     "    "
     "0"
     "0"
     "000000"
     "\x1c\x1e"
     "0"
     "\x1e"
     "\x03"
     "\x1b",
     ""},
    {"amount_without_point_refused", 1, "", "", "4111111111111111=27121011234567890", "     2500", "VI", 1,
     true, "", "", kNovaDefaults, "", "Invalid Amount"},
    {"amount_empty_refused", 1, "", "", "4111111111111111=27121011234567890", "", "VI", 1, true, "", "",
     kNovaDefaults, "", "Invalid Amount"},
};

// ---------------------------------------------------------------------------------------------
// Answer stored into the record (bytes 22-96)
// ---------------------------------------------------------------------------------------------

struct NovaAnswerCase {
    const char* name;
    std::string response;           // the whole received text from STX through ETX
    int card_input;                 // of the request
    const char* card_type;          // card-type lookup of the account number
    const char* now;                // pinned local time "YYYY-MM-DD HH:MM"
    std::string expected_22_to_96;  // 75 bytes
};

// Every answer case is for a request of type 3, so byte 24 reads 13 (0x0D). Bytes 79-96 are the
// request's own; the cases assume the request was laid with blanks there. Counting from the STX
// at 0: code 1-2, approval 6-11, date 12-17, time 18-21 (of 18-23). The host's date and time
// differ from "now" on purpose.
inline constexpr int kNovaAnswerRequestType = 3;

inline const std::vector<NovaAnswerCase> kNovaAnswerCases = {
    // The message lies between the second and third FS; an RS after the third does not matter.
    {"aa_approved_message_between_fs",
     "\x02"
     "AA"
     "001"
     "654321"
     "110326"
     "101559"
     "\x1c"
     "REF123"
     "\x1c"
     " APPROVED "
     "\x1c"
     "X"
     "\x1e"
     "Y"
     "\x03",
     1, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "654321"
     "110326"
     "1015"
     "\x01"
     "VI"
     "000" +
         kNovaEighteenBlanks},
    // Lower-case "aa" refuses, but the approval number, date and time are still read.
    {"aa_lower_case_refused",
     "\x02"
     "aa"
     "001"
     "654321"
     "110326"
     "101559"
     "\x1c"
     "REF123"
     "\x1c"
     "CALL"
     "\x1c"
     "X"
     "\x03",
     0, "MC", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "CALL                          "
     "654321"
     "110326"
     "1015"
     "\x02"
     "MC"
     "000" +
         kNovaEighteenBlanks},
    // Counting stops at the first RS: the third FS after it is not seen, so no message.
    {"rs_before_third_fs_no_message",
     "\x02"
     "AA"
     "001"
     "654321"
     "110326"
     "101559"
     "\x1c"
     "REF123"
     "\x1c"
     "APPROVED"
     "\x1e"
     "\x1c"
     "X"
     "\x03",
     1, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "                              "
     "654321"
     "110326"
     "1015"
     "\x01"
     "VI"
     "000" +
         kNovaEighteenBlanks},
    // Only two FS: the message is empty.
    {"third_fs_missing_no_message",
     "\x02"
     "AA"
     "001"
     "654321"
     "110326"
     "101559"
     "\x1c"
     "REF123"
     "\x1c"
     "APPROVED"
     "\x03",
     1, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "                              "
     "654321"
     "110326"
     "1015"
     "\x01"
     "VI"
     "000" +
         kNovaEighteenBlanks},
    {"no_fs_at_all_no_message",
     "\x02"
     "AA"
     "001"
     "654321"
     "110326"
     "101559"
     "APPROVED"
     "\x03",
     0, "DS", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "                              "
     "654321"
     "110326"
     "1015"
     "\x02"
     "DS"
     "000" +
         kNovaEighteenBlanks},
    // 10 characters: a short answer, the text as the message, approval, date and time blank.
    {"short_ten_chars",
     "\x02"
     "DECLINED 5"
     "\x03",
     1, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "DECLINED 5                    "
     "      "
     "      "
     "    "
     "\x01"
     "VI"
     "000" +
         kNovaEighteenBlanks},
    // 16 characters is still short, even when it begins "AA".
    {"short_sixteen_chars",
     "\x02"
     "AA CALL FOR AUTH"
     "\x03",
     0, "AX", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "AA CALL FOR AUTH              "
     "      "
     "      "
     "    "
     "\x02"
     "AX"
     "000" +
         kNovaEighteenBlanks},
};

}  // namespace pos::cr::oracle
