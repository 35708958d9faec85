// The processor's answer to a Paymentech sale, found among the exchange journal records that the
// credit program left in the charge file, and what the detail lines take from it.
#pragma once

#include <string>

#include "batchtools/deposit/charge_file.h"

namespace pos::batch::pmt {

struct PmtResponse {
    bool matched = false;
    // The charge is marked as having no matching response (its entry code becomes "03").
    bool no_response_mark = false;
    // The response's message text (105 characters); blanks without a match.
    std::string text = std::string(105, ' ');
    // The three characters of the credit card line (step 6 of the search); blanks without a match.
    std::string chars = "   ";
};

// Looks for the response to the sale at record n (from 1) of `file`: backwards from the record
// before it down to record 2, a request whose card number starts with the charge's; from there
// forwards, never up to the charge itself, the first response; a response whose approval code is
// the charge's is the match, another sends the search on backwards. A fill record ends the search
// with the no-response mark; record 1 ends it without.
PmtResponse FindResponse(const ChargeFile& file, int n);

// The two amounts a debit line takes from the response text's 20 characters at position 72:
// "0.00" each unless a point stands after position 2.
struct DebitResponseAmounts {
    std::string first = "0.00";
    std::string second = "0.00";
};
DebitResponseAmounts DebitAmounts(const std::string& text);

}  // namespace pos::batch::pmt
