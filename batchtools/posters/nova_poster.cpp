/*
 * Checks a NOVA deposit file, sends it line by line and judges the run by the answer to the
 * trailer. ValidateBatch fills batch_ with the header's values and the line count, and PostBatch
 * hands it to LinesToPost as the check. JudgePosting then turns the last outcome and the answer
 * into one log line and the result.
 */
#include "batchtools/posters/nova_poster.h"

#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/nova_deposit_records.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/lrc.h"
#include "common/cardsettings/setting_text.h"

namespace pos::batch {

int CPostNovaBatch::ValidateBatch() {
    batch_.Reset();
    std::vector<std::string> lines;
    if (!batch_.LinesToCheck(lines)) return 1;

    bool header = false, trailer = false;
    for (const std::string& line : lines) {
        // Only the first header is read, and a trailer counts only after it; every line adds to
        // the record count, whatever its kind.
        if (!header && nova::IsBatchHeader(line)) {
            header = true;
            nova::HeaderFields h = nova::ParseBatchHeader(line);
            batch_.transaction_count = std::move(h.transaction_count);
            batch_.amount = std::move(h.amount);
        } else if (header && !trailer && nova::IsBatchTrailer(line)) {
            trailer = true;
        }
        ++batch_.record_count;
    }

    if (batch_.LacksHeaderOrTrailer(header, trailer)) return 1;
    // Two records are just the header and the trailer. The log line says OK, but the result is 1
    // because there is nothing to post.
    if (batch_.record_count <= 2) {
        batch_.Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    return batch_.CheckNotArchived({batch_.transaction_count, batch_.amount}, nova::HeaderSummary);
}

void CPostNovaBatch::SetDialIndicator(int indicator) {
    nova::RewriteDialIndicator(env_.deposit_file, indicator);
}

int CPostNovaBatch::PostBatch(cr::LinkLine& line) {
    std::vector<std::string> lines;
    // Any non-zero result comes back as 1, whichever it was.
    if (batch_.LinesToPost([this] { return ValidateBatch(); }, lines) != 0) return 1;

    DepositExchange exchange(line, DepositHost::kNova);
    exchange.set_closing_watch(env_.closing_watch);
    // The test reads into its own TrailerAnswer, so the answer judged after the run is set only in
    // the loop below.
    exchange.set_closing_answer_test([](const std::string& response) {
        nova::TrailerAnswer read;
        return nova::ValidateTrailerResponseMsg(response, read) &&
               cr::EqualsNoCase(read.text.substr(0, nova::kAnswerCodeLength), nova::kAcceptedCode);
    });
    std::string response, error;
    nova::TrailerAnswer answer;
    bool answer_good = false;
    int outcome = 0, sent = 0;
    for (const std::string& text : lines) {
        const bool trailer = nova::IsBatchTrailer(text);
        // Only the trailer is closed with ETX; the lines before it end in ETB.
        outcome = exchange.Send(FrameDepositLine(text, trailer ? cr::kEtx : kEtb), response, error);
        // A NOVA answer whose ACK could not be written is still the host's word on the batch.
        if (trailer && !response.empty()) {
            answer_good = nova::ValidateTrailerResponseMsg(response, answer);
            batch_.batch_number = answer.batch_number;
        }
        // A line whose exchange breaks off is not counted as sent, but a trailer answer has
        // already been read above.
        if (outcome != DepositExchange::kNovaAcknowledged && outcome != DepositExchange::kNovaAnswered) break;
        ++sent;
        if (outcome == DepositExchange::kNovaAnswered) break;
    }
    return JudgePosting(answer_good, outcome, answer.text, sent);
}

int CPostNovaBatch::JudgePosting(bool answer_good, int outcome, const std::string& text, int sent) {
    // This also covers a run that broke off before the trailer: no text was read, so a
    // communication error is logged.
    if (!answer_good) {
        batch_.Log(kDepositFailed, text.empty() ? poster_text::kCommunicationsError : text);
        return 2;
    }
    if (outcome == DepositExchange::kNovaAnswered &&
        cr::EqualsNoCase(text.substr(0, nova::kAnswerCodeLength), nova::kAcceptedCode)) {
        batch_.Log(kDepositOk, text);
        return 0;
    }
    // The code was good here, but the exchange did not end as kNovaAnswered, so the deposit is not
    // reported as accepted.
    batch_.Log(kDepositFailed, text.empty() ? poster_text::RecordsSent(sent, batch_.record_count) : text);
    return 5;
}

}  // namespace pos::batch
