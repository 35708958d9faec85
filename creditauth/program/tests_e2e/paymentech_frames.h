// The pieces the Paymentech tests write their frames and answers from: the head every request
// begins with, the host's answer text by its positions, and the tail of a terminal's credit record
// where the check, debit and gift requests keep their further fields.
#pragma once

#include <string>

namespace pos::cr::e2e {

inline const std::string kFs = "\x1c";
inline const std::string kGs = "\x1d";

// The client, merchant and terminal numbers of the fixture's Paymentech settings (4, 12 and 3
// characters, as held), with "Terminal Nbr" "001".
inline const std::string kPmtNumbers001 =
    "0702"
    "700000123456"
    "001";

// The head of a Paymentech request: the prefix ("K.", "M.", "L."), "A02000", the numbers, the
// more-requests indicator, "000", the transaction number, "F".
std::string pmt_head(const std::string& prefix, const std::string& numbers, char more,
                     const std::string& number);

// A Paymentech answer text (between STX and ETX), positions counted from the STX at 0: 1 the
// result ('A' or 'a' approves), 3-8 the approval, 15-22 the answer reference, 29-60 the message
// (blank-padded to 32), 61-62 the card type, then `more`; the positions between hold dots.
std::string pmt_answer(char result, const std::string& approval, const std::string& reference,
                       const std::string& message, const std::string& card_type,
                       const std::string& more = "");

// What a check, debit or gift answer lays over 79-198: its first 120 bytes from the STX (STX,
// the text, ETX), blank-padded.
std::string answer_at_79(const std::string& answer_text);

// The record's bytes from 106 on (NUL where nothing is given): order number at 115, further
// data at 122, tender kind at 127, flag at 128, texts at 129, 130, 146 and 163.
struct PmtTail {
    std::string order_number = {};
    std::string further_data = {};
    char tender = '\0';
    char flag = '\0';
    std::string at_129 = {};
    std::string at_130 = {};
    std::string at_146 = {};
    std::string at_163 = {};
};
std::string pmt_tail(const PmtTail& t);

}  // namespace pos::cr::e2e
