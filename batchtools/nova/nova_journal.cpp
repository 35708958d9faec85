/*
 * Pairs a charge with its authorization by card number first and approval code second. The
 * constructor scans the file once and keeps the record numbers of the deposited requests; each
 * Find then walks that list outward from the charge, rebuilds a candidate's text and, once the
 * card matches, looks for the answer behind it. The search holds a reference to the charge file,
 * which must outlive it.
 */
#include "batchtools/nova/nova_journal.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/charge_record.h"
#include "batchtools/nova/nova_layout.h"
#include "batchtools/nova/nova_transaction.h"

namespace pos::batch::nova {

namespace {

namespace cr_ = charge_record;
// The search never looks at record 1, the queue's own header.
constexpr int kFirstSearched = 2;

// The view keeps the field's full width, trailing blanks included, and points into the record
// itself.
std::string_view Message(const char* rec) {
    return std::string_view(rec + cr_::kMessage.at, cr_::kMessage.len);
}

bool IsJournal(const char* rec) {
    return rec[cr_::kKind] == cr_::kKindJournal;
}

// Only piece '0' qualifies, since the transaction code stands at 8-9 of the whole text and a
// continuation piece has other data there.
bool IsDepositedRequest(const char* rec) {
    if (!IsJournal(rec) || rec[cr_::kDirection] != cr_::kRequest || rec[cr_::kPiece] != '0') return false;
    const std::string_view text = Message(rec);
    std::string code(text.substr(kRequestCodeAt, 2));
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kDepositedCodes), std::end(kDepositedCodes), code) !=
           std::end(kDepositedCodes);
}

// A 15-digit card leaves a blank at the end of its 16-character field, while the request's card
// number ends right at the '='.
std::string_view TrailingBlanksRemoved(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// Scanning upward leaves the list sorted, which the binary searches in Find depend on.
NovaJournalSearch::NovaJournalSearch(const ChargeFile& file, int last) : file_(file), last_(last) {
    for (int r = kFirstSearched; r <= last_; ++r)
        if (IsDepositedRequest(file_.record(r))) requests_.push_back(r);
}

// Only the next journal record can be the continuation. Charges in between are skipped, but a
// response or a new request there ends the text after one piece.
std::string NovaJournalSearch::RequestText(int r) const {
    std::string text(Message(file_.record(r)));
    for (int k = r + 1; k <= last_; ++k) {
        const char* rec = file_.record(k);
        if (!IsJournal(rec)) continue;
        if (rec[cr_::kDirection] == cr_::kRequest && rec[cr_::kPiece] == '1') text += Message(rec);
        break;
    }
    return text;
}

// Answers with a blank approval field or another code are passed over and the scan goes on to
// `last`. `text` is written only on success, so a failed search leaves the exchange's response
// empty.
bool NovaJournalSearch::ResponseAfter(int r, const char* charge, std::string& text) const {
    const std::string_view approval(charge + cr_::kApproval.at, cr_::kApproval.len);
    for (int k = r + 1; k <= last_; ++k) {
        const char* rec = file_.record(k);
        if (!IsJournal(rec) || rec[cr_::kDirection] != cr_::kResponse) continue;
        const std::string_view code = Message(rec).substr(kAnswerApprovalAt, kAnswerApprovalWidth);
        if (code.find_first_not_of(' ') == std::string_view::npos) continue;
        if (approval.substr(0, code.size()) != code) continue;
        text = std::string(Message(rec));
        return true;
    }
    return false;
}

NovaExchange NovaJournalSearch::Find(int n) const {
    const char* charge = file_.record(n);
    const std::string_view card =
        TrailingBlanksRemoved(std::string_view(charge + cr_::kCardNumber.at, cr_::kCardNumber.len));
    NovaExchange exchange;

    // Returns true when the card matches, even if no answer was found; that is what stops the
    // search with `found` still false.
    auto belongs = [&](int r) {
        const std::string text = RequestText(r);
        const std::string data = NovaRequestCardData(text);
        if (data.empty() || std::string_view(data).substr(0, data.find('=')) != card) return false;
        if (ResponseAfter(r, charge, exchange.response)) {
            exchange.found = true;
            exchange.request = text;
        }
        return true;
    };
    // With requests at 4, 9 and 15 and the charge at 10, the order tried is 9, 4, then 15.
    const auto split = std::lower_bound(requests_.begin(), requests_.end(), n);
    for (auto it = split; it != requests_.begin();) {
        if (belongs(*--it)) return exchange;
    }
    for (auto it = std::upper_bound(requests_.begin(), requests_.end(), n); it != requests_.end(); ++it) {
        if (belongs(*it)) return exchange;
    }
    return exchange;
}

}  // namespace pos::batch::nova
