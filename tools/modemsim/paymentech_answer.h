// The Paymentech host's own answer, the same on the modem and on the payment library's road, and
// what it reads of a request. Positions count from the answer's STX at 0, as the credit program
// reads them:
//
//   1      1   "A" approved, "E" refused
//   2      1   blank
//   3      6   approval (blanks on a refusal)
//   9      6   date MMDDYY
//   15     8   answer reference: "R" and seven digits, a new one for each answer
//   23     6   time HHMMSS
//   29     32  message: "APPROVAL " and the approval, or the refusal text
//   61     2   card type: "CK" for a check ("M."), "DB" or "SV" for an "L." request, else by the
//              card number's first digit: 3 "AX", 4 "VI", 5 "MC", 6 "DS", any other two blanks
//   63     3   the request's transaction number
//   66         ETX, then the check byte at 67
//
// Fixed-width fields are cut or blank-padded on the right to their width.
#pragma once

#include <ctime>
#include <string>

#include "tools/modemsim/sim_behaviour.h"

namespace pos::modemsim {

// The answer references one simulator gives out: "R0000001", "R0000002", ...
class AnswerReferences {
  public:
    std::string next();

  private:
    long issued_ = 0;
};

// The answer text (between STX and ETX) to `request` (the request's text between STX and ETX).
std::string paymentech_answer(const std::string& request, const HostScenario& s, const std::tm& now,
                              const std::string& reference);

// The card type the answer gives for `request`.
std::string paymentech_card_type(const std::string& request);

// The more-requests indicator "2" asks for the line to be kept.
bool paymentech_keeps_line(const std::string& request);

}  // namespace pos::modemsim
