// Hand-worked cases for the VisaNet link: the framed request, the answer stored into the credit
// record, and the journal records of a request. Every byte was derived from the written message,
// record and journal layouts, not from the code under test: never regenerate these tables from
// the implementation.
#pragma once

#include <string>
#include <vector>

namespace pos::cr::oracle {

using namespace std::string_literals;

inline const std::string kVisaNetEighteenBlanks = "                  ";  // answer bytes 79-96

// The "VisaNet" settings the request uses, as the settings object holds them.
struct VisaNetSettings {
    const char* acquirer_bin;
    const char* merchant_nbr;
    const char* store_nbr;
    const char* terminal_nbr;
    const char* device_code;
    const char* industry_code;
    const char* currency_code;
    const char* country_code;
    const char* merchant_zip;
    const char* time_zone;
    const char* category_code;
    const char* requested_aci;
};

inline constexpr VisaNetSettings kVisaNetSite = {"123456", "987654321098", "0001",      "0002", "D",    "F",
                                                 "840",    "840",          "553440000", "705",  "5812", "Y"};

struct VisaNetRequestCase {
    const char* name;
    int card_input;       // 1 swiped, anything else keyed
    const char* account;  // keyed account number at 30
    const char* expiry;   // keyed "MMYY" at 51
    const char* track;    // swiped track 2 data at 56
    const char* amount;   // the 9-byte amount text as the terminal writes it
    int transaction_nbr;  // the number the transaction counter hands out for this request
    bool more_requests;   // more than one request waiting
    int resend_count;     // given to the formatter
    VisaNetSettings settings;
    // STX + text + ETX + check byte; empty when the request cannot be built
    std::string expected_framed;
    const char* expected_error;
};

// Check bytes: XOR of (byte & 0x7F) over every byte after STX up to and including ETX.
// The fixed part, 63 characters up to and including "@", is written field by field in each row.
inline const std::vector<VisaNetRequestCase> kVisaNetRequestCases = {
    // Swiped, one request waiting, the counter at 999.
    {"swiped_k0_transaction_999", 1, "", "", "4111111111111111=27121011234567890", "    25.00", 999, false, 0,
     kVisaNetSite,
     "\x02"
     "K0."
     "123456"
     "987654321098"
     "0001"
     "0002"
     "D"
     "F"
     "840"
     "840"
     "553440000"
     "00"
     "705"
     "5812"
     "Y"
     "0999"
     "54"
     "@"
     "D"
     "4111111111111111=27121011234567890"
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x1e",
     ""},
    // Keyed: "T", account, FS, expiry as held, FS, then the three FS.
    {"keyed_k0_transaction_1", 0, "4111111111111111", "1227", "", "    25.00", 1, false, 0, kVisaNetSite,
     "\x02"
     "K0."
     "123456"
     "987654321098"
     "0001"
     "0002"
     "D"
     "F"
     "840"
     "840"
     "553440000"
     "00"
     "705"
     "5812"
     "Y"
     "0001"
     "54"
     "@"
     "T"
     "4111111111111111"
     "\x1c"
     "1227"
     "\x1c"
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x0a",
     ""},
    // Card input 2 is keyed; the account number is trimmed. More requests waiting: "K2.".
    {"keyed_k2_more_waiting", 2, " 5500000000000004 ", "0628", "", "     0.45", 42, true, 0, kVisaNetSite,
     "\x02"
     "K2."
     "123456"
     "987654321098"
     "0001"
     "0002"
     "D"
     "F"
     "840"
     "840"
     "553440000"
     "00"
     "705"
     "5812"
     "Y"
     "0042"
     "54"
     "@"
     "T"
     "5500000000000004"
     "\x1c"
     "0628"
     "\x1c"
     "\x1c\x1c\x1c"
     "045"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x32",
     ""},
    // A non-zero resend count given to the formatter: "64".
    {"resend_count_one", 1, "", "", "4111111111111111=27121011234567890", "    25.00", 999, false, 1,
     kVisaNetSite,
     "\x02"
     "K0."
     "123456"
     "987654321098"
     "0001"
     "0002"
     "D"
     "F"
     "840"
     "840"
     "553440000"
     "00"
     "705"
     "5812"
     "Y"
     "0999"
     "64"
     "@"
     "D"
     "4111111111111111=27121011234567890"
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x1d",
     ""},
    // Number settings held short get "0" in front; a short ZIP gets blanks after it.
    {"settings_held_short",
     1,
     "",
     "",
     "4111111111111111=27121011234567890",
     "    25.00",
     7,
     false,
     0,
     {"1234", "12345", "1", "2", "D", "F", "84", "84", "55344", "5", "581", "Y"},
     "\x02"
     "K0."
     "001234"
     "000000012345"
     "0001"
     "0002"
     "D"
     "F"
     "084"
     "084"
     "55344    "
     "00"
     "005"
     "0581"
     "Y"
     "0007"
     "54"
     "@"
     "D"
     "4111111111111111=27121011234567890"
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x17",
     ""},
    // Settings held longer keep their last characters; the one-character ones their first.
    {"settings_held_long",
     1,
     "",
     "",
     "4111111111111111=27121011234567890",
     "    25.00",
     123,
     false,
     0,
     {"99123456", "99987654321098", "00001", "00002", "DX", "FR", "0840", "0840", "1234567890", "0705",
      "05812", "YN"},
     "\x02"
     "K0."
     "123456"
     "987654321098"
     "0001"
     "0002"
     "D"
     "F"
     "840"
     "840"
     "234567890"
     "00"
     "705"
     "5812"
     "Y"
     "0123"
     "54"
     "@"
     "D"
     "4111111111111111=27121011234567890"
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x14",
     ""},
    // Settings held at their width with blanks (as the reader's right-aligning formats leave a
    // short registry value) pass unchanged, blanks included.
    {"settings_held_blank_padded_unchanged",
     1,
     "",
     "",
     "4111111111111111=27121011234567890",
     "    25.00",
     5,
     false,
     0,
     {"  1234", "       12345", "   1", "   2", "D", "F", " 84", " 84", "553440000", "  5", " 581", "Y"},
     "\x02"
     "K0."
     "  1234"
     "       12345"
     "   1"
     "   2"
     "D"
     "F"
     " 84"
     " 84"
     "553440000"
     "00"
     "  5"
     " 581"
     "Y"
     "0005"
     "54"
     "@"
     "D"
     "4111111111111111=27121011234567890"
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x15",
     ""},
    {"amount_without_point_refused", 1, "", "", "4111111111111111=27121011234567890", "     2500", 1, false,
     0, kVisaNetSite, "", "Invalid Amount"},
    {"amount_empty_refused", 1, "", "", "4111111111111111=27121011234567890", "", 1, false, 0, kVisaNetSite,
     "", "Invalid Amount"},
};

// The swiped track goes out as stored, not trimmed (unlike the keyed fields and every other
// link's track). Kept apart: it rests on that one word, and a trimmed track would also move the
// card number in the journal.
inline const std::vector<VisaNetRequestCase> kVisaNetRequestAssumedCases = {
    {"swiped_track_not_trimmed", 1, "", "", "4111111111111111=27121011234567890 ", "    25.00", 999, false, 0,
     kVisaNetSite,
     "\x02"
     "K0."
     "123456"
     "987654321098"
     "0001"
     "0002"
     "D"
     "F"
     "840"
     "840"
     "553440000"
     "00"
     "705"
     "5812"
     "Y"
     "0999"
     "54"
     "@"
     "D"
     "4111111111111111=27121011234567890 "
     "\x1c\x1c\x1c"
     "2500"
     "\x1c\x1c\x1c\x1c\x1c\x1c"
     "\x03"
     "\x3e",
     ""},
};

// ---------------------------------------------------------------------------------------------
// Answer stored into the record (bytes 22-96)
// ---------------------------------------------------------------------------------------------

struct VisaNetAnswerCase {
    const char* name;
    std::string response;           // the whole received text from STX through ETX
    int card_input;                 // of the request
    const char* card_type;          // card-type lookup of the account number
    const char* now;                // pinned local time "YYYY-MM-DD HH:MM"
    std::string expected_22_to_96;  // 75 bytes
};

// Every answer case is for a request of type 3, so byte 24 reads 13 (0x0D). Bytes 79-96 are the
// request's own; the cases assume the request was laid with blanks there. Counting from the STX
// at 0: 17 characters of the host's own, result 18-19, approval 20-25, date 26-31, time 32-37
// (first 4 kept), message 38-53. The host's date and time differ from "now" on purpose.
inline constexpr int kVisaNetAnswerRequestType = 3;

inline const std::vector<VisaNetAnswerCase> kVisaNetAnswerCases = {
    {"result_00_approved",
     "\x02"
     "K0.00010002099954"  // 17
     "00"
     "654321"
     "110326"
     "101559"
     " AUTH APPROVED  "  // 16
     "\x03",
     1, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "AUTH APPROVED                 "
     "654321"
     "110326"
     "1015"
     "\x01"
     "VI"
     "000" +
         kVisaNetEighteenBlanks},
    {"result_85_approved",
     "\x02"
     "K0.00010002099954"
     "85"
     "123456"
     "110326"
     "235900"
     "NO REASON TO DEC"
     "\x03",
     0, "MC", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "AP"
     "NO REASON TO DEC              "
     "123456"
     "110326"
     "2359"
     "\x02"
     "MC"
     "000" +
         kVisaNetEighteenBlanks},
    // Any other result refuses; the approval field is still copied as sent.
    {"result_05_refused",
     "\x02"
     "K0.00010002099954"
     "05"
     "000000"
     "110326"
     "101559"
     "    DECLINED    "
     "\x03",
     0, "VI", "2026-11-04 09:05",
     "\x02\x00"s
     "\x0d"
     "ER"
     "DECLINED                      "
     "000000"
     "110326"
     "1015"
     "\x02"
     "VI"
     "000" +
         kVisaNetEighteenBlanks},
    // Only 16 characters of message are read, whatever follows before ETX.
    {"message_sixteen_of_more",
     "\x02"
     "K0.00010002099954"
     "00"
     "654321"
     "110326"
     "101559"
     "APPROVED 1234567"
     "89"
     "\x03",
     1, "DS", "2031-01-31 23:59",
     "\x02\x00"s
     "\x0d"
     "AP"
     "APPROVED 1234567              "
     "654321"
     "110326"
     "1015"
     "\x01"
     "DS"
     "000" +
         kVisaNetEighteenBlanks},
};

// ---------------------------------------------------------------------------------------------
// Journal records of a request (128 bytes each, before the sender puts its address at 16-17)
// ---------------------------------------------------------------------------------------------

struct VisaNetJournalCase {
    const char* name;
    const char* request_case;  // the row of kVisaNetRequestCases whose text is journaled
    const char* now;           // "YYYY-MM-DD HH:MM"
    std::vector<std::string> expected_records;
};

// Record: 4 blanks, HHMM, "5", MMDDYY, blank, "00", "1" (sent), piece digit, "1", 105 characters
// of text with FS written "\", blank-padded, CR LF. The card number's first digit is at record
// byte 85 (21 + the 64 characters before it in the text), where the deposit writer reads it.
inline const std::vector<VisaNetJournalCase> kVisaNetJournalCases = {
    // 111 characters: the first piece ends with the amount, the six FS make the second.
    {"swiped_request_card_at_85",
     "swiped_k0_transaction_999",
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
      "K0."
      "123456"
      "987654321098"
      "0001"
      "0002"
      "D"
      "F"
      "840"
      "840"
      "553440000"
      "00"
      "705"
      "5812"
      "Y"
      "0999"
      "54"
      "@"
      "D"                                   // 64 characters so far: the card number starts at record byte 85
      "4111111111111111=27121011234567890"  // 34
      "\\\\\\"
      "2500"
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
      "\\\\\\\\\\\\"
      "                                                                                                  "
      " "  // 99
      "\r\n"}},
    // 99 characters: one record, 6 blanks of padding.
    {"keyed_request_card_at_85",
     "keyed_k0_transaction_1",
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
      "K0."
      "123456"
      "987654321098"
      "0001"
      "0002"
      "D"
      "F"
      "840"
      "840"
      "553440000"
      "00"
      "705"
      "5812"
      "Y"
      "0001"
      "54"
      "@"
      "T"  // 64 characters so far: the card number starts at record byte 85
      "4111111111111111"
      "\\"
      "1227"
      "\\"
      "\\\\\\"
      "2500"
      "\\\\\\\\\\\\"
      "      "
      "\r\n"}},
};

}  // namespace pos::cr::oracle
