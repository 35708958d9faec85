// What the deposit hosts answer (the text between STX and ETX), built so that the deposit
// program's posters read the scenario's code. Positions below count the STX as 0, as the posters
// do; dates are `now`, the platform clock's local time. Fixed-width fields are cut or blank-padded
// on the right.
//
//   VisaNet, to the trailer   the trailer's batch number (3) at 1, transaction count (9) at 4,
//                             amount (16) at 13, MMDDYY at 29, the code (2) at 35, its text (30)
//                             at 37, ETX at 67: 69 bytes with the check byte (a short answer
//                             leaves the text's last character out: 68 bytes)
//   Paymentech, to the header the kind ("A" or "E") at 1, a blank, the code (3) at 3, three
//   and to the trailer        blanks, the header's batch number (6) at 9, MMDDYY at 15, HHMMSS
//                             at 21, two blanks, the code's text (32) at 29: "OK ..." for kind A
#pragma once

#include <ctime>
#include <string>

namespace pos::modemsim {

// `trailer`: the trailer block's text (between STX and ETX).
std::string visanet_deposit_answer(const std::string& trailer, const std::string& code, bool short_answer,
                                   const std::tm& now);

// `kind_code`: "A901", "E903"...; `header`: the header 1 record's text; `for_header`: the
// answer to the header (its own text for an accepted one).
std::string paymentech_deposit_answer(const std::string& header, const std::string& kind_code,
                                      bool for_header, const std::tm& now);

}  // namespace pos::modemsim
