// Hand-worked cases for the CES link, the answer and error-answer images, the exchange journal,
// the check byte, the token-clearing image and the status block. Every expected byte here was
// derived from the written record and message layouts, not from the code under test, so these
// tables must never be regenerated from the implementation's output.
#pragma once

#include <string>
#include <vector>

namespace pos::cr::oracle {

using namespace std::string_literals;

// ---------------------------------------------------------------------------------------------
// Hand-written fragments, named only so that long expected texts stay readable. They are this
// file's own spelling of the layout, deliberately independent of any constant in the code.
// ---------------------------------------------------------------------------------------------

// 21 blanks then 24 zeros after "A014Y": 50 characters with the leading FS.
inline const std::string kVisaBlock =
    "\x1c"
    "A014Y"
    "                     "      // 21 blanks
    "000000000000000000000000";  // 24 zeros
// 45 blanks after "A014Y": 50 characters with the leading FS.
inline const std::string kMcBlock =
    "\x1c"
    "A014Y"
    "                                             ";  // 45 blanks
inline const std::string kTwentyBlanks = "                    ";
inline const std::string kEighteenBlanks = "                  ";  // answer bytes 79-96

// ---------------------------------------------------------------------------------------------
// CES request message
// ---------------------------------------------------------------------------------------------

struct CesRequestCase {
    const char* name;
    // the request record
    int card_input;         // 1 swiped, anything else keyed
    const char* account;    // keyed account number (empty when swiped)
    const char* expiry;     // keyed "MMYY"
    const char* track;      // swiped track 2 data, or keyed address text at 56
    const char* cvv_text;   // keyed card-verification text at 67 ("" when none)
    const char* amount;     // the 9-byte amount text as the terminal writes it
    const char* card_type;  // the card type code the lookup gives
    // the CES settings as held
    const char* merchant_nbr;
    const char* terminal_nbr;
    bool multi_trans;
    // STX + text + ETX + check byte; empty when the request cannot be built
    std::string expected_framed;
    const char* expected_error;
};

// Check bytes: XOR of (byte & 0x7F) over every byte after STX up to and including ETX.
inline const std::vector<CesRequestCase> kCesRequestCases = {
    {"keyed_visa_with_five_digit_zip", 0, "4111111111111111", "1227", "12345", "", "    25.00", "VI",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x1c"
         "12345    " +  // zip padded on the right to 9
         kTwentyBlanks +
         "\x03"
         "\x45",
     ""},
    // No address text: the trailing address item is left out altogether.
    {"keyed_visa_without_address", 0, "4111111111111111", "1227", "", "123", "    25.00", "VI",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x03"
         "\x68",
     ""},
    // Four characters are too few for address verification: same message as without address.
    {"keyed_visa_four_char_address_not_sent", 0, "4111111111111111", "1227", "1234", "", "    25.00", "VI",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x03"
         "\x68",
     ""},
    // The address text is trimmed before it is counted and padded.
    {"keyed_visa_address_trimmed", 0, "4111111111111111", "1227", "  12345  ", "", "    25.00", "VI",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x1c"
         "12345    " +
         kTwentyBlanks +
         "\x03"
         "\x45",
     ""},
    // An address filling all of 56-66 has no NUL; the read stops at 66, so the verification text
    // that follows at 67 must not run into it. Longer than 9, so it is not padded.
    {"keyed_visa_full_width_address_then_cvv", 0, "4111111111111111", "1227", "123 MAIN ST", "999",
     "    25.00", "VI", "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x1c"
         "123 MAIN ST" +
         kTwentyBlanks +
         "\x03"
         "\x48",
     ""},
    // Master Card: Visa/MC entry flags and its own block, but "00" (the "71" is keyed Visa only);
    // a 10-character address goes out unchanged.
    {"keyed_master_card_long_address", 0, "5500000000000004", "0628", "60601-1234", "", "   100.00", "MC",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "10000"
     "\x1c"
     "5500000000000004"
     "\x1c"
     "0628" +
         kMcBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "00"
         "\x1c"
         "60601-1234" +
         kTwentyBlanks +
         "\x03"
         "\x57",
     ""},
    // Swiped: the track instead of account + expiry, "90", "00", never an address item.
    {"swiped_visa", 1, "", "", "4111111111111111=27121011234567890", "", "    25.00", "VI", "123456789012",
     "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "p@HN"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111=27121011234567890" +
         kVisaBlock +
         "\x1c"
         "90"
         "\x1c"
         "2"
         "\x1c"
         "00"
         "\x03"
         "\x63",
     ""},
    {"swiped_master_card", 1, "", "", "5500000000000004=28061010000000000", "", "     7.99", "MC",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "p@HN"
     "\x1c"
     "11"
     "\x1c"
     "799"
     "\x1c"
     "5500000000000004=28061010000000000" +
         kMcBlock +
         "\x1c"
         "90"
         "\x1c"
         "2"
         "\x1c"
         "00"
         "\x03"
         "\x59",
     ""},
    // Any card other than Visa/MC: "@@" entry flags and no card block.
    {"swiped_amex_no_card_block", 1, "", "", "371449635398431=2712101123456", "", "    42.17", "AX",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "p@@N"
     "\x1c"
     "11"
     "\x1c"
     "4217"
     "\x1c"
     "371449635398431=2712101123456"
     "\x1c"
     "90"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x46",
     ""},
    // 45 cents is requested as the host's minimum of 100.
    {"keyed_discover_below_minimum", 0, "6011000000000004", "0930", "", "", "     0.45", "DS", "123456789012",
     "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "100"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x4a",
     ""},
    // Address verification is for any keyed card, not only Visa.
    {"keyed_amex_with_address", 0, "371449635398431", "0527", "90210", "", "    60.00", "AX", "123456789012",
     "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "6000"
     "\x1c"
     "371449635398431"
     "\x1c"
     "0527"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x1c"
     "90210    " +
         kTwentyBlanks +
         "\x03"
         "\x6b",
     ""},
    // The CES request has no refund: a return is refused, never sent as the sale its digits make.
    {"return_keyed_visa", 0, "4111111111111111", "1227", "", "", "   -12.50", "VI", "123456789012", "000001",
     false, "", "Refund Not Accepted"},
    {"amount_leading_zeros_dropped", 0, "6011000000000004", "0930", "", "", "  0025.00", "DS", "123456789012",
     "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x7c",
     ""},
    {"amount_exactly_one_dollar", 0, "6011000000000004", "0930", "", "", "     1.00", "DS", "123456789012",
     "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "100"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x4a",
     ""},
    {"amount_ninety_nine_cents_raised", 0, "6011000000000004", "0930", "", "", "     0.99", "DS",
     "123456789012", "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "100"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x4a",
     ""},
    // All nine amount bytes used: above the site's bound (9 999.99 unless set), refused unsent.
    {"amount_full_width", 0, "6011000000000004", "0930", "", "", "999999.99", "DS", "123456789012", "000001",
     false, "", "Amount Over Limit"},
    {"multi_trans_capable", 0, "4111111111111111", "1227", "", "", "    25.00", "VI", "123456789012",
     "000001", true,
     "\x02"
     "T."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x03"
         "\x79",
     ""},
    // Only a card input of 1 means swiped; 2 is treated as keyed.
    {"card_input_two_is_keyed", 2, "4111111111111111", "1227", "", "", "    25.00", "VI", "123456789012",
     "000001", false,
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x03"
         "\x68",
     ""},
    // Settings held shorter than their width get "0" in front.
    {"numbers_held_short_zero_padded", 0, "6011000000000004", "0930", "", "", "    25.00", "DS", "12345",
     "42", false,
     "\x02"
     "E."
     "000000012345"
     "000042"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x78",
     ""},
    // Settings held longer keep their last 12 / last 6 characters.
    {"numbers_held_long_keep_last", 0, "6011000000000004", "0930", "", "", "    25.00", "DS",
     "99123456789012", "12345678", false,
     "\x02"
     "E."
     "123456789012"
     "345678"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x76",
     ""},
    // A value already held at its width (right-aligned with blanks by the settings reader) goes
    // out unchanged, blanks included.
    {"numbers_held_blank_padded_unchanged", 0, "6011000000000004", "0930", "", "", "    25.00", "DS",
     "       12345", "    42", false,
     "\x02"
     "E."
     "       12345"
     "    42"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x68",
     ""},
    {"numbers_held_empty_all_zeros", 0, "6011000000000004", "0930", "", "", "    25.00", "DS", "", "", false,
     "\x02"
     "E."
     "000000000000"
     "000000"
     "\x1c"
     "l@@O@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "6011000000000004"
     "\x1c"
     "0930"
     "\x1c"
     "01"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03"
     "\x7f",
     ""},
    {"empty_amount_refused", 0, "4111111111111111", "1227", "", "", "", "VI", "123456789012", "000001", false,
     "", "Invalid Amount"},
    // Assumed: the amount is trimmed before the emptiness test, so nine blanks are as empty as
    // nothing (rather than being read as 0 and sent as the 100 minimum).
    {"blank_amount_refused", 0, "4111111111111111", "1227", "", "", "         ", "VI", "123456789012",
     "000001", false, "", "Invalid Amount"},
};

// ---------------------------------------------------------------------------------------------
// CES answer stored into the record (bytes 22-96)
// ---------------------------------------------------------------------------------------------

struct CesAnswerCase {
    const char* name;
    std::string response;           // the whole received text from STX through ETX
    int card_input;                 // of the request
    const char* card_type;          // lookup result ("" for none)
    const char* now;                // pinned local time "YYYY-MM-DD HH:MM"
    std::string expected_22_to_96;  // 75 bytes
};

// Every answer case below is for a request of type 3, so byte 24 reads 13 (0x0D).
inline constexpr int kCesAnswerRequestType = 3;

// The two characters after STX are the host's own and are skipped; "01" is used throughout.
// The date is field B's first characters followed by the current two-digit year, cut to six:
// the month and day come from the host, only the year from the clock (so "now" differs from
// field B on purpose).
inline const std::vector<CesAnswerCase> kCesAnswerCases = {
    {"approved_with_field_b",
     "\x02"
     "01"
     "AP123456"
     "\x1c"
     "0315"
     "\x1c"
     "REF9"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "  // 30
     "123456"
     "031526"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    {"declined_text_becomes_message",
     "\x02"
     "01"
     "DECLINED"
     "\x1c"
     "1104"
     "\x1c"
     "REF9"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "DECLINED                      "  // 30
     "      "                          // approval blank
     "110426"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    {"lower_case_ap_approves",
     "\x02"
     "01"
     "ap654321"
     "\x1c"
     "0101"
     "\x1c"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "654321"
     "010126"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    // No FS after field B: only its first 4 characters count (the ETX never reaches the date).
    {"field_b_unterminated_first_four",
     "\x02"
     "01"
     "AP123456"
     "\x1c"
     "031599ZZ"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "123456"
     "031526"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    // Field B closed by FS is taken whole; its first six characters already fill the date.
    {"field_b_terminated_taken_whole",
     "\x02"
     "01"
     "AP123456"
     "\x1c"
     "031599ZZ"
     "\x1c"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "123456"
     "031599"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    // Leading FS before field A and an empty field between A and B are skipped.
    {"leading_and_repeated_separators_skipped",
     "\x02"
     "01"
     "\x1c"
     "AP111111"
     "\x1c"
     "\x1c"
     "1231"
     "\x1c"
     "X"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "111111"
     "123126"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    {"swiped_input_type_is_byte_one",
     "\x02"
     "01"
     "AP222333"
     "\x1c"
     "0704"
     "\x1c"
     "\x03",
     1, "MC", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "222333"
     "070426"
     "0905"
     "\x01"
     "MC"
     "000" +
         kEighteenBlanks},
    {"card_input_two_is_keyed",
     "\x02"
     "01"
     "AP222333"
     "\x1c"
     "0704"
     "\x1c"
     "\x03",
     2, "MC", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "222333"
     "070426"
     "0905"
     "\x02"
     "MC"
     "000" +
         kEighteenBlanks},
    {"no_card_type_two_blanks",
     "\x02"
     "01"
     "AP222333"
     "\x1c"
     "0704"
     "\x1c"
     "\x03",
     0, "", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "222333"
     "070426"
     "0905"
     "\x02"
     "  "
     "000" +
         kEighteenBlanks},
    {"short_approval_is_no_code",
     "\x02"
     "01"
     "AP12"
     "\x1c"
     "0704"
     "\x1c"
     "\x03",
     0, "DS", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "Approval Without Code         "
     "      "
     "070426"
     "0905"
     "\x02"
     "DS"
     "000" +
         kEighteenBlanks},
    {"long_approval_cut_to_six",
     "\x02"
     "01"
     "AP12345678"
     "\x1c"
     "0704"
     "\x1c"
     "\x03",
     0, "DS", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED                      "
     "123456"
     "070426"
     "0905"
     "\x02"
     "DS"
     "000" +
         kEighteenBlanks},
    // 38-character refusal text cut to 30; another clock to catch a fixed year or time.
    {"long_decline_cut_to_thirty",
     "\x02"
     "01"
     "CALL CENTER FOR AUTH - REFER TO ISSUER"
     "\x1c"
     "0704"
     "\x1c"
     "\x03",
     1, "AX", "2031-01-31 23:59",
     "\x02\x00"s
     "\x0d"
     "ER"
     "CALL CENTER FOR AUTH - REFER T"  // first 30
     "      "
     "070431"
     "2359"
     "\x01"
     "AX"
     "000" +
         kEighteenBlanks},
};

// Cases resting on a reading of an loosely defined answer: field A with no FS after it runs to
// the end of the text. Assumed here: the ETX that closes the received text belongs to no field,
// and with nothing after field A, field B is empty, so the date is just the two-digit year,
// blank-padded to six. Kept apart so a differing but defensible reading does not masquerade as
// a fault in the main table.
inline const std::vector<CesAnswerCase> kCesAnswerAssumedCases = {
    {"field_a_only_no_field_b",
     "\x02"
     "01"
     "DECLINED"
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "DECLINED                      "
     "      "
     "26    "
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
};

// ---------------------------------------------------------------------------------------------
// The credit program's own error answer (bytes 22-96)
// ---------------------------------------------------------------------------------------------

struct ErrorAnswerCase {
    const char* name;
    const char* message;
    int card_input;
    int request_type;
    const char* card_type;
    const char* now;
    std::string expected_22_to_96;
};

inline const std::vector<ErrorAnswerCase> kErrorAnswerCases = {
    {"card_expired", "Card Expired", 0, 3, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "Card Expired                  "  // 12 + 18 blanks
     "000000"
     "110426"
     "0905"
     "\x02"
     "VI"
     "000" +
         kEighteenBlanks},
    // 40 characters: only the first 30 are kept. Type 4 answers as 14; swiped gives byte 1.
    {"forty_chars_cut_to_thirty", "Line Disconnect Waiting STX - Call Again", 1, 4, "MC", "2027-02-28 17:30",
     "\x02\x00"s
     "\x0e"
     "ER"
     "Line Disconnect Waiting STX - "
     "000000"
     "022827"
     "1730"
     "\x01"
     "MC"
     "000" +
         kEighteenBlanks},
    {"no_card_type_two_blanks", "Invalid Card Type", 0, 3, "", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "Invalid Card Type             "
     "000000"
     "110426"
     "0905"
     "\x02"
     "  "
     "000" +
         kEighteenBlanks},
    // Card input 2 is not "swiped"; midnight is "0000".
    {"card_not_accepted_keyed", "C1 Card Not Accepted", 2, 4, "C1", "2026-01-09 00:00",
     "\x02\x00"s
     "\x0e"
     "ER"
     "C1 Card Not Accepted          "
     "000000"
     "010926"
     "0000"
     "\x02"
     "C1"
     "000" +
         kEighteenBlanks},
    {"exactly_thirty_chars_no_padding", "Timed Out waiting final ENQ ok", 1, 3, "AX", "2026-12-31 23:59",
     "\x02\x00"s
     "\x0d"
     "ER"
     "Timed Out waiting final ENQ ok"
     "000000"
     "123126"
     "2359"
     "\x01"
     "AX"
     "000" +
         kEighteenBlanks},
};

// ---------------------------------------------------------------------------------------------
// Exchange journal records (128 bytes each, before the sender puts its address at 16-17)
// ---------------------------------------------------------------------------------------------

struct JournalCase {
    const char* name;
    std::string text;  // the text between STX and ETX
    char direction;    // '1' sent, '2' received
    const char* now;   // "YYYY-MM-DD HH:MM"
    std::vector<std::string> expected_records;
};

// Record: 4 blanks, HHMM, "5", MMDDYY, blank, "00", direction, chunk digit, "1", 105 characters
// of text blank-padded, CR LF.
inline const std::vector<JournalCase> kJournalCases = {
    // A CES answer text: each FS is written as a backslash.
    {"short_answer_fs_as_backslash",
     "01"
     "AP123456"
     "\x1c"
     "0315"
     "\x1c"
     "REF9",
     '2',
     "2026-11-04 09:05",
     {"    "
      "0905"
      "5"
      "110426"
      " "
      "00"
      "2"
      "0"
      "1"
      "01AP123456\\0315\\REF9"                                                                 // 20
      "                                                                                     "  // 85
      "\r\n"}},
    // The keyed Visa request (148 characters): two chunks, the cut falling inside the zeros.
    {"keyed_visa_request_two_chunks",
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x1c"
         "12345    " +
         kTwentyBlanks,
     '1',
     "2026-11-04 09:05",
     {"    "
      "0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "0"
      "1"
      "E.123456789012000001\\l@HO@H@@\\11\\2500\\4111111111111111\\1227\\A014Y"  // 65
      "                     "                                                    // 21
      "0000000000000000000"                                                      // 19
      "\r\n",
      "    "
      "0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "1"
      "1"
      "00000"                                                           // the last 5 zeros
      "\\01\\2\\71\\12345"                                              // 14
      "                        "                                        // 24 (zip pad + 20)
      "                                                              "  // 62 pad
      "\r\n"}},
    // 230 characters: chunks of 105, 105 and 20, the last blank-padded. The FS at 104 and 105
    // straddles the first cut, so it must be replaced before the text is cut.
    {"two_hundred_thirty_chars_three_chunks",
     "0123456789012345678901234567890123456789012345678901234567890123456789"  // 0-69
     "0123456789012345678901234567890123"                                      // 70-103
     "\x1c"
     "\x1c"                                                              // 104-105
     "6789012345678901234567890123456789012345678901234567890123456789"  // 106-169
     "0123456789012345678901234567890123456789"                          // 170-209
     "01234567890123456789",                                             // 210-229
     '1',
     "2031-01-31 23:59",
     {"    "
      "2359"
      "5"
      "013131"
      " "
      "00"
      "1"
      "0"
      "1"
      "0123456789012345678901234567890123456789012345678901234567890123456789"
      "0123456789012345678901234567890123"
      "\\"
      "\r\n",
      "    "
      "2359"
      "5"
      "013131"
      " "
      "00"
      "1"
      "1"
      "1"
      "\\"
      "6789012345678901234567890123456789012345678901234567890123456789"
      "0123456789012345678901234567890123456789"
      "\r\n",
      "    "
      "2359"
      "5"
      "013131"
      " "
      "00"
      "1"
      "2"
      "1"
      "01234567890123456789"
      "                                                                                     "  // 85
      "\r\n"}},
    // Exactly 105 characters: one full record, no empty second one.
    {"exactly_one_chunk",
     std::string(105, 'x'),
     '2',
     "2026-11-04 09:05",
     {"    "
      "0905"
      "5"
      "110426"
      " "
      "00"
      "2"
      "0"
      "1" +
      std::string(105, 'x') + "\r\n"}},
    // 106 characters: the second record holds one character.
    {"one_past_one_chunk",
     std::string(105, 'x') + "y",
     '2',
     "2026-11-04 09:05",
     {"    "
      "0905"
      "5"
      "110426"
      " "
      "00"
      "2"
      "0"
      "1" +
          std::string(105, 'x') + "\r\n",
      "    "
      "0905"
      "5"
      "110426"
      " "
      "00"
      "2"
      "1"
      "1"
      "y" +
          std::string(104, ' ') + "\r\n"}},
    // The chunk digit is the first digit of the chunk's index: the eleventh chunk (index 10)
    // is numbered "1" again.
    {"eleven_chunks_index_ten_reads_one",
     std::string(1050, 'z') + "E",
     '1',
     "2026-11-04 09:05",
     {"    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "0"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "1"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "2"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "3"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "4"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "5"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "6"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "7"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "8"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "9"
      "1" +
          std::string(105, 'z') + "\r\n",
      "    0905"
      "5"
      "110426"
      " "
      "00"
      "1"
      "1"
      "1"
      "E" +
          std::string(104, ' ') + "\r\n"}},
    // Nothing to journal: no record at all.
    {"empty_text_no_record", "", '1', "2026-11-04 09:05", {}},
};

// ---------------------------------------------------------------------------------------------
// Check byte
// ---------------------------------------------------------------------------------------------

struct LrcCase {
    const char* name;
    std::string text;
    unsigned char expected;
};

inline const std::vector<LrcCase> kLrcCases = {
    {"no_stx_is_zero", "abc\x03", 0x00},
    {"empty_text_is_zero", "", 0x00},
    // 0x61 ^ 0x62 ^ 0x63 ^ 0x03
    {"stx_abc_etx",
     "\x02"
     "abc"
     "\x03",
     0x63},
    // STX alone: nothing after it.
    {"stx_alone_is_zero", "\x02", 0x00},
    // Bytes before the first STX do not count.
    {"bytes_before_stx_ignored",
     "zz\x02"
     "abc"
     "\x03",
     0x63},
    // Bytes after the first ETX (the check byte itself, or noise) do not count.
    {"bytes_after_etx_ignored",
     "\x02"
     "abc"
     "\x03"
     "\x63"
     "q",
     0x63},
    // Without ETX every byte to the end counts: 0x61 ^ 0x62 ^ 0x63 = 0x60.
    {"no_etx_runs_to_end",
     "\x02"
     "abc",
     0x60},
    // Only the low seven bits count: 0xE1 is taken as 0x61.
    {"high_bit_masked",
     "\x02"
     "\xe1"
     "bc"
     "\x03",
     0x63},
    // A second STX after the first is an ordinary byte: 0x02 ^ 0x61 ^ 0x03 = 0x60.
    {"second_stx_counted",
     "\x02\x02"
     "a"
     "\x03",
     0x60},
    // The keyed Visa request with a zip, from STX through ETX.
    {"ces_keyed_visa_request",
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "l@HO@H@@"
     "\x1c"
     "11"
     "\x1c"
     "2500"
     "\x1c"
     "4111111111111111"
     "\x1c"
     "1227" +
         kVisaBlock +
         "\x1c"
         "01"
         "\x1c"
         "2"
         "\x1c"
         "71"
         "\x1c"
         "12345    " +
         kTwentyBlanks + "\x03",
     0x45},
    // The swiped Amex request.
    {"ces_swiped_amex_request",
     "\x02"
     "E."
     "123456789012"
     "000001"
     "\x1c"
     "p@@N"
     "\x1c"
     "11"
     "\x1c"
     "4217"
     "\x1c"
     "371449635398431=2712101123456"
     "\x1c"
     "90"
     "\x1c"
     "2"
     "\x1c"
     "00"
     "\x03",
     0x46},
};

// ---------------------------------------------------------------------------------------------
// Token-clearing image (258 bytes) and status block (91 bytes)
// ---------------------------------------------------------------------------------------------

// "21000", terminal as three digits, "00", eleven blanks (21 characters), then 237 zero bytes.
inline const std::string kTokenClearTerminal4 = std::string(
                                                    "21000"
                                                    "004"
                                                    "00"
                                                    "           ") +
                                                std::string(237, '\0');
inline const std::string kTokenClearTerminal17 = std::string(
                                                     "21000"
                                                     "017"
                                                     "00"
                                                     "           ") +
                                                 std::string(237, '\0');

// Little-endian words 91, 4, 0, 0, 0; then the text in 81 bytes, NUL-filled.
inline const std::string kStatusBlockCreditAuthInitialized =
    "\x5b\x00"
    "\x04\x00"
    "\x00\x00"
    "\x00\x00"
    "\x00\x00"s +
    std::string("Credit Auth Initialized") +  // 23 characters
    std::string(58, '\0');                    // 81 - 23

}  // namespace pos::cr::oracle
