// Hand-worked cases for the American Express link: the framed request and the answer stored
// into the credit record. Every byte was derived from the written message and record layouts,
// not from the code under test: never regenerate these tables from the implementation.
#pragma once

#include <string>
#include <vector>

namespace pos::cr::oracle {

using namespace std::string_literals;

inline const std::string kAmxEighteenBlanks = "                  ";  // answer bytes 79-96

// ---------------------------------------------------------------------------------------------
// Request message: "15", merchant (10), FS, card, FS, amount with its point
// ---------------------------------------------------------------------------------------------

struct AmxRequestCase {
    const char* name;
    int card_input;            // 1 swiped, anything else keyed
    const char* account;       // keyed account number at 30
    const char* expiry;        // keyed "MMYY" at 51
    const char* track;         // swiped track 2 data at 56
    const char* amount;        // the 9-byte amount text as the terminal writes it
    const char* merchant_nbr;  // the "AMX" "Merchant Nbr" as the settings hold it
    // STX + text + ETX + check byte; empty when the request cannot be built
    std::string expected_framed;
    const char* expected_error;
};

// Check bytes: XOR of (byte & 0x7F) over every byte after STX up to and including ETX.
inline const std::vector<AmxRequestCase> kAmxRequestCases = {
    // Swiped: "A" and the track, and only one FS before the amount (no expiry item).
    {"swiped_track_one_fs", 1, "", "", "371449635398431=2712101123456", "    25.00", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "A371449635398431=2712101123456"
     "\x1c"
     "25.00"
     "\x03"
     "\x5a",
     ""},
    {"keyed_account_and_expiry", 0, "371449635398431", "1227", "", "    25.00", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "25.00"
     "\x03"
     "\x4d",
     ""},
    // Only a card input of 1 means swiped: 2 sends the keyed form.
    {"card_input_two_is_keyed", 2, "371449635398431", "1227", "", "    25.00", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "25.00"
     "\x03"
     "\x4d",
     ""},
    // Blanks around the track are not sent.
    {"swiped_track_trimmed", 1, "", "", "  371449635398431=2712101123456  ", "    25.00", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "A371449635398431=2712101123456"
     "\x1c"
     "25.00"
     "\x03"
     "\x5a",
     ""},
    {"keyed_fields_trimmed", 0, " 371449635398431 ", " 1227", "", "    25.00", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "25.00"
     "\x03"
     "\x4d",
     ""},
    // A merchant number held with 5 characters gets five "0" in front.
    {"merchant_held_five_zero_padded", 0, "371449635398431", "1227", "", "    25.00", "12345",
     "\x02"
     "15"
     "0000012345"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "25.00"
     "\x03"
     "\x4d",
     ""},
    // Held with 12 characters: its last 10 go out.
    {"merchant_held_twelve_last_ten", 0, "371449635398431", "1227", "", "    25.00", "123456789012",
     "\x02"
     "15"
     "3456789012"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "25.00"
     "\x03"
     "\x4d",
     ""},
    // Held at its width, right-aligned with blanks as the settings reader leaves a 5-digit
    // value: unchanged, blanks included.
    {"merchant_held_ten_with_blanks_unchanged", 0, "371449635398431", "1227", "", "    25.00", "     12345",
     "\x02"
     "15"
     "     12345"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "25.00"
     "\x03"
     "\x5d",
     ""},
    // 45 cents: the whole part is "0".
    {"amount_under_one_dollar", 0, "371449635398431", "1227", "", "     0.45", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "@371449635398431"
     "\x1c"
     "1227"
     "\x1c"
     "0.45"
     "\x03"
     "\x7b",
     ""},
    // A third decimal is dropped, not rounded.
    {"amount_third_decimal_dropped", 1, "", "", "371449635398431=2712101123456", " 1234.567", "1234567890",
     "\x02"
     "15"
     "1234567890"
     "\x1c"
     "A371449635398431=2712101123456"
     "\x1c"
     "1234.56"
     "\x03"
     "\x5a",
     ""},
    {"amount_without_point_refused", 0, "371449635398431", "1227", "", "     2500", "1234567890", "",
     "Invalid Amount"},
    {"amount_empty_refused", 0, "371449635398431", "1227", "", "", "1234567890", "", "Invalid Amount"},
};

// ---------------------------------------------------------------------------------------------
// Answer stored into the record (bytes 22-96)
// ---------------------------------------------------------------------------------------------

struct AmxAnswerCase {
    const char* name;
    std::string response;           // the whole received text from STX through ETX
    int card_input;                 // of the request
    const char* card_type;          // card-type lookup of the account number
    const char* now;                // pinned local time "YYYY-MM-DD HH:MM"
    std::string expected_22_to_96;  // 75 bytes
};

// Every answer case is for a request of type 3, so byte 24 reads 13 (0x0D). Bytes 79-96 are the
// request's own; the cases assume the request was laid with blanks there.
inline constexpr int kAmxAnswerRequestType = 3;

inline const std::vector<AmxAnswerCase> kAmxAnswerCases = {
    // 15 characters beginning "AP": approved, the approval number from the tenth character,
    // and the whole text as the message.
    {"fifteen_chars_ap_upper",
     "\x02"
     "APPROVED 123456"
     "\x03",
     1, "AX", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED 123456               "  // 15 + 15 blanks
     "123456"
     "110426"
     "0905"
     "\x01"
     "AX"
     "000" +
         kAmxEighteenBlanks},
    // "ap" in lower case approves as well; keyed gives input type 2.
    {"fifteen_chars_ap_lower",
     "\x02"
     "approved 654321"
     "\x03",
     0, "AX", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "approved 654321               "
     "654321"
     "110426"
     "0905"
     "\x02"
     "AX"
     "000" +
         kAmxEighteenBlanks},
    // The blanks around the text are trimmed before its length is judged.
    {"surrounding_blanks_trimmed_then_fifteen",
     "\x02"
     "  APPROVED 123456 "
     "\x03",
     1, "AX", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED 123456               "
     "123456"
     "110426"
     "0905"
     "\x01"
     "AX"
     "000" +
         kAmxEighteenBlanks},
    // 16 characters beginning "AP": refused, the text as the message, a blank approval number.
    {"sixteen_chars_ap_refused",
     "\x02"
     "APPROVED  123456"
     "\x03",
     1, "AX", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "APPROVED  123456              "  // 16 + 14 blanks
     "      "
     "110426"
     "0905"
     "\x01"
     "AX"
     "000" +
         kAmxEighteenBlanks},
    // 15 characters that do not begin "AP".
    {"fifteen_chars_decline",
     "\x02"
     "DECLINED - CALL"
     "\x03",
     0, "AX", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "DECLINED - CALL               "
     "      "
     "110426"
     "0905"
     "\x02"
     "AX"
     "000" +
         kAmxEighteenBlanks},
    // 42 characters: the message keeps the first 30; another clock to catch a fixed date.
    {"long_decline_cut_to_thirty",
     "\x02"
     "CARD DECLINED - PICK UP CARD - CALL CENTER"
     "\x03",
     1, "AX", "2031-01-31 23:59",
     "\x02\x00"s
     "\x0d"
     "ER"
     "CARD DECLINED - PICK UP CARD -"
     "      "
     "013131"
     "2359"
     "\x01"
     "AX"
     "000" +
         kAmxEighteenBlanks},
};

}  // namespace pos::cr::oracle
