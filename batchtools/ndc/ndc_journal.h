// The authorization the credit program journaled for an NDC charge, found among the exchange
// journal records of the charge file: the nearest request before the charge (else after it), and
// the first answer after that request that approved the charge's code for the request's amount.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batchtools/deposit/charge_file.h"
#include "batchtools/ndc/ndc_transaction.h"

namespace pos::batch::ndc {

struct NdcExchange {
    JournalPieces request;  // numbered as the transaction takes them
    JournalPieces response;
};

class NdcJournal {
  public:
    // Indexes the journal records of `file` once, so that each charge's search is short.
    explicit NdcJournal(const ChargeFile& file);

    // The exchange of the charge at record n; nothing when no request or no fitting answer is
    // found.
    std::optional<NdcExchange> FindExchange(int n) const;

  private:
    struct Answer {
        int record;
        std::string approval;  // at most six characters
        std::string amount;
        JournalPieces pieces;
    };
    std::string RequestText(int r) const;

    const ChargeFile& file_;
    int last_ = 0;               // the last record of the data
    std::vector<int> requests_;  // first pieces of requests whose text starts "*02"
    std::vector<Answer> answers_;
};

}  // namespace pos::batch::ndc
