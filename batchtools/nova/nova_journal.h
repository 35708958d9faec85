// The authorization of a NOVA charge, looked for among the exchange journal records that the
// charge file carries beside the charges.
#pragma once

#include <string>
#include <vector>

namespace pos::batch {
class ChargeFile;
}

namespace pos::batch::nova {

struct NovaExchange {
    bool found = false;
    std::string request;   // the request's text, with its continuation piece when there is one
    std::string response;  // the answer's text (one record)
};

class NovaJournalSearch {
  public:
    // `last` is the last record before the end of the data.
    NovaJournalSearch(const ChargeFile& file, int last);

    // The request and answer for the charge in record `n`. Requests for other cards are passed
    // over, looking back from the charge to record 2 first and then forward; the first request
    // for the charge's card decides: without an answer carrying the charge's approval code after
    // it, the charge has none, and no further request is tried.
    NovaExchange Find(int n) const;

  private:
    std::string RequestText(int r) const;
    bool ResponseAfter(int r, const char* charge, std::string& text) const;

    const ChargeFile& file_;
    int last_;
    // Record numbers of the first pieces of deposited requests (sales and returns), ascending.
    std::vector<int> requests_;
};

}  // namespace pos::batch::nova
