// The NDC poster: each line goes out with ETX and is answered; the first refusal ends the batch
// with the host's text, and only the answer to the final block (the last line's block mark
// ending in 0) makes it a deposit.

#include "batchtools/posters/ndc_poster.h"

#include <algorithm>
#include <string>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/ndc_deposit_records.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/lrc.h"

namespace pos::batch {

bool CPostNdcBatch::IsEmptyBatch(const std::vector<std::string>& lines) const {
    if (batch_.record_count == 1) return true;
    // The header is there (checked first), so the other line must be the empty final block.
    return batch_.record_count == ndc_post::kHeaderAndFinalBlock &&
           std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return ndc_post::IsEmptyFinalRecord(line); });
}

int CPostNdcBatch::ValidateBatch() {
    batch_.Reset();
    sales_count_.clear();
    sales_total_.clear();
    credit_count_.clear();
    credit_total_.clear();

    std::vector<std::string> lines;
    if (!batch_.LinesToCheck(lines)) return 1;

    bool header = false;
    for (const std::string& line : lines) {
        if (!header && ndc_post::IsBatchHeader(line)) {
            header = true;
            ndc_post::HeaderFields h = ndc_post::ParseBatchHeader(line);
            batch_.amount = ndc_post::NetAmount(h);
            sales_count_ = std::move(h.sales_count);
            sales_total_ = std::move(h.sales_total);
            credit_count_ = std::move(h.credit_count);
            credit_total_ = std::move(h.credit_total);
            batch_.transaction_count = std::move(h.transaction_count);
            batch_.batch_number = std::move(h.batch_number);
        }
        ++batch_.record_count;
    }

    if (!header) {
        batch_.Log(kDepositFailed, poster_text::kMissingHeader);
        return 1;
    }
    if (IsEmptyBatch(lines)) {
        batch_.Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    return batch_.CheckNotArchived(
        {batch_.transaction_count, sales_count_, sales_total_, credit_count_, credit_total_},
        ndc_post::HeaderSummary);
}

namespace {

// Code and text for the caller, the answer's value (the header's batch number, a detail's
// identifier) into `value`, whether or not the code takes the line; 1 when it does.
int TakeNdcAnswer(ndc_post::AnswerFields a, std::string& value, std::string& code, std::string& text) {
    code = std::move(a.code);
    text = std::move(a.text);
    value = std::move(a.value);
    return code == ndc_post::kAccepted ? 1 : 0;
}

}  // namespace

int CPostNdcBatch::ValidateHeaderResponseMsg(const std::string& answer, std::string& code,
                                             std::string& text) {
    return TakeNdcAnswer(ndc_post::ReadHeaderAnswer(answer), batch_.batch_number, code, text);
}

int CPostNdcBatch::ValidateDetailResponseMsg(const std::string& answer, std::string& code,
                                             std::string& text) {
    return TakeNdcAnswer(ndc_post::ReadDetailAnswer(answer), batch_.identifier, code, text);
}

int CPostNdcBatch::PostBatch(cr::LinkLine& line) {
    std::vector<std::string> lines;
    if (const int failed = batch_.LinesToPost([this] { return ValidateBatch(); }, lines); failed != 0)
        return failed;

    DepositExchange exchange(line, DepositHost::kNdc);
    exchange.set_closing_watch(env_.closing_watch);
    exchange.set_closing_answer_test([this](const std::string& answer) {
        std::string answer_code, answer_text;
        return ValidateDetailResponseMsg(answer, answer_code, answer_text) == 1;
    });
    exchange.set_final_message_test([](std::string_view framed) { return ndc_post::IsFinalRecord(framed); });

    std::string response, error, code, text;
    bool accepted = false, answered = false, finished = false;
    int sent = 0;
    for (const std::string& record : lines) {
        const int outcome = exchange.Send(FrameDepositLine(record, cr::kEtx), response, error);
        if (outcome != DepositExchange::kMessageDone && outcome != DepositExchange::kFinished) break;
        answered = !response.empty();
        accepted = ndc_post::IsBatchHeader(record) ? ValidateHeaderResponseMsg(response, code, text) == 1
                                                   : ValidateDetailResponseMsg(response, code, text) == 1;
        if (!accepted) break;
        ++sent;
        if (outcome == DepositExchange::kFinished) {
            finished = true;
            break;
        }
    }

    // Without any answer judged, or with the last one refused.
    if (!accepted) {
        batch_.Log(kDepositFailed, answered ? text : poster_text::kCommunicationsError);
        return 2;
    }
    if (finished) {
        batch_.Log(kDepositOk, text);
        return 0;
    }
    batch_.Log(kDepositFailed, poster_text::RecordsSent(sent, batch_.record_count));
    return 5;
}

}  // namespace pos::batch
