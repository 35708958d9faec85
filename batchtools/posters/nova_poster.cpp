#include "batchtools/posters/nova_poster.h"

#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/nova_deposit_records.h"
#include "batchtools/posters/poster_file.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "creditauth/exchange/lrc.h"
#include "creditauth/settings/setting_text.h"

namespace pos::batch {

namespace nova {
namespace {}  // namespace
}  // namespace nova

void CPostNovaBatch::Log(int kind, const std::string& message) const {
    write_deposit_result(env_.log, kind, batch_number_, transaction_count_, amount_, true, identifier_,
                         message);
}

int CPostNovaBatch::ValidateBatch() {
    record_count_ = 0;
    validated_ = false;
    batch_number_.clear();
    transaction_count_.clear();
    amount_.clear();

    const PosterLog log = [this](int kind, const std::string& message) { Log(kind, message); };
    std::vector<std::string> lines;
    if (!ReadLinesToCheck(env_, log, lines)) return 1;

    bool header = false, trailer = false;
    for (const std::string& line : lines) {
        if (!header && nova::IsBatchHeader(line)) {
            header = true;
            nova::HeaderFields h = nova::ParseBatchHeader(line);
            transaction_count_ = std::move(h.transaction_count);
            amount_ = std::move(h.amount);
        } else if (header && !trailer && nova::IsBatchTrailer(line)) {
            trailer = true;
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
    if (record_count_ <= 2) {
        Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    if (CheckArchiveForDuplicate(env_, log, {transaction_count_, amount_}, nova::HeaderSummary) != 0)
        return 4;
    validated_ = true;
    return 0;
}

void CPostNovaBatch::SetDialIndicator(int indicator) {
    nova::RewriteDialIndicator(env_.deposit_file, indicator);
}

int CPostNovaBatch::PostBatch(cr::LinkLine& line) {
    if (!validated_ && ValidateBatch() != 0) {
        Log(kDepositFailed, poster_text::kUnvalidated);
        return 1;
    }
    std::vector<std::string> lines;
    if (!ReadLinesToPost(
            env_, [this](int kind, const std::string& message) { Log(kind, message); }, lines))
        return 1;

    DepositExchange exchange(line, DepositHost::kNova);
    std::string response, error;
    nova::TrailerAnswer answer;
    bool answer_good = false;
    int outcome = 0, sent = 0;
    for (const std::string& text : lines) {
        const bool trailer = nova::IsBatchTrailer(text);
        outcome = exchange.Send(FrameDepositLine(text, trailer ? cr::kEtx : kEtb), response, error);
        // A NOVA answer whose ACK could not be written is still the host's word on the batch.
        if (trailer && !response.empty()) {
            answer_good = nova::ValidateTrailerResponseMsg(response, answer);
            batch_number_ = answer.batch_number;
        }
        if (outcome != DepositExchange::kNovaAcknowledged && outcome != DepositExchange::kNovaAnswered) break;
        ++sent;
        if (outcome == DepositExchange::kNovaAnswered) break;
    }
    return JudgePosting(answer_good, outcome, answer.text, sent);
}

int CPostNovaBatch::JudgePosting(bool answer_good, int outcome, const std::string& text, int sent) {
    if (!answer_good) {
        Log(kDepositFailed, text.empty() ? poster_text::kCommunicationsError : text);
        return 2;
    }
    if (outcome == DepositExchange::kNovaAnswered &&
        cr::EqualsNoCase(text.substr(0, nova::kAnswerCodeLength), nova::kAcceptedCode)) {
        Log(kDepositOk, text);
        return 0;
    }
    Log(kDepositFailed, text.empty() ? poster_text::RecordsSent(sent, record_count_) : text);
    return 5;
}

}  // namespace pos::batch
