#include "batchtools/posters/ces_poster.h"

#include <string_view>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/ces_deposit_records.h"
#include "batchtools/posters/poster_file.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "creditauth/exchange/lrc.h"
#include "fileserver/service/shared/trace_log.h"

namespace pos::batch {

void CPostCesBatch::Log(int kind, const std::string& message) const {
    write_deposit_result(env_.log, kind, batch_number_, transaction_count_, amount_, true, identifier_,
                         message);
}

int CPostCesBatch::ValidateBatch() {
    record_count_ = 0;
    validated_ = false;
    amount_.clear();
    transaction_count_.clear();

    const PosterLog log = [this](int kind, const std::string& message) { Log(kind, message); };
    std::vector<std::string> lines;
    if (!ReadLinesToCheck(env_, log, lines)) return 1;

    bool header = false, trailer = false;
    for (const std::string& line : lines) {
        if (!header && ces::IsBatchHeader(line)) {
            header = true;
        } else if (!trailer && ces::IsBatchTrailer(line)) {
            trailer = true;
            ces::TrailerFields t = ces::ParseBatchTrailer(line);
            transaction_count_ = std::move(t.transaction_count);
            amount_ = std::move(t.amount);
        }
        ++record_count_;
    }

    if (!header) {
        Log(kDepositFailed, "Missing Batch Header Record");
        return 1;
    }
    if (!trailer) {
        Log(kDepositFailed, poster_text::kMissingTrailer);
        return 1;
    }
    if (record_count_ <= ces::kFramingRecords) {
        Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    if (CheckArchiveForDuplicate(env_, log, {transaction_count_, amount_}, ces::TrailerSummary) != 0)
        return 4;
    validated_ = true;
    return 0;
}

int CPostCesBatch::PostBatch(cr::LinkLine& line) {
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

    DepositExchange exchange(line, DepositHost::kCes);
    exchange.set_final_message_test(
        [](std::string_view framed) { return ces::IsFramedBatchTrailer(framed); });

    std::string response, last_response, error;
    int outcome = 0, sent = 0;
    for (const std::string& text : lines) {
        outcome = exchange.Send(FrameDepositLine(text, cr::kEtx), response, error);
        if (!response.empty()) last_response = response;
        if (outcome == DepositExchange::kMessageDone && ces::IsValidResponse(response) &&
            ces::ResponseStatus(response) == ces::kAnswerAccepted) {
            ++sent;
            continue;
        }
        if (outcome == DepositExchange::kFinished) ++sent;
        break;
    }
    // The result log never shows why the line failed; the trace log does.
    if (outcome == DepositExchange::kError) shared::write_log_line(error);
    return JudgePosting(outcome == DepositExchange::kFinished, last_response, sent);
}

int CPostCesBatch::JudgePosting(bool finished, const std::string& last_response, int sent) {
    if (!ces::IsValidResponse(last_response)) {
        Log(kDepositFailed,
            last_response.empty() ? poster_text::kCommunicationsError : "Bad Batch Rsp Msg Received");
        return 2;
    }
    const std::string text = ces::ResponseText(last_response);
    const bool accepted = ces::ResponseStatus(last_response) == ces::kAnswerAccepted;
    if (finished) {
        if (text.size() < ces::kTrailerAnswerMinText) {
            Log(kDepositFailed, "Incomplete Batch Trailer Response Msg");
            return 2;
        }
        Log(accepted ? kDepositOk : kDepositFailed, text);
        return accepted ? 0 : 5;
    }
    // Accepted so far, but the trailer's answer never came: the file ended early or the line
    // broke off after an accepted record.
    Log(kDepositFailed, accepted ? poster_text::RecordsSent(sent, record_count_) : text);
    return 5;
}

}  // namespace pos::batch
