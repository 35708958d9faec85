// What each processor's simulated host answers of its own (the text between STX and ETX), built
// so that the credit program's parser of that processor reads the scenario's approval or refusal,
// and how each host tells from a request that the terminal wants to keep the line. Dates and
// times are `now`, the platform clock's local time.
//
//   American Express  approval "APPROVAL " + the approval (15 characters for a six-character
//                     approval: the approval from the 10th); refusal: the refusal text
//   NDC, purchase     "02" FS message FS FS FS FS MMDDYYHHMM "00" result FS FS approval FS
//                     amount (the request's, as it came)
//   NDC, check        "02" FS message FS MMDDYYHHMM "00" result FS approval
//                     approval: message "APPROVAL " + the approval, result "000";
//                     refusal: message the text, result "005", approval empty
//   NOVA              code(2) "000" approval(6) MMDDYY HHMMSS FS "NV" FS message FS RS;
//                     approval "AA", message "APPROVAL " + the approval;
//                     refusal "ND", six blanks for the approval, the text as message
//   VisaNet           the request's first 17 characters, result "00" (approval) or "05",
//                     approval(6; blanks on a refusal), MMDDYY, HHMMSS, message(16)
//   Paymentech        paymentech_answer.h
// Fixed-width fields are cut or blank-padded on the right to their width.
#pragma once

#include <ctime>
#include <string>

#include "tools/modemsim/sim_behaviour.h"

namespace pos::modemsim {

std::string amx_answer(const HostScenario& s);
std::string ndc_answer(const std::string& request, const HostScenario& s, const std::tm& now);
std::string nova_answer(const HostScenario& s, const std::string& approval, const std::tm& now);
std::string visanet_answer(const std::string& request, const HostScenario& s, const std::tm& now);

// The request text (between STX and ETX) asks to keep the line after its answer.
bool keeps_line(HostKind kind, const std::string& request);

}  // namespace pos::modemsim
