// Hand-worked cases for the NDC link: purchase, return and check verification requests, the
// answers stored into the credit record, and the reading of a check's MICR line. Every byte was
// derived from the written message and record layouts, not from the code under test: never
// regenerate these tables from the implementation.
#pragma once

#include <string>
#include <vector>

namespace pos::cr::oracle {

using namespace std::string_literals;

inline const std::string kNdcEighteenBlanks = "                  ";  // answer bytes 79-96

// The "NDC" settings as the settings object holds them, and the general "Check Verification
// Accepted" switch.
struct NdcSettings {
    const char* bank_id;
    const char* merchant_nbr;
    const char* terminal_type;
    const char* industry_code;
    bool allow_duplicates;
    const char* check_merchant_nbr;
    const char* check_bank_id;
    const char* check_terminal_type;
    const char* check_service;
    bool check_verification_accepted;
};

// The reader's defaults, with check verification accepted.
inline constexpr NdcSettings kNdcDefaults = {"095000", "2929",   "SN2", "F",    true,
                                             "4113",   "095000", "SN2", "NONE", true};

struct NdcRequestCase {
    const char* name;
    int card_input;            // 1 swiped, anything else keyed
    const char* account;       // keyed account number at 30
    const char* expiry;        // keyed "MMYY" at 51
    const char* track;         // swiped track, keyed address text, or "C0"/"C1" and the MICR line
    const char* amount;        // the 9-byte amount text as the terminal writes it
    const char* card_type;     // the card type code the lookup gives
    int same_kind_waiting;     // waiting requests of this one's kind (Amex or not), this one included
    const char* today_mmddyy;  // the clock's date, sent in check requests
    NdcSettings settings;
    // STX + text + ETX + check byte; empty when the request cannot be built
    std::string expected_framed;
    const char* expected_error;
};

// Check bytes: XOR of (byte & 0x7F) over every byte after STX up to and including ETX.
inline const std::vector<NdcRequestCase> kNdcRequestCases = {
    // Keyed Visa with an address text: entry "17", "aY", and the address before "aF".
    {"keyed_visa_purchase_with_address", 0, "4111111111111111", "1227", "12345", "    25.00", "VI", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "17"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "2712"  // MMYY 1227 sent as YYMM
     "\x1c"
     "2500"
     "\x1c\x1c"
     "aY"
     "\x1c"
     "12345"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x57",
     ""},
    // Card input 2 is keyed as well.
    {"card_input_two_keyed_visa_with_address", 2, "4111111111111111", "1227", "12345", "    25.00", "VI", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "17"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "2712"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "aY"
     "\x1c"
     "12345"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x57",
     ""},
    // The address text is trimmed before it is sent.
    {"keyed_visa_address_trimmed", 0, "4111111111111111", "1227", "  12345  ", "    25.00", "VI", 1, "110426",
     kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "17"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "2712"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "aY"
     "\x1c"
     "12345"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x57",
     ""},
    // No address: "00", still "aY" (a Visa purchase), item 20 only its FS.
    {"keyed_visa_purchase_without_address", 0, "4111111111111111", "1227", "", "    25.00", "VI", 1, "110426",
     kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "2712"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "aY"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x60",
     ""},
    // Blanks only: empty once trimmed, so no address verification.
    {"keyed_visa_blank_address_is_none", 0, "4111111111111111", "1227", "     ", "    25.00", "VI", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "2712"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "aY"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x60",
     ""},
    // Master Card with an address: "00", no "aY", the address not sent.
    {"keyed_master_card_purchase_with_address", 0, "5500000000000004", "0628", "12345", "    25.00", "MC", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "5500000000000004"
     "\x1c"
     "2806"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x53",
     ""},
    // A return: "RETURN REQ", "20" before anything else, the sign gone from the amount, four FS
    // for item 18, no address and no FS for items 20 and 23. 0805 goes out as 0508.
    {"keyed_visa_return_expiry_swapped", 0, "4111111111111111", "0805", "12345", "   -12.34", "VI", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "RETURN REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "20"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "0508"
     "\x1c"
     "1234"
     "\x1c\x1c"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x03"
     "\x53",
     ""},
    // Swiped: the track instead of account and expiry, "2", entry "00"; a Visa purchase still
    // carries "aY".
    {"swiped_visa_purchase", 1, "", "", "4111111111111111=27121011234567890", "    25.00", "VI", 1, "110426",
     kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "4111111111111111=27121011234567890"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "aY"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x75",
     ""},
    {"swiped_master_card_return", 1, "", "", "5500000000000004=28061010000000000", "    -7.99", "MC", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "RETURN REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "20"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "5500000000000004=28061010000000000"
     "\x1c"
     "799"
     "\x1c\x1c"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x03"
     "\x74",
     ""},
    // Duplicates not allowed: "0".
    {"duplicates_off",
     0,
     "5500000000000004",
     "0628",
     "",
     "    25.00",
     "MC",
     1,
     "110426",
     {"095000", "2929", "SN2", "F", false, "4113", "095000", "SN2", "NONE", true},
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "0"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "5500000000000004"
     "\x1c"
     "2806"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x56",
     ""},
    // Two of this kind waiting, this one included: more-requests "1".
    {"two_of_a_kind_waiting", 0, "5500000000000004", "0628", "", "    25.00", "MC", 2, "110426", kNdcDefaults,
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "5"
     "1"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "5500000000000004"
     "\x1c"
     "2806"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x52",
     ""},
    // Bank number held longer than 6: its last 6. Terminal type held shorter than 3: a blank in
    // front. Another industry code and merchant number, sent as held; 50 cents as "050".
    {"bank_long_terminal_short",
     0,
     "5500000000000004",
     "0628",
     "",
     "     0.50",
     "MC",
     1,
     "110426",
     {"1234567", "88776655", "N2", "R", true, "4113", "095000", "SN2", "NONE", true},
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "234567"
     "88776655"
     "\x1c"
     " N2"
     "00"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "5500000000000004"
     "\x1c"
     "2806"
     "\x1c"
     "050"
     "\x1c\x1c"
     "\x1c"
     "\x1c"
     "aR"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x0b",
     ""},
    // Bank number held shorter than 6: "0" in front. Terminal type longer than 3: its last 3.
    {"bank_short_terminal_long",
     0,
     "5500000000000004",
     "0628",
     "",
     "    25.00",
     "MC",
     1,
     "110426",
     {"95000", "2929", "XSN2", "F", true, "4113", "095000", "SN2", "NONE", true},
     "\x02"
     "*02"
     "PURCHASE REQ"
     "\x1c"
     "095000"
     "2929"
     "\x1c"
     "SN2"
     "00"
     "30"
     "5"
     "0"
     "\x1c"
     "200100"
     "7"
     "00000"
     "\x1c"
     "5500000000000004"
     "\x1c"
     "2806"
     "\x1c"
     "2500"
     "\x1c\x1c"
     "\x1c"
     "\x1c"
     "aF"
     "\x1c\x1c\x1c\x1c"
     "\x1c"
     "\x03"
     "\x53",
     ""},
    {"amount_without_point_refused", 0, "4111111111111111", "1227", "", "     2500", "VI", 1, "110426",
     kNdcDefaults, "", "Invalid Amount"},
    {"amount_empty_refused", 0, "4111111111111111", "1227", "", "", "VI", 1, "110426", kNdcDefaults, "",
     "Invalid Amount"},

    // Checks. "C0", "T", transit, "T", account, "T", check number: "98" and "1".
    {"check_c0_transit_account_number", 0, "", "", "C0T123456789T0012345678T1001", "    25.00", "C0", 1,
     "110426", kNdcDefaults,
     "\x02"
     "*02"
     "CHECK VERIFY REQ"
     "\x1c"
     "095000"
     "4113"
     "\x1c"
     "SN2"
     "04570"
     "0"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "123456789"
     "0012345678"
     "\x1c"
     "98"
     "\x1c"
     "110426"
     "\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c"
     "1"
     "\x1c"
     "1001"
     "\x1c"
     "\x03"
     "\x0d",
     ""},
    // "C1": "99" and "2"; another date.
    {"check_c1", 0, "", "", "C1T123456789T0012345678T1001", "    25.00", "C1", 1, "013127", kNdcDefaults,
     "\x02"
     "*02"
     "CHECK VERIFY REQ"
     "\x1c"
     "095000"
     "4113"
     "\x1c"
     "SN2"
     "04570"
     "0"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "123456789"
     "0012345678"
     "\x1c"
     "99"
     "\x1c"
     "013127"
     "\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c"
     "2"
     "\x1c"
     "1001"
     "\x1c"
     "\x03"
     "\x09",
     ""},
    // The service named exactly so (misspelling included) takes "03640"; the more-requests
    // indicator works for checks as well.
    {"check_global_service_two_waiting",
     0,
     "",
     "",
     "C0T123456789T0012345678T1001",
     "    25.00",
     "C0",
     2,
     "110426",
     {"095000", "2929", "SN2", "F", true, "4113", "095000", "SN2", "Global Payayments Check", true},
     "\x02"
     "*02"
     "CHECK VERIFY REQ"
     "\x1c"
     "095000"
     "4113"
     "\x1c"
     "SN2"
     "03640"
     "1"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "123456789"
     "0012345678"
     "\x1c"
     "98"
     "\x1c"
     "110426"
     "\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c"
     "1"
     "\x1c"
     "1001"
     "\x1c"
     "\x03"
     "\x0b",
     ""},
    // Compared without regard to case.
    {"check_global_service_upper_case",
     0,
     "",
     "",
     "C0T123456789T0012345678T1001",
     "    25.00",
     "C0",
     1,
     "110426",
     {"095000", "2929", "SN2", "F", true, "4113", "095000", "SN2", "GLOBAL PAYAYMENTS CHECK", true},
     "\x02"
     "*02"
     "CHECK VERIFY REQ"
     "\x1c"
     "095000"
     "4113"
     "\x1c"
     "SN2"
     "03640"
     "0"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "123456789"
     "0012345678"
     "\x1c"
     "98"
     "\x1c"
     "110426"
     "\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c"
     "1"
     "\x1c"
     "1001"
     "\x1c"
     "\x03"
     "\x0a",
     ""},
    // The correctly spelled name is some other service: "04570". The check numbers are padded
    // as the card ones are, and the purchase numbers are not used.
    {"check_correct_spelling_other_service_padding",
     0,
     "",
     "",
     "C0T123456789T0012345678T1001",
     "    25.00",
     "C0",
     1,
     "110426",
     {"111111", "2222", "333", "F", true, "77", "95000", "N2", "Global Payments Check", true},
     "\x02"
     "*02"
     "CHECK VERIFY REQ"
     "\x1c"
     "095000"
     "77"
     "\x1c"
     " N2"
     "04570"
     "0"
     "\x1c"
     "200100"
     "2"
     "00000"
     "\x1c"
     "123456789"
     "0012345678"
     "\x1c"
     "98"
     "\x1c"
     "110426"
     "\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c"
     "1"
     "\x1c"
     "1001"
     "\x1c"
     "\x03"
     "\x79",
     ""},
    {"check_verification_off_refused",
     0,
     "",
     "",
     "C0T123456789T0012345678T1001",
     "    25.00",
     "C0",
     1,
     "110426",
     {"095000", "2929", "SN2", "F", true, "4113", "095000", "SN2", "NONE", false},
     "",
     "Check Auth Not Allowed"},
    {"check_amount_without_point_refused", 0, "", "", "C0T123456789T0012345678T1001", "     2500", "C0", 1,
     "110426", kNdcDefaults, "", "Invalid Amount"},
};

// ---------------------------------------------------------------------------------------------
// Answer stored into the record (bytes 22-96)
// ---------------------------------------------------------------------------------------------

struct NdcAnswerCase {
    const char* name;
    bool check;                     // a check verification answer (fields 2/3/4, not 2/6/8)
    std::string response;           // the whole received text from STX through ETX
    int card_input;                 // of the request
    const char* card_type;          // card-type lookup of the request
    const char* now;                // pinned local time "YYYY-MM-DD HH:MM"
    std::string expected_22_to_96;  // 75 bytes
};

// Every answer case is for a request of type 3, so byte 24 reads 13 (0x0D). Bytes 79-96 are the
// request's own; the cases assume the request was laid with blanks there. The host's date and
// time field ("MMDDYYHHMM", two characters, the three-character result) differs from "now" on
// purpose, so that a clock where the host's value belongs shows.
inline constexpr int kNdcAnswerRequestType = 3;

inline const std::vector<NdcAnswerCase> kNdcAnswerCases = {
    // Empty fields 3-5 and 7 still count: the sixth and eighth are where they should be.
    {"approved_000_with_approval", false,
     "\x02"
     "01"
     "\x1c"
     " APPROVED 654321 "
     "\x1c\x1c\x1c"
     "\x1c"
     "110326101500000"
     "\x1c"
     "\x1c"
     "654321"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED 654321               "  // trimmed, 15 + 15 blanks
     "654321"
     "110326"
     "1015"
     "\x02"
     "VI"
     "000" +
         kNdcEighteenBlanks},
    // "008" is its own code.
    {"result_008_is_id", false,
     "\x02"
     "01"
     "\x1c"
     "CALL FOR ID"
     "\x1c"
     "X"
     "\x1c"
     "X"
     "\x1c"
     "X"
     "\x1c"
     "110326101500008"
     "\x1c"
     "X"
     "\x1c"
     "777777"
     "\x03",
     1, "MC", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ID"
     "CALL FOR ID                   "
     "777777"
     "110326"
     "1015"
     "\x01"
     "MC"
     "000" +
         kNdcEighteenBlanks},
    // Any other result refuses; with no eighth field the approval number stays blank.
    {"result_005_refused_no_eighth_field", false,
     "\x02"
     "01"
     "\x1c"
     "DECLINED"
     "\x1c\x1c\x1c"
     "\x1c"
     "110326101500005"
     "\x1c"
     "X"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "DECLINED                      "
     "      "
     "110326"
     "1015"
     "\x02"
     "VI"
     "000" +
         kNdcEighteenBlanks},
    // An eighth field of 5 characters refuses an otherwise approved answer.
    {"eighth_field_five_chars_refused", false,
     "\x02"
     "01"
     "\x1c"
     "APPROVED"
     "\x1c\x1c\x1c"
     "\x1c"
     "110326101500000"
     "\x1c"
     "\x1c"
     "12345"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "APPROVED                      "
     "      "
     "110326"
     "1015"
     "\x02"
     "VI"
     "000" +
         kNdcEighteenBlanks},
    // A sixth field longer than 15 still reads its result at characters 13-15.
    {"sixth_field_longer_than_fifteen", false,
     "\x02"
     "01"
     "\x1c"
     "APPROVED"
     "\x1c\x1c\x1c"
     "\x1c"
     "11032610150000099"
     "\x1c"
     "\x1c"
     "1234567"
     "\x03",
     0, "DS", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "123456"
     "110326"
     "1015"
     "\x02"
     "DS"
     "000" +
         kNdcEighteenBlanks},
    // No sixth field: refused, date and time from the clock, the card type from the lookup.
    {"no_sixth_field_local_time", false,
     "\x02"
     "01"
     "\x1c"
     "CALL CENTER"
     "\x1c"
     "X"
     "\x03",
     1, "VI", "2031-01-31 23:59",
     "\x02\x00"s
     "\x0d"
     "ER"
     "CALL CENTER                   "
     "      "
     "013131"
     "2359"
     "\x01"
     "VI"
     "000" +
         kNdcEighteenBlanks},
    // A single field: the start message "Auth Error" stays.
    {"single_field_auth_error", false,
     "\x02"
     "01"
     "\x03",
     0, "MC", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "Auth Error                    "
     "      "
     "110426"
     "0905"
     "\x02"
     "MC"
     "000" +
         kNdcEighteenBlanks},
    // A message longer than 30 characters is cut after trimming.
    {"long_message_cut_to_thirty", false,
     "\x02"
     "01"
     "\x1c"
     "  APPROVED - THANK YOU FOR YOUR BUSINESS"
     "\x1c\x1c\x1c"
     "\x1c"
     "110326101500000"
     "\x1c"
     "\x1c"
     "654321"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED - THANK YOU FOR YOUR "  // first 30 after trimming
     "654321"
     "110326"
     "1015"
     "\x02"
     "VI"
     "000" +
         kNdcEighteenBlanks},
    // Check answers: message in field 2, date/time/result in field 3, approval in field 4.
    {"check_approved_fields_2_3_4", true,
     "\x02"
     "01"
     "\x1c"
     "CHECK OK"
     "\x1c"
     "110326101500000"
     "\x1c"
     "888888"
     "\x03",
     0, "C0", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "CHECK OK                      "
     "888888"
     "110326"
     "1015"
     "\x02"
     "C0"
     "000" +
         kNdcEighteenBlanks},
    {"check_refused_005", true,
     "\x02"
     "01"
     "\x1c"
     "CHECK DECLINED"
     "\x1c"
     "110326101500005"
     "\x03",
     0, "C1", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "CHECK DECLINED                "
     "      "
     "110326"
     "1015"
     "\x02"
     "C1"
     "000" +
         kNdcEighteenBlanks},
    // A purchase answer laid out in check positions would approve; read as a purchase, field 6
    // is missing and the answer refused.
    {"purchase_reader_ignores_check_positions", false,
     "\x02"
     "01"
     "\x1c"
     "CHECK OK"
     "\x1c"
     "110326101500000"
     "\x1c"
     "888888"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "CHECK OK                      "
     "      "
     "110426"
     "0905"
     "\x02"
     "VI"
     "000" +
         kNdcEighteenBlanks},
};

// Resting on a reading of the text, kept apart so that a differing but defensible reading does
// not pass for a fault in the main table. Assumed: a sixth field shorter than 15 characters is
// not used at all, so the date and time come from the clock; and the eighth field's approval
// number is stored whatever the code (it is read as its own field, the code being refused only
// by the sixth).
inline const std::vector<NdcAnswerCase> kNdcAnswerAssumedCases = {
    {"sixth_field_fourteen_chars_refused", false,
     "\x02"
     "01"
     "\x1c"
     "APPROVED"
     "\x1c\x1c\x1c"
     "\x1c"
     "11032610150000"
     "\x1c"
     "\x1c"
     "654321"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "APPROVED                      "
     "654321"
     "110426"
     "0905"
     "\x02"
     "VI"
     "000" +
         kNdcEighteenBlanks},
};

// ---------------------------------------------------------------------------------------------
// MICR line into transit, account and check number
// ---------------------------------------------------------------------------------------------

struct MicrCase {
    const char* micr;
    const char* transit;
    const char* account;
    const char* check_number;
};

inline const std::vector<MicrCase> kMicrCases = {
    {"C0T123456789T0012345678T1001", "123456789", "0012345678", "1001"},
    // No "T" after the code: the first piece starts right after it.
    {"C1123456789T555T77", "123456789", "555", "77"},
    // Only one leading "T" is skipped: the second makes an empty transit number.
    {"C0TT222T333", "", "222", "333"},
    // Without a code, the leading "T" is still skipped.
    {"T111T222T333", "111", "222", "333"},
    // Blanks around the line are trimmed first.
    {"   C0T111T222T333   ", "111", "222", "333"},
    // Pieces after the third are ignored; a trailing "T" adds nothing.
    {"C0T111T222T333T444", "111", "222", "333"},
    {"C0T111T222T333T", "111", "222", "333"},
    // Fewer pieces leave the rest empty.
    {"C0T111T222", "111", "222", ""},
    {"C0T111", "111", "", ""},
    // "C2" is not skipped: it is part of the first piece.
    {"C2T111T222T333", "C2", "111", "222"},
    {"", "", "", ""},
    {"    ", "", "", ""},
};

}  // namespace pos::cr::oracle
