/*
 * Finds which journaled request and answer belong to a charge. The constructor walks the records
 * once and keeps the positions of the request openings and the split answers, both in record
 * order. FindExchange relies on that order for its binary searches and rebuilds only the chosen
 * request's text. The charge file is held by reference and must outlive the index.
 */
#include "batchtools/ndc/ndc_journal.h"

#include <algorithm>
#include <string_view>

#include "batchtools/ndc/ndc_layout.h"

namespace pos::batch::ndc {

namespace {

// Record 1 is the queue's own header: no search looks at it.
constexpr int kFirstSearched = 2;

std::string_view MessagePiece(const char* rec) {
    return {rec + journal::kMessage.at, journal::kMessage.len};
}

std::string WithoutTrailingBlanks(std::string text) {
    // Text of blanks alone has no such position and becomes empty.
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

bool IsJournal(const char* rec) {
    return rec[journal::kKind] == journal::kKindJournal;
}

bool IsFirstRequestPiece(const char* rec) {
    return IsJournal(rec) && rec[journal::kDirection] == journal::kRequest &&
           rec[journal::kPiece] == journal::kFirstPiece;
}

}  // namespace

NdcJournal::NdcJournal(const ChargeFile& file) : file_(file) {
    while (last_ < file_.records() && !file_.IsFill(last_ + 1)) ++last_;
    for (int r = kFirstSearched; r <= last_; ++r) {
        const char* rec = file_.record(r);
        if (IsFirstRequestPiece(rec) && MessagePiece(rec).starts_with(journal::kRequestTag)) {
            requests_.push_back(r);
        } else if (IsJournal(rec) && rec[journal::kDirection] == journal::kResponse) {
            // The padding goes before the split, or the answer's last piece would carry it into
            // the exact comparisons.
            const JournalPieces pieces =
                JournalPieces::Split(WithoutTrailingBlanks(std::string(MessagePiece(rec))));
            answers_.push_back({r,
                                pieces[response_piece::kApproval].substr(0, response_piece::kApprovalMaximum),
                                pieces[response_piece::kAmount], pieces});
        }
    }
}

// The request's first piece and, when the next journal record continues it, that piece too.
std::string NdcJournal::RequestText(int r) const {
    std::string text(MessagePiece(file_.record(r)));
    // Records of other kinds in between are passed over. The first journal record met decides,
    // whether it is joined or not, so a request has at most two pieces.
    for (int k = r + 1; k <= last_; ++k) {
        const char* rec = file_.record(k);
        if (!IsJournal(rec)) continue;
        if (rec[journal::kDirection] == journal::kRequest && rec[journal::kPiece] == journal::kContinuation)
            text += MessagePiece(rec);
        break;
    }
    return WithoutTrailingBlanks(std::move(text));
}

std::optional<NdcExchange> NdcJournal::FindExchange(int n) const {
    // With requests at records 4 and 9, a charge at 7 or at 3 takes 4, and one at 12 takes 9.
    auto at = std::lower_bound(requests_.begin(), requests_.end(), n);
    int request = 0;
    if (at != requests_.begin()) {
        request = *std::prev(at);
    } else {
        at = std::upper_bound(requests_.begin(), requests_.end(), n);
        if (at == requests_.end()) return std::nullopt;
        request = *at;
    }
    NdcExchange found;
    found.request = NumberedRequestPieces(RequestText(request));
    const std::string& amount = found.request[request_piece::kAmount];
    const std::string_view approval(file_.record(n) + journal::kApproval.at, journal::kApproval.len);

    auto answer = std::upper_bound(answers_.begin(), answers_.end(), request,
                                   [](int r, const Answer& a) { return r < a.record; });
    for (; answer != answers_.end(); ++answer) {
        // An empty approval would be a prefix of any code, so it is ruled out first. A short one
        // such as 1234 fits a charge field padded with blanks. Amounts are compared as text,
        // character for character.
        if (!answer->approval.empty() && approval.starts_with(answer->approval) && answer->amount == amount) {
            found.response = answer->pieces;
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace pos::batch::ndc
