// The NDC poster: each line goes out with ETX and is answered; the first refusal ends the batch
// with the host's text, and only the answer to the final block (the last line's block mark
// ending in 0) makes it a deposit.

#include "batchtools/posters/ndc_poster.h"

#include <algorithm>
#include <string>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/ndc_deposit_records.h"
#include "batchtools/posters/poster_file.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "creditauth/exchange/lrc.h"

namespace pos::batch {

void CPostNdcBatch::Log(int kind, const std::string& message) const {
    write_deposit_result(env_.log, kind, batch_number_, transaction_count_, amount_, true, identifier_,
                         message);
}

bool CPostNdcBatch::IsEmptyBatch(const std::vector<std::string>& lines) const {
    if (record_count_ == 1) return true;
    // The header is there (checked first), so the other line must be the empty final block.
    return record_count_ == ndc_post::kHeaderAndFinalBlock &&
           std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return ndc_post::IsEmptyFinalRecord(line); });
}

int CPostNdcBatch::ValidateBatch() {
    record_count_ = 0;
    validated_ = false;
    batch_number_.clear();
    identifier_.clear();
    amount_.clear();
    sales_count_.clear();
    sales_total_.clear();
    credit_count_.clear();
    credit_total_.clear();
    transaction_count_.clear();

    const PosterLog log = [this](int kind, const std::string& message) { Log(kind, message); };
    std::vector<std::string> lines;
    if (!ReadLinesToCheck(env_, log, lines)) return 1;

    bool header = false;
    for (const std::string& line : lines) {
        if (!header && ndc_post::IsBatchHeader(line)) {
            header = true;
            ndc_post::HeaderFields h = ndc_post::ParseBatchHeader(line);
            amount_ = ndc_post::NetAmount(h);
            sales_count_ = std::move(h.sales_count);
            sales_total_ = std::move(h.sales_total);
            credit_count_ = std::move(h.credit_count);
            credit_total_ = std::move(h.credit_total);
            transaction_count_ = std::move(h.transaction_count);
            batch_number_ = std::move(h.batch_number);
        }
        ++record_count_;
    }

    if (!header) {
        Log(kDepositFailed, "Missing Batch Header Record");
        return 1;
    }
    if (IsEmptyBatch(lines)) {
        Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    if (CheckArchiveForDuplicate(
            env_, log, {transaction_count_, sales_count_, sales_total_, credit_count_, credit_total_},
            ndc_post::HeaderSummary) != 0)
        return 4;
    validated_ = true;
    return 0;
}

int CPostNdcBatch::ValidateHeaderResponseMsg(const std::string& answer, std::string& code,
                                             std::string& text) {
    ndc_post::AnswerFields a = ndc_post::ReadHeaderAnswer(answer);
    code = std::move(a.code);
    text = std::move(a.text);
    batch_number_ = std::move(a.value);
    return code == ndc_post::kAccepted ? 1 : 0;
}

int CPostNdcBatch::ValidateDetailResponseMsg(const std::string& answer, std::string& code,
                                             std::string& text) {
    ndc_post::AnswerFields a = ndc_post::ReadDetailAnswer(answer);
    code = std::move(a.code);
    text = std::move(a.text);
    identifier_ = std::move(a.value);
    return code == ndc_post::kAccepted ? 1 : 0;
}

int CPostNdcBatch::PostBatch(cr::LinkLine& line) {
    if (!validated_) {
        const int checked = ValidateBatch();
        if (checked != 0) {
            Log(kDepositFailed, poster_text::kUnvalidated);
            return checked;
        }
    }
    std::vector<std::string> lines;
    if (!ReadLinesToPost(
            env_, [this](int kind, const std::string& message) { Log(kind, message); }, lines))
        return 1;

    DepositExchange exchange(line, DepositHost::kNdc);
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
        Log(kDepositFailed, answered ? text : poster_text::kCommunicationsError);
        return 2;
    }
    if (finished) {
        Log(kDepositOk, text);
        return 0;
    }
    Log(kDepositFailed, poster_text::RecordsSent(sent, record_count_));
    return 5;
}

}  // namespace pos::batch
