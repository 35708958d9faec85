/*
 * Finds the journal record that answered a sale. The constructor scans the data once and keeps the
 * numbers of the request records; FindResponse walks that list back from the charge and then
 * forward, and the first request with the charge's card number goes to ResponseAfter, whose result
 * is final. The ChargeFile is held by reference and must outlive the search.
 */
#include "batchtools/visanet/visanet_journal.h"

#include <algorithm>
#include <cstring>

#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/charge_record.h"
#include "batchtools/visanet/visanet_layout.h"

namespace pos::batch::visanet {

namespace {
namespace cr_ = charge_record;
// The search never looks at record 1, the queue's own header.
constexpr int kFirstSearched = 2;
}  // namespace

JournalSearch::JournalSearch(const ChargeFile& file, int last) : file_(file), last_(last) {
    for (int r = kFirstSearched; r <= last_; ++r) {
        const char* rec = file_.record(r);
        if (rec[cr_::kKind] == cr_::kKindJournal && rec[cr_::kDirection] == cr_::kRequest)
            requests_.push_back(r);
    }
}

bool JournalSearch::IsRequestFor(int r, const char* card, std::size_t card_len) const {
    return std::memcmp(file_.record(r) + journal::kRequestCard, card, card_len) == 0;
}

const char* JournalSearch::ResponseAfter(int r, const char* charge) const {
    for (int k = r + 1; k <= last_; ++k) {
        const char* rec = file_.record(k);
        if (rec[cr_::kDirection] != cr_::kResponse) continue;
        const bool same =
            std::memcmp(rec + journal::kApproval.at, charge + cr_::kApproval.at, cr_::kApproval.len) == 0;
        return same ? rec : nullptr;
    }
    return nullptr;
}

const char* JournalSearch::FindResponse(int n) const {
    const char* charge = file_.record(n);
    const char* card = charge + cr_::kCardNumber.at;
    // Trailing blanks are dropped, so a 15-digit card is compared on 15 bytes, whatever follows it
    // in the request.
    std::size_t card_len = cr_::kCardNumber.len;
    while (card_len > 0 && card[card_len - 1] == ' ') --card_len;

    // With requests at 2, 5 and 9 and the charge at 7, both bounds point to 9: the first loop
    // tries 5, then 2, and the second tries 9.
    auto after = std::upper_bound(requests_.begin(), requests_.end(), n);
    auto before = std::lower_bound(requests_.begin(), requests_.end(), n);
    for (auto it = before; it != requests_.begin();) {
        --it;
        if (IsRequestFor(*it, card, card_len)) return ResponseAfter(*it, charge);
    }
    for (auto it = after; it != requests_.end(); ++it) {
        if (IsRequestFor(*it, card, card_len)) return ResponseAfter(*it, charge);
    }
    return nullptr;
}

}  // namespace pos::batch::visanet
