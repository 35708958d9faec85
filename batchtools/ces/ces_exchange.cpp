/*
 * Finds a charge's journaled request by walking backward from the charge, then its response by
 * walking forward from that request. A request may span two records, so the backward walk holds a
 * continuation until it meets the first piece and parses the two as one text. The caller's request
 * and response objects serve as scratch space during the search and are cleared again unless both
 * halves are found.
 */
#include "batchtools/ces/ces_exchange.h"

#include <string>
#include <string_view>

#include "batchtools/ces/ces_journal_fields.h"
#include "batchtools/deposit/charge_file.h"
#include "batchtools/deposit/charge_record.h"

namespace pos::batch {

namespace {

namespace cr_ = charge_record;

// Record 1 is the queue's own header.
constexpr int kFirstSearched = 2;
constexpr char kFirstPiece = '0';
constexpr char kContinuation = '1';

bool IsJournal(const char* rec, char direction) {
    return rec[cr_::kKind] == cr_::kKindJournal && rec[cr_::kDirection] == direction;
}

std::string_view MessageText(const char* rec) {
    return std::string_view(rec + cr_::kMessage.at, cr_::kMessage.len);
}

std::string_view Trimmed(const char* rec, cr_::Field f) {
    std::string_view text(rec + f.at, f.len);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool IsFor(const CCesRequestFields& request, std::string_view card) {
    if (!request.field4.empty()) return std::string_view(request.field4).starts_with(card);
    return request.field5 == card;
}

// The response's approval code, at most six characters, starts the charge's. A response without
// one (a refusal that carried no code) is no answer to an approved charge.
bool Answers(const CCesResponseFields& response, const char* charge) {
    // The comparison is by prefix, so a shorter code such as "1234" also answers a charge approved
    // as "123456".
    const std::string_view approval(response.approval);
    const std::string_view charge_approval(charge + cr_::kApproval.at, cr_::kApproval.len);
    return !approval.empty() && charge_approval.starts_with(approval.substr(0, cr_::kApproval.len));
}

// The first response after the request at record `from` and before the charge at `n`.
bool FindResponse(const ChargeFile& file, int from, int n, CCesResponseFields& response) {
    // The charge itself is excluded, so a request directly before it finds nothing. Responses that
    // do not match are passed over and the last one parsed stays in `response`; the caller has to
    // clear it on false.
    for (int r = from + 1; r < n; ++r) {
        const char* rec = file.record(r);
        if (rec == nullptr || file.IsFill(r)) return false;
        if (!IsJournal(rec, cr_::kResponse)) continue;
        response.Parse(MessageText(rec));
        if (Answers(response, file.record(n))) return true;
    }
    return false;
}

}  // namespace

bool FindCesExchange(const ChargeFile& file, int n, CCesRequestFields& request,
                     CCesResponseFields& response) {
    request.Clear();
    response.Clear();
    const char* charge = file.record(n);
    if (charge == nullptr) return false;
    const std::string_view card = Trimmed(charge, cr_::kCardNumber);
    const char* continuation = nullptr;
    for (int r = n - 1; r >= kFirstSearched; --r) {
        const char* rec = file.record(r);
        if (rec == nullptr || file.IsFill(r)) break;
        if (!IsJournal(rec, cr_::kRequest)) continue;
        // Going backward, the second piece turns up before the first. With pieces in records 2 and
        // 3, record 3 is held here and joined when the walk reaches record 2.
        if (rec[cr_::kPiece] == kContinuation) {
            continuation = rec;
            continue;
        }
        // Another piece value breaks the sequence, so the held continuation is dropped and cannot
        // be joined to an older request.
        if (rec[cr_::kPiece] != kFirstPiece) {
            continuation = nullptr;
            continue;
        }
        std::string text(MessageText(rec));
        if (continuation != nullptr) text += MessageText(continuation);
        // Dropped before the card test, so that a request skipped for another card does not leave
        // its continuation to the next older one.
        continuation = nullptr;
        request.Parse(text);
        if (!IsFor(request, card)) continue;
        if (FindResponse(file, r, n, response)) return true;
        break;
    }
    // A failed search can leave another card's request parsed here, which the detail would take
    // for this charge's own.
    request.Clear();
    response.Clear();
    return false;
}

}  // namespace pos::batch
