// Hand-worked cases for the Paymentech links: credit, check verification, debit and stored-value
// (gift) requests as framed for the host, and the answers stored into the terminal credit record.
// Every byte was derived from the written message and record layouts, not from the code under
// test: never regenerate these tables from the implementation.
//
// Check bytes: XOR of (byte & 0x7F) over every byte after STX up to and including ETX.
#pragma once

#include <string>
#include <vector>

namespace pos::cr::oracle {

using namespace std::string_literals;

// The "Paymentech" settings as the settings object holds them: "%4.4s", "%12.12s", "%3.3s", so a
// short registry value is already right-aligned with blanks and is sent that way.
struct PaymentechSettings {
    const char* client_nbr;    // 4 characters
    const char* merchant_nbr;  // 12 characters
    const char* terminal_nbr;  // 3 characters
};

inline constexpr PaymentechSettings kPmtDefaults = {"0123", "700000001234", "001"};
// Registry values "12", "98765" and "1".
inline constexpr PaymentechSettings kPmtHeldShort = {"  12", "       98765", "  1"};

// One request as the terminal wrote it into its credit record. Every text is laid at its record
// offset up to a terminating NUL; a row sets at most one of text_129 and text_130 (they overlap),
// and text_76 only with a track shorter than 20 characters (it lies inside the track field).
struct PaymentechRequestCase {
    const char* name = "";
    const char* link = "credit";             // "credit", "check", "debit" or "gift"
    int card_input = 0;                      // word at 25: 1 swiped, anything else keyed
    const char* account = "";                // 30, keyed credit card number
    const char* expiry = "";                 // 51, keyed "MMYY"
    const char* track = "";                  // 56: track 2 data, keyed address text (11-byte field), or
                                             // "C0"/"C1", one more character and the MICR text (59)
    const char* cvv = "";                    // 67, keyed card-verification text
    const char* amount = "";                 // 97, the 9-byte amount text as the terminal writes it
    const char* transaction_code = "";       // 27
    const char* order_nbr = "";              // 115
    const char* further_data = "";           // 122, at most 4 characters
    char byte_128 = '\0';                    // stored-value flag
    const char* text_129 = "";               // check amount, first debit field
    const char* text_146 = "";               // second debit field
    const char* text_163 = "";               // cash-back amount
    const char* text_130 = "";               // stored-value codes "74" and "77"
    const char* text_76 = "";                // stored-value code "78"
    int waiting = 1;                         // requests waiting, this one included
    int transaction_number = 1;              // the counter value this request takes
    const char* answer_reference = nullptr;  // the terminal's last stored-value answer reference
    PaymentechSettings settings = kPmtDefaults;
    // STX + text + ETX + check byte; empty when the request cannot be built
    std::string expected_framed = {};
    const char* expected_error = "";
};

// ---------------------------------------------------------------------------------------------
// Credit requests ("K.")
// ---------------------------------------------------------------------------------------------

inline const std::vector<PaymentechRequestCase> kPmtCreditRequestCases = {
    // Track sent between "03" and one FS; no address or verification text for a swiped card, so
    // the four FS, the two FS and nothing more.
    {.name = "credit_swiped_purchase",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "    25.00",
     .transaction_number = 7,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "007"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4111111111111111=27121010000012300000"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "\x03"
                        "\x42"s},
    // Keyed: account, FS, expiry, FS; the address text after the four FS; verification text 2
    // gives "CVPI2" and its FS.
    {.name = "credit_keyed_address_cvpi2",
     .card_input = 0,
     .account = "4111111111111111",
     .expiry = "1227",
     .track = "12345",
     .cvv = "2",
     .amount = "    25.00",
     .transaction_number = 8,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "008"
                        "F"
                        "02"
                        "1"
                        "02"
                        "4111111111111111"
                        "\x1c"
                        "1227"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "12345"
                        "\x1c\x1c"
                        "CVPI2"
                        "\x1c"
                        "\x03"
                        "\x7e"s},
    // Card input 2 is keyed too. No address: six FS in a row. A three-digit text: "CVPI1VF", the
    // length digit 3, the digits. The further data at 122 follows the fixed text.
    {.name = "credit_keyed_cvv_three_digits_further_data",
     .card_input = 2,
     .account = "5454545454545454",
     .expiry = "0328",
     .cvv = "123",
     .amount = "   100.00",
     .further_data = "A1B2",
     .transaction_number = 9,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "009"
                        "F"
                        "02"
                        "1"
                        "02"
                        "5454545454545454"
                        "\x1c"
                        "0328"
                        "\x1c"
                        "100.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "A1B2"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "CVPI1VF"
                        "3"
                        "123"
                        "\x1c"
                        "\x03"
                        "\x62"s},
    // An address text that fills its 11 bytes (no NUL before 67) stops at 66: the verification
    // text at 67 is not part of it. Four digits: length digit 4.
    {.name = "credit_keyed_address_fills_field",
     .card_input = 0,
     .account = "4111111111111111",
     .expiry = "1227",
     .track = "12345678901",
     .cvv = "4567",
     .amount = "    10.00",
     .transaction_number = 10,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "010"
                        "F"
                        "02"
                        "1"
                        "02"
                        "4111111111111111"
                        "\x1c"
                        "1227"
                        "\x1c"
                        "10.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "12345678901"
                        "\x1c\x1c"
                        "CVPI1VF"
                        "4"
                        "4567"
                        "\x1c"
                        "\x03"
                        "\x57"s},
    // A "-" in the amount field: kind "06" and the amount without its sign.
    {.name = "credit_refund_kind_06_without_sign",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "   -12.50",
     .transaction_number = 12,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "012"
                        "F"
                        "06"
                        "1"
                        "03"
                        "4111111111111111=27121010000012300000"
                        "\x1c"
                        "12.50"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "\x03"
                        "\x43"s},
    // Two requests waiting (this one and one more): indicator "2". Counter 999 as three digits.
    {.name = "credit_two_waiting_counter_999",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "    25.00",
     .waiting = 2,
     .transaction_number = 999,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "2"
                        "000"
                        "999"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4111111111111111=27121010000012300000"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "\x03"
                        "\x4f"s},
    // Settings held short go out as held: the blanks stay, no "0" is put in front.
    {.name = "credit_settings_held_short_keep_blanks",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "    25.00",
     .transaction_number = 14,
     .settings = kPmtHeldShort,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "  12"
                        "       98765"
                        "  1"
                        "1"
                        "000"
                        "014"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4111111111111111=27121010000012300000"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "\x03"
                        "\x55"s},
    // 0.50: the whole part is empty after the blanks and zero go, and is sent as "0".
    {.name = "credit_amount_under_one",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "     0.50",
     .transaction_number = 15,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "015"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4111111111111111=27121010000012300000"
                        "\x1c"
                        "0.50"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "\x03"
                        "\x73"s},
    // One digit after the point: that digit and "0".
    {.name = "credit_amount_one_cent_digit",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "     12.5",
     .transaction_number = 17,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "017"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4111111111111111=27121010000012300000"
                        "\x1c"
                        "12.50"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "\x03"
                        "\x42"s},
    {.name = "credit_amount_without_point",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "     2500",
     .transaction_number = 16,
     .expected_error = "Invalid Amount"},
    {.name = "credit_amount_sign_only",
     .card_input = 1,
     .track = "4111111111111111=27121010000012300000",
     .amount = "        -",
     .transaction_number = 16,
     .expected_error = "Invalid Amount"},
};

// Resting on a reading of the words "its first four characters read as the number 2": "0002"
// reads as 2 and gives "CVPI2" (a text compare with "2" would send "CVPI1VF40002").
inline const std::vector<PaymentechRequestCase> kPmtCreditRequestAssumedCases = {
    {.name = "credit_keyed_cvv_0002_reads_as_two",
     .card_input = 0,
     .account = "4111111111111111",
     .expiry = "1227",
     .cvv = "0002",
     .amount = "    25.00",
     .transaction_number = 11,
     .expected_framed = "\x02"
                        "K."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "011"
                        "F"
                        "02"
                        "1"
                        "02"
                        "4111111111111111"
                        "\x1c"
                        "1227"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "0020000000200000.000000"
                        "\x1c\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "CVPI2"
                        "\x1c"
                        "\x03"
                        "\x47"s},
};

// ---------------------------------------------------------------------------------------------
// Check verification ("M."), debit and stored value ("L.")
// ---------------------------------------------------------------------------------------------

// Assumed for the MICR text at 59: "the text from the second character after the first T" is
// read literally, so one character between the "T" and the account (a blank here) is skipped.
// The leading "T" of the line is the third character of the track field and so is not read.
inline const std::vector<PaymentechRequestCase> kPmtCheckRequestCases = {
    // Account (up to "U"), GS, transit (before the first "T"); the amount at 129 before the one
    // at 97, both as whole part, point, cents.
    {.name = "check_micr_with_u",
     .link = "check",
     .track = "C0T021000021T 1234567890U0101",
     .amount = "    45.00",
     .text_129 = "40.00",
     .transaction_number = 20,
     .expected_framed = "\x02"
                        "M."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "020"
                        "F"
                        "35"
                        "05"
                        "CK"
                        "1234567890"
                        "\x1d"
                        "021000021"
                        "\x1c\x1c\x1c"
                        "0"
                        "00"
                        "\x1c"
                        "0000"
                        "\x1c"
                        "40.00"
                        "\x1c"
                        "45.00"
                        "\x1c"
                        "00000000"
                        "\x03"
                        "\x5a"s},
    // No "U": the account part is empty, GS and transit still follow. Two waiting: "2".
    {.name = "check_micr_without_u",
     .link = "check",
     .track = "C1T021000021T 1234567890 0101",
     .amount = "    12.34",
     .text_129 = "7.5",
     .waiting = 2,
     .transaction_number = 21,
     .expected_framed = "\x02"
                        "M."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "2"
                        "000"
                        "021"
                        "F"
                        "35"
                        "05"
                        "CK"
                        "\x1d"
                        "021000021"
                        "\x1c\x1c\x1c"
                        "0"
                        "00"
                        "\x1c"
                        "0000"
                        "\x1c"
                        "7.50"
                        "\x1c"
                        "12.34"
                        "\x1c"
                        "00000000"
                        "\x03"
                        "\x6a"s},
};

inline const std::vector<PaymentechRequestCase> kPmtDebitRequestCases = {
    // The two fields right-aligned in 16 ("%16s"); cash back "20" read as a number, "%8.2f",
    // blanks trimmed.
    {.name = "debit_with_cash_back",
     .link = "debit",
     .card_input = 1,
     .track = "4000000000000002=27121010000000000000",
     .amount = "    60.00",
     .transaction_code = "02",
     .text_129 = "1234567890ABCDEF",
     .text_146 = "FFFF012345",
     .text_163 = "20",
     .transaction_number = 30,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "030"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4000000000000002=27121010000000000000"
                        "\x1c"
                        "60.00"
                        "\x1c"
                        "00000000"
                        "\x1c"
                        "1234567890ABCDEF"
                        "      FFFF012345"
                        "\x1c"
                        "20.00"
                        "\x1c"
                        "\x03"
                        "\x46"s},
    // No cash-back text: 0, written "0.00".
    {.name = "debit_without_cash_back",
     .link = "debit",
     .card_input = 1,
     .track = "4000000000000002=27121010000000000000",
     .amount = "    35.00",
     .transaction_code = "02",
     .text_129 = "ABCDEF",
     .text_146 = "0123456789ABCDEF",
     .text_163 = "",
     .transaction_number = 31,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "031"
                        "F"
                        "02"
                        "1"
                        "03"
                        "4000000000000002=27121010000000000000"
                        "\x1c"
                        "35.00"
                        "\x1c"
                        "00000000"
                        "\x1c"
                        "          ABCDEF"
                        "0123456789ABCDEF"
                        "\x1c"
                        "0.00"
                        "\x1c"
                        "\x03"
                        "\x73"s},
};

// Reference block with order number "123456" and further data "7": "123456" and 17 zeros cut to
// 15 = "123456000000000"; "7" right-aligned in 4 then ten zeros, cut to 10 = "   7000000" (for
// "78" without the alignment: "7000000000").
inline const std::vector<PaymentechRequestCase> kPmtGiftRequestCases = {
    // Swiped "70": flag "N", "0101", six FS and one more for the swiped card.
    {.name = "gift_70_swiped",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001=49121010000",
     .amount = "    25.00",
     .transaction_code = "70",
     .order_nbr = "123456",
     .further_data = "7",
     .transaction_number = 40,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "040"
                        "F"
                        "70"
                        "2"
                        "03"
                        "6035710000000001=49121010000"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "N"
                        "0101"
                        "\x1c\x1c\x1c\x1c\x1c\x1c"
                        "\x1c"
                        "\x03"
                        "\x13"s},
    // "73" with "Y" at 128: flag "Y", "0000", seven FS, "PRY", FS.
    {.name = "gift_73_flag_y_swiped",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001=49121010000",
     .amount = "    15.00",
     .transaction_code = "73",
     .order_nbr = "123456",
     .further_data = "7",
     .byte_128 = 'Y',
     .transaction_number = 41,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "041"
                        "F"
                        "73"
                        "2"
                        "03"
                        "6035710000000001=49121010000"
                        "\x1c"
                        "15.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "Y"
                        "0000"
                        "\x1c\x1c\x1c\x1c\x1c\x1c"
                        "\x1c"
                        "PRY"
                        "\x1c"
                        "\x03"
                        "\x42"s},
    // "73" without the flag, keyed: flag "N", six FS only, "PRY" and FS all the same.
    {.name = "gift_73_no_flag_keyed",
     .link = "gift",
     .card_input = 0,
     .track = "6035710000000001",
     .amount = "    15.00",
     .transaction_code = "73",
     .order_nbr = "123456",
     .further_data = "7",
     .transaction_number = 42,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "042"
                        "F"
                        "73"
                        "2"
                        "02"
                        "6035710000000001"
                        "\x1c"
                        "1249"
                        "\x1c"
                        "15.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "N"
                        "0000"
                        "\x1c\x1c\x1c\x1c\x1c\x1c"
                        "PRY"
                        "\x1c"
                        "\x03"
                        "\x5a"s},
    // "74": FS, FS and the text at 130 right-aligned in 6; no further FS for the swiped card.
    // Two waiting: "2".
    {.name = "gift_74_swiped_two_waiting",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001=49121010000",
     .amount = "    20.00",
     .transaction_code = "74",
     .order_nbr = "123456",
     .further_data = "7",
     .text_130 = "1234",
     .waiting = 2,
     .transaction_number = 43,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "2"
                        "000"
                        "043"
                        "F"
                        "74"
                        "2"
                        "03"
                        "6035710000000001=49121010000"
                        "\x1c"
                        "20.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "N"
                        "0000"
                        "\x1c\x1c"
                        "  1234"
                        "\x03"
                        "\x0a"s},
    {.name = "gift_77_keyed",
     .link = "gift",
     .card_input = 0,
     .track = "6035710000000001",
     .amount = "     5.00",
     .transaction_code = "77",
     .order_nbr = "123456",
     .further_data = "7",
     .text_130 = "987654",
     .transaction_number = 44,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "044"
                        "F"
                        "77"
                        "2"
                        "02"
                        "6035710000000001"
                        "\x1c"
                        "1249"
                        "\x1c"
                        "5.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "N"
                        "0000"
                        "\x1c\x1c"
                        "987654"
                        "\x03"
                        "\x2f"s},
    // "78": no "2"; the last answer's reference, FS, the text at 76 trimmed, FS, the track field,
    // FS, "014", the reference block without the alignment, "N0101". No amount.
    {.name = "gift_78_with_reference",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001",
     .amount = "    25.00",
     .transaction_code = "78",
     .order_nbr = "123456",
     .further_data = "7",
     .text_76 = "25.00",
     .transaction_number = 45,
     .answer_reference = "RF004242",
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "045"
                        "F"
                        "78"
                        "RF004242"
                        "\x1c"
                        "25.00"
                        "\x1c"
                        "6035710000000001"
                        "\x1c"
                        "014"
                        "123456000000000"
                        "7000000000"
                        "N0101"
                        "\x03"
                        "\x34"s},
    {.name = "gift_78_without_reference",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001",
     .amount = "    25.00",
     .transaction_code = "78",
     .order_nbr = "123456",
     .further_data = "7",
     .text_76 = "25.00",
     .transaction_number = 46,
     .answer_reference = nullptr,
     .expected_error = "Invalid Response...Retry"},
    // "79": "0.00" whatever the amount, two more FS, nothing after "N0000".
    {.name = "gift_79_swiped",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001=49121010000",
     .amount = "    25.00",
     .transaction_code = "79",
     .order_nbr = "123456",
     .further_data = "7",
     .transaction_number = 47,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "047"
                        "F"
                        "79"
                        "2"
                        "03"
                        "6035710000000001=49121010000"
                        "\x1c"
                        "0.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "N"
                        "0000"
                        "\x03"
                        "\x36"s},
    // "81": "0.00" whatever the amount; six FS and one more for the swiped card.
    {.name = "gift_81_swiped",
     .link = "gift",
     .card_input = 1,
     .track = "6035710000000001=49121010000",
     .amount = "    30.00",
     .transaction_code = "81",
     .order_nbr = "123456",
     .further_data = "7",
     .transaction_number = 48,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "048"
                        "F"
                        "81"
                        "2"
                        "03"
                        "6035710000000001=49121010000"
                        "\x1c"
                        "0.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "123456000000000"
                        "   7000000"
                        "N"
                        "0000"
                        "\x1c\x1c\x1c\x1c\x1c\x1c"
                        "\x1c"
                        "\x03"
                        "\x22"s},
    // Keyed "70": "02", the number from the track field, FS, "1249", FS; six FS only. Order
    // "98765" gives "987650000000000"; no further data gives four blanks and six zeros.
    {.name = "gift_70_keyed",
     .link = "gift",
     .card_input = 0,
     .track = "6035710000000001",
     .amount = "    50.00",
     .transaction_code = "70",
     .order_nbr = "98765",
     .further_data = "",
     .transaction_number = 49,
     .expected_framed = "\x02"
                        "L."
                        "A02000"
                        "0123"
                        "700000001234"
                        "001"
                        "1"
                        "000"
                        "049"
                        "F"
                        "70"
                        "2"
                        "02"
                        "6035710000000001"
                        "\x1c"
                        "1249"
                        "\x1c"
                        "50.00"
                        "\x1c"
                        "00000000"
                        "\x1c\x1c\x1c"
                        "014"
                        "987650000000000"
                        "    000000"
                        "N"
                        "0101"
                        "\x1c\x1c\x1c\x1c\x1c\x1c"
                        "\x03"
                        "\x01"s},
};

// ---------------------------------------------------------------------------------------------
// Answers stored into the record (bytes 22-96, and 79-198 for check, debit and gift)
// ---------------------------------------------------------------------------------------------

struct PaymentechAnswerCase {
    const char* name;
    const char* link;               // "credit", "check", "debit" or "gift"
    std::string response;           // the answer from STX through ETX
    int card_input;                 // of the request
    const char* now;                // pinned local time "YYYY-MM-DD HH:MM"
    std::string expected_22_to_96;  // 75 bytes as the record holds them after the answer
    // 120 bytes for check, debit and gift (their first 18 are also the end of expected_22_to_96);
    // nullptr for credit, whose bytes 79-96 are blanks and whose bytes from 97 on keep the
    // request's values.
    const char* expected_79_to_198;
    const char* expected_reference;  // positions 15-22, kept for the next "78"; nullptr for credit
};

// Every answer case is for a request of type 3, so byte 24 reads 13 (0x0D). Answer positions
// (STX at 0): 1 code letter, 3-8 approval, 15-22 answer reference, 29-60 message, 61-62 card type.
// The long answers are 130 bytes (ETX at 129), so their 120 bytes end at position 119 ("k").
inline constexpr int kPmtAnswerRequestType = 3;

inline const std::vector<PaymentechAnswerCase> kPmtAnswerCases = {
    {"credit_upper_a_approved_swiped", "credit",
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF004242"
     "000000"
     "  APPROVED 654321               "  // 2 + 15 + 15 = 32
     "VI"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijklmnopqrst"
     "\x03",
     1, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "AP"
     "APPROVED 654321               "  // trimmed, 15 + 15 blanks
     "654321"
     "110426"
     "0905"
     "\x01"
     "VI"
     "000"
     "                  "s,  // 79-96: 18 blanks, never the answer
     nullptr, nullptr},
    // Lower-case "a" approves as well; card input 0 gives input type 2.
    {"credit_lower_a_approved_keyed", "credit",
     "\x02"
     "a"
     "0"
     "112233"
     "000001"
     "RF004243"
     "000000"
     "APPROVED                        "  // 8 + 24
     "MC"
     "0000002500"
     "\x03",
     0, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "AP"
     "APPROVED                      "  // 8 + 22
     "112233"
     "110426"
     "0905"
     "\x02"
     "MC"
     "000"
     "                  "s,
     nullptr, nullptr},
    // Any other letter refuses; the approval positions are stored all the same. Card input 2 is
    // keyed: input type 2.
    {"credit_upper_e_declined_card_input_two", "credit",
     "\x02"
     "E"
     "0"
     "000000"
     "000001"
     "RF004244"
     "000000"
     "  DECLINED                      "  // 2 + 8 + 22
     "VI"
     "0000002500"
     "\x03",
     2, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "ER"
     "DECLINED                      "  // 8 + 22
     "000000"
     "110426"
     "0905"
     "\x02"
     "VI"
     "000"
     "                  "s,
     nullptr, nullptr},
    // The card type is the answer's own (a swiped Visa track would look up "VI"); a message that
    // fills its 32 positions keeps its first 30.
    {"credit_card_type_from_answer_message_cut", "credit",
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF004245"
     "000000"
     "APPROVAL CODE 654321 THANK YOU!!"  // 32
     "AX"
     "0000002500"
     "\x03",
     1, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "AP"
     "APPROVAL CODE 654321 THANK YOU"
     "654321"
     "110426"
     "0905"
     "\x01"
     "AX"
     "000"
     "                  "s,
     nullptr, nullptr},
    // A check answer: the same fields, and its first 120 bytes from 79.
    {"check_upper_a_approved_keyed", "check",
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF004242"
     "000000"
     "  APPROVED 654321               "
     "CK"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijklmnopqrst"
     "\x03",
     0, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "AP"
     "APPROVED 654321               "
     "654321"
     "110426"
     "0905"
     "\x02"
     "CK"
     "000"
     "\x02"  // 79-96: the answer's first 18 bytes
     "A"
     "0"
     "654321"
     "000001"
     "RF0"s,
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF004242"
     "000000"
     "  APPROVED 654321               "
     "CK"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijk",  // positions 109-119; "lmnopqrst" and ETX are past 120
     "RF004242"},
    // A refused debit answer is copied the same way; another clock shows the date and time.
    {"debit_upper_e_declined_swiped", "debit",
     "\x02"
     "E"
     "0"
     "000000"
     "000003"
     "RF000099"
     "000000"
     "DECLINED - INSUFFICIENT FUNDS   "  // 29 + 3
     "DB"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijklmnopqrst"
     "\x03",
     1, "2027-01-31 23:59",
     "\x02\x00"
     "\x0d"
     "ER"
     "DECLINED - INSUFFICIENT FUNDS "  // 29 + 1
     "000000"
     "013127"
     "2359"
     "\x01"
     "DB"
     "000"
     "\x02"
     "E"
     "0"
     "000000"
     "000003"
     "RF0"s,
     "\x02"
     "E"
     "0"
     "000000"
     "000003"
     "RF000099"
     "000000"
     "DECLINED - INSUFFICIENT FUNDS   "
     "DB"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijk",
     "RF000099"},
    // An answer of 71 bytes (ETX at 70): copied with its ETX, then 49 blanks to 198. Assumed: the
    // answer text that is copied is the framed text through its ETX (its check byte not included).
    {"gift_short_answer_lower_a", "gift",
     "\x02"
     "a"
     "0"
     "112233"
     "000002"
     "RF000077"
     "000000"
     "APPROVED                        "  // 8 + 24
     "SV"
     "0001000"
     "\x03",
     1, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "AP"
     "APPROVED                      "
     "112233"
     "110426"
     "0905"
     "\x01"
     "SV"
     "000"
     "\x02"
     "a"
     "0"
     "112233"
     "000002"
     "RF0"s,
     "\x02"
     "a"
     "0"
     "112233"
     "000002"
     "RF000077"
     "000000"
     "APPROVED                        "
     "SV"
     "0001000"
     "\x03"
     "                                                 ",  // 49 blanks
     "RF000077"},
    {"gift_upper_a_approved_keyed", "gift",
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF004242"
     "000000"
     "  APPROVED 654321               "
     "SV"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijklmnopqrst"
     "\x03",
     0, "2026-11-04 09:05",
     "\x02\x00"
     "\x0d"
     "AP"
     "APPROVED 654321               "
     "654321"
     "110426"
     "0905"
     "\x02"
     "SV"
     "000"
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF0"s,
     "\x02"
     "A"
     "0"
     "654321"
     "000001"
     "RF004242"
     "000000"
     "  APPROVED 654321               "
     "SV"
     "0000002500"
     "0000007500"
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
     "abcdefghijk",
     "RF004242"},
};

}  // namespace pos::cr::oracle
