// The Paymentech family's own requests after the head (PmtHead): checks ("M."), debit cards and
// gift cards ("L."). Each is 0 with the reason in `message` when it cannot be built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "creditauth/processors/pmt_request.h"

namespace pos::cr {

// A check: "35", "05", "CK", the MICR's account, GS and transit, the fixed fields, the amounts at
// 129 and 97. The journal adds the cash back "0.00".
int PmtCheckBody(const std::uint8_t* record, PmtBody& body, std::string& message);

// A MICR text's account number (from the second character after the first "T" up to the first
// "U"; empty without a "U") and transit number (before the first "T").
void PmtMicrParts(std::string_view micr, std::string& account, std::string& transit);

// A debit card: the transaction code, "1", "03", the track, the amount, the two 16-character
// texts at 129 and 146, the cash back. The journal adds the cash back.
int PmtDebitBody(const std::uint8_t* record, PmtBody& body, std::string& message);

// The cash back of a debit request: the text at 163 as a number (0 when it reads as none), "%8.2f"
// without its blanks.
std::string PmtCashBack(const std::uint8_t* record);

// A gift card, by its transaction code. `reference` is the answer reference of the terminal's
// last gift card answer (empty when none), which code "78" sends; without one: "Invalid
// Response...Retry".
int PmtStoredValueBody(const std::uint8_t* record, std::string_view reference, PmtBody& body,
                       std::string& message);

}  // namespace pos::cr
