// The Paymentech poster: every record goes out with ETX; the host answers the batch's first
// header and its trailer, and the trailer's answer decides, unless the header's already refused
// the batch.

#include <string>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/next_batch_number.h"
#include "batchtools/posters/pmt_deposit_records.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/lrc.h"

namespace pos::batch {

namespace {

// Refusal codes of the host and what each tells.
struct PmtRefusal {
    // Compared with the three characters at position 3 of the host's answer.
    const char* code;
    // Appended to the host's text in the log line, hence the leading blank.
    const char* suffix;
    int result;
};
// The codes are distinct, so at most one row matches; a code without a row gives kOtherRefusal.
constexpr PmtRefusal kRefusals[] = {
    {"000", " (Duplicate Batch Number)", 3}, {"902", " (Duplicate Amount and Tran Count)", 4},
    {"903", " (Duplicate Amount)", 4},       {"904", " (Duplicate Tran Count)", 4},
    {"905", " (Duplicate Batch Number)", 3},
};
constexpr int kOtherRefusal = 5;
// The identifier and the code both start at position 3, six and three characters long, so the
// identifier reads "000" when the code is "000" and only blanks follow it in the field.
constexpr const char* kNoIdentifier = "000";
// The records besides the transactions: two headers and the trailer.
constexpr int kFramingRecords = 3;

}  // namespace

CPostPmtBatch::CPostPmtBatch(PostingEnv& env) : env_(env), batch_(env, false) {}

// Makes one pass over the lines to collect the fields and the record count, then returns at the
// first rule broken. Only a pass through CheckNotArchived marks the batch as validated.
int CPostPmtBatch::ValidateBatch() {
    batch_.Reset();
    std::vector<std::string> lines;
    if (!batch_.LinesToCheck(lines)) return 1;

    bool header1 = false, header2 = false, trailer = false;
    for (const std::string& line : lines) {
        // The fields come from the first header 1 alone; a second one is merely counted as a
        // record.
        if (!header1 && pmt::IsBatchRecord(line, pmt::kHeader1Type)) {
            header1 = true;
            pmt::HeaderFields h = pmt::ParseBatchHeader(line);
            batch_.batch_number = std::move(h.batch_number);
            batch_.transaction_count = std::move(h.transaction_count);
            batch_.amount = std::move(h.amount);
        } else {
            if (!header2 && pmt::IsBatchRecord(line, pmt::kHeader2Type)) header2 = true;
            if (!trailer && pmt::IsBatchTrailer(line)) trailer = true;
        }
        ++batch_.record_count;
    }

    if (!header1) {
        batch_.Log(kDepositFailed, "Missing Batch Header 1 Record");
        return 1;
    }
    if (!header2) {
        batch_.Log(kDepositFailed, "Missing Batch Header 2 Record");
        return 1;
    }
    if (!trailer) {
        batch_.Log(kDepositFailed, poster_text::kMissingTrailer);
        return 1;
    }
    // A count field of "000003" asks for 6 lines: three transactions and the three framing
    // records.
    if (batch_.record_count != LeadingNumber(batch_.transaction_count) + kFramingRecords) {
        batch_.Log(kDepositFailed, poster_text::kBadCount);
        return 1;
    }
    // All three framing records were found, so this is a file with a count of 0. It is logged as
    // OK, yet the 1 and the unset `validated` keep it from being posted.
    if (batch_.record_count <= kFramingRecords) {
        batch_.Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    // The values stand in the order HeaderSummary returns them, count before amount; both must
    // change together.
    return batch_.CheckNotArchived({batch_.transaction_count, batch_.amount}, pmt::HeaderSummary);
}

// Any failure before the exchange comes back as 1, even where the check itself gave 4 or 6. After
// that the loop only gathers the answers and counts the records taken; JudgePosting turns them
// into the result.
int CPostPmtBatch::PostBatch(cr::LinkLine& line) {
    std::vector<std::string> lines;
    if (batch_.LinesToPost([this] { return ValidateBatch(); }, lines) != 0) return 1;

    DepositExchange exchange(line, DepositHost::kPaymentech);
    exchange.set_closing_watch(env_.closing_watch);
    exchange.set_closing_answer_test([](const std::string& answer) {
        // IsAcceptedAnswer does not look at position 0, so STX is tested here, as JudgePosting
        // does for the same answer.
        return !answer.empty() && static_cast<std::uint8_t>(answer[0]) == cr::kStx && pmt::IsAcceptedAnswer(answer);
    });
    exchange.set_final_message_test([](std::string_view framed) { return pmt::IsBatchTrailer(framed); });

    std::string header_answer, trailer_answer, response, error;
    bool header_answered = false;
    // The host answers twice at most: first the header, then the trailer.
    auto take_answer = [&](const std::string& answer) {
        // An empty response must not take the header's place, or the header's real answer would be
        // kept as the trailer's.
        if (answer.empty()) return;
        if (!header_answered) {
            header_answer = answer;
            header_answered = true;
        } else {
            trailer_answer = answer;
        }
    };

    int outcome = 0, sent = 0;
    for (const std::string& text : lines) {
        response.clear();
        outcome = exchange.Send(FrameDepositLine(text, cr::kEtx), response, error);
        if (outcome == DepositExchange::kPmtAcknowledged) {
            ++sent;
            continue;
        }
        if (outcome == DepositExchange::kPmtHeaderAnswer) {
            ++sent;
            take_answer(response);
            // A refused header stops the sending with `trailer_answer` still empty, which leads
            // JudgePosting to judge the header's answer instead.
            if (pmt::IsHeaderAccepted(header_answer)) continue;
            break;
        }
        // These outcomes still count the record as sent; any other one leaves `sent` as it is and
        // drops the response.
        if (outcome == DepositExchange::kPmtHostEnded || outcome == DepositExchange::kPmtTrailerAnswer) {
            ++sent;
            take_answer(response);
        }
        break;
    }
    // The file has ended and the host has not answered it yet.
    if (outcome == DepositExchange::kPmtAcknowledged) {
        response.clear();
        // The empty message is no record, so `sent` stays, and only the response is used, not the
        // outcome.
        exchange.Send({}, response, error);
        if (!response.empty()) trailer_answer = response;
    }
    return JudgePosting(header_answered ? header_answer : std::string(), trailer_answer, sent);
}

// The order of the tests matters: without a header answer nothing else is looked at, and the
// header's answer decides only when the trailer has none.
int CPostPmtBatch::JudgePosting(const std::string& header_answer, const std::string& trailer_answer,
                                int sent) {
    if (header_answer.empty()) {
        batch_.Log(kDepositFailed, poster_text::RecordsSent(sent, batch_.record_count));
        return 2;
    }
    if (trailer_answer.empty()) {
        if (pmt::IsHeaderAccepted(header_answer)) {
            batch_.Log(kDepositFailed, poster_text::RecordsSent(sent, batch_.record_count));
            return 2;
        }
        return JudgeAnswer(header_answer, true);
    }
    // Set before the form of the answer is tested, so the line logged for a malformed answer shows
    // it too.
    batch_.identifier = TrimmedField(AnswerField(trailer_answer, pmt::kAnswerIdentifier));
    const char kind = pmt::AnswerKind(trailer_answer);
    if (static_cast<std::uint8_t>(trailer_answer[0]) != cr::kStx || (kind != 'A' && kind != 'E')) {
        batch_.Log(kDepositFailed, poster_text::RecordsSent(sent, batch_.record_count));
        return 2;
    }
    // An 'A' answer without "OK" is not accepted and goes on to JudgeAnswer like an 'E'.
    if (pmt::IsAcceptedAnswer(trailer_answer)) {
        batch_.identifier.clear();
        batch_.Log(kDepositOk, pmt::AnswerText(trailer_answer));
        StoreNextBatchNumber();
        return 0;
    }
    return JudgeAnswer(trailer_answer, false);
}

// Code "902" in a trailer's answer drops the identifier, adds " (Duplicate Amount and Tran Count)"
// to the text and returns 4; a code outside the table, say "123", returns 5 with the text alone.
int CPostPmtBatch::JudgeAnswer(const std::string& answer, bool header) {
    std::string text = pmt::AnswerText(answer);
    if (batch_.identifier != kNoIdentifier) {
        // The identifier is only read from the trailer's answer, so a refused header always
        // reads as a batch number posted before.
        if (header) {
            batch_.Log(kDepositFailed, "(Duplicate Batch) " + text);
            return 3;
        }
        batch_.identifier.clear();
    }
    const std::string_view code = AnswerField(answer, pmt::kAnswerCode);
    int result = kOtherRefusal;
    for (const PmtRefusal& r : kRefusals) {
        if (code == r.code) {
            text += r.suffix;
            result = r.result;
            break;
        }
    }
    batch_.Log(kDepositFailed, text);
    return result;
}

void CPostPmtBatch::StoreNextBatchNumber() {
    // The qualified name is needed: inside the class the member of the same name hides the free
    // function.
    batch::StoreNextBatchNumber(env_, batch_.batch_number);
}

}  // namespace pos::batch
