// The processor's response to a sale, looked for among the exchange journal records that the
// charge file carries beside the charges.
#pragma once

#include <vector>

namespace pos::batch {
class ChargeFile;
}

namespace pos::batch::visanet {

class JournalSearch {
  public:
    // `last` is the last record before the end of the data.
    JournalSearch(const ChargeFile& file, int last);

    // The response record that answered the request for the charge in record `n`, or nullptr.
    // The nearest request for the same card number decides, looking back from the charge to
    // record 2 first and then forward: the response that follows it must carry the charge's
    // approval code; no other request is tried.
    const char* FindResponse(int n) const;

  private:
    bool IsRequestFor(int r, const char* card, std::size_t card_len) const;
    const char* ResponseAfter(int r, const char* charge) const;

    const ChargeFile& file_;
    int last_;
    // Record numbers of the request records, ascending: a search visits only these.
    std::vector<int> requests_;
};

}  // namespace pos::batch::visanet
