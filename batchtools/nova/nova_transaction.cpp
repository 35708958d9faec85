/*
 * Fills one transaction record in layers and writes it out. The charge supplies a complete set of
 * values, then the journaled request and after it the response overwrite some of them with what
 * was exchanged with the host. The parsing helpers answer a missing separator with an empty result
 * instead of an error, so short texts lead to empty fields.
 */
#include "batchtools/nova/nova_transaction.h"

#include "batchtools/deposit/amount_text.h"
#include "batchtools/deposit/charge_record.h"
#include "batchtools/nova/nova_layout.h"

namespace pos::batch {

namespace {

namespace cr_ = charge_record;

std::string_view Field(const char* rec, cr_::Field f) {
    return std::string_view(rec + f.at, f.len);
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    // A blank field has to leave here, because substr would throw with npos as its start.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Position of the k-th '\' (k from 1), npos when the text has fewer.
std::size_t Backslash(std::string_view text, int k) {
    std::size_t at = std::string_view::npos;
    for (int i = 0; i < k; ++i) {
        // Each search resumes one past the last hit, so neighbouring backslashes count separately
        // and an empty field between them keeps its number.
        at = text.find('\\', at == std::string_view::npos ? 0 : at + 1);
        if (at == std::string_view::npos) return at;
    }
    return at;
}

std::string CharAt(std::string_view text, std::size_t at) {
    return at < text.size() ? std::string(1, text[at]) : std::string();
}

}  // namespace

// In "a\b\c", k = 1 gives "b" and k = 2 gives nothing, as no third backslash closes it. The result
// is a view into `text` and must not outlive it.
std::string_view NovaBetweenBackslashes(std::string_view text, int k) {
    const std::size_t from = Backslash(text, k);
    if (from == std::string_view::npos) return {};
    const std::size_t to = text.find('\\', from + 1);
    if (to == std::string_view::npos) return {};
    return text.substr(from + 1, to - from - 1);
}

std::string NovaRequestCardData(std::string_view text) {
    const std::size_t first = Backslash(text, 1);
    if (first == std::string_view::npos) return {};
    const std::string_view data = text.substr(first + 1);
    // "4111111111111111=26121010000" has its '=' at 16, so 16 + 1 + 4 = 21 characters are kept,
    // ending in "=2612". If fewer than four follow the '=', those present are kept.
    const std::size_t equals = data.substr(0, nova::kCardDataSearch).find('=');
    if (equals == std::string_view::npos || equals == 0) return {};
    return std::string(data.substr(0, equals + 1 + nova::kExpiryAfterEquals));
}

// Sets the values that stand when no exchange is found, so it must run before the other two fills.
// A sale of 1234 with a second amount of 200 gives n13 "1234" and n14 "1034"; a credit of -500
// gives "500" in both, with n1 "6".
void CNovaTransaction::FillFromCharge(const char* charge, int sequence) {
    long amount = ParseAmount(charge + cr_::kAmount.at, cr_::kAmount.len);
    long second = ParseAmount(charge + cr_::kSecondAmount.at, cr_::kSecondAmount.len);
    const bool credit = amount < 0;
    if (credit) {
        amount = -amount;
        second = 0;
    }
    n1 = credit ? "6" : "5";
    // The month and day only: "121524" becomes "1215".
    n2 = std::string(Field(charge, cr_::kDate).substr(0, 4));
    n3 = std::string(Field(charge, cr_::kTime));
    n4 = charge[cr_::kEntryMark] == '2' ? "2" : "0";
    n5 = !credit && charge[cr_::kNoJournalMark] == '1' ? "E" : "9";
    n9 = std::string(Trimmed(Field(charge, cr_::kCardNumber))) + "=" +
         std::string(Field(charge, cr_::kExpiry));
    n11 = std::string(Field(charge, cr_::kApproval));
    n13 = std::to_string(amount);
    n14 = std::to_string(amount - second);
    n10 = std::to_string(sequence);
}

// n13 is left alone, so it still holds the charge's own amount after n14 has taken the request's.
void CNovaTransaction::FillFromRequest(std::string_view text) {
    n9 = NovaRequestCardData(text);
    n12 = std::string(NovaBetweenBackslashes(text, nova::kRequestFurtherAfter));
    n14 = std::string(NovaBetweenBackslashes(text, nova::kRequestAmountAfter));
}

void CNovaTransaction::FillFromResponse(std::string_view text) {
    // The length check is needed because substr throws when its start lies beyond the end of the
    // text.
    n11 = nova::kAnswerApprovalAt < text.size()
              ? std::string(text.substr(nova::kAnswerApprovalAt, nova::kAnswerApprovalWidth))
              : std::string();
    n5 = CharAt(text, nova::kAnswerN5At);
    n6 = CharAt(text, nova::kAnswerN6At);
    n15 = std::string(NovaBetweenBackslashes(text, nova::kAnswerN15After));
    if (n4 != "0") return;
    // A swiped sale takes back what the host put between the answer's fourth FS and an RS.
    const std::size_t fourth = Backslash(text, nova::kAnswerExtraAfter);
    if (fourth == std::string_view::npos) return;
    // With the fourth backslash at 40 and the '~' at 52, the 11 characters from 41 to 51 follow an
    // added '='. When the two are adjacent, n9 stays as it is.
    const std::size_t rs = text.find(nova::kJournalRs, fourth + 1);
    if (rs == std::string_view::npos || rs == fourth + 1) return;
    n9 += "=";
    n9 += text.substr(fourth + 1, rs - fourth - 1);
}

std::string CNovaTransaction::Record() const {
    std::string r(1, nova::kRS);
    // Nothing separates n1 to n9, so a reader finds them by position and a change in the width of
    // one moves all that follow it.
    r += n1 + n2 + n3 + n4 + n5 + n6 + n7 + n8 + n9;
    for (const std::string* f : {&n10, &n11, &n12, &n13, &n14, &n15}) {
        r += nova::kFS;
        r += *f;
    }
    r += nova::kFS;
    return r;
}

}  // namespace pos::batch
