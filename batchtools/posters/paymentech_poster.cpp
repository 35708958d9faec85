// The Paymentech poster: every record goes out with ETX; the host answers the batch's first
// header and its trailer, and the trailer's answer decides, unless the header's already refused
// the batch.

#include <string>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/next_batch_number.h"
#include "batchtools/posters/pmt_deposit_records.h"
#include "batchtools/posters/poster_file.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "creditauth/exchange/lrc.h"

namespace pos::batch {

namespace {

// Refusal codes of the host and what each tells.
struct PmtRefusal {
    const char* code;
    const char* suffix;
    int result;
};
constexpr PmtRefusal kRefusals[] = {
    {"000", " (Duplicate Batch Number)", 3}, {"902", " (Duplicate Amount and Tran Count)", 4},
    {"903", " (Duplicate Amount)", 4},       {"904", " (Duplicate Tran Count)", 4},
    {"905", " (Duplicate Batch Number)", 3},
};
constexpr int kOtherRefusal = 5;
constexpr const char* kNoIdentifier = "000";
// The records besides the transactions: two headers and the trailer.
constexpr int kFramingRecords = 3;

}  // namespace

CPostPmtBatch::CPostPmtBatch(PostingEnv& env) : env_(env) {}

void CPostPmtBatch::Log(int kind, const std::string& message) const {
    write_deposit_result(env_.log, kind, batch_number_, transaction_count_, amount_, false, identifier_,
                         message);
}

int CPostPmtBatch::ValidateBatch() {
    record_count_ = 0;
    validated_ = false;
    batch_number_.clear();
    identifier_.clear();
    amount_.clear();
    transaction_count_.clear();

    const PosterLog log = [this](int kind, const std::string& message) { Log(kind, message); };
    std::vector<std::string> lines;
    if (!ReadLinesToCheck(env_, log, lines)) return 1;

    bool header1 = false, header2 = false, trailer = false;
    for (const std::string& line : lines) {
        if (!header1 && pmt::IsBatchRecord(line, pmt::kHeader1Type)) {
            header1 = true;
            pmt::HeaderFields h = pmt::ParseBatchHeader(line);
            batch_number_ = std::move(h.batch_number);
            transaction_count_ = std::move(h.transaction_count);
            amount_ = std::move(h.amount);
        } else {
            if (!header2 && pmt::IsBatchRecord(line, pmt::kHeader2Type)) header2 = true;
            if (!trailer && pmt::IsBatchTrailer(line)) trailer = true;
        }
        ++record_count_;
    }

    if (!header1) {
        Log(kDepositFailed, "Missing Batch Header 1 Record");
        return 1;
    }
    if (!header2) {
        Log(kDepositFailed, "Missing Batch Header 2 Record");
        return 1;
    }
    if (!trailer) {
        Log(kDepositFailed, poster_text::kMissingTrailer);
        return 1;
    }
    if (record_count_ != LeadingNumber(transaction_count_) + kFramingRecords) {
        Log(kDepositFailed, poster_text::kBadCount);
        return 1;
    }
    if (record_count_ <= kFramingRecords) {
        Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    if (CheckArchiveForDuplicate(env_, log, {transaction_count_, amount_}, pmt::HeaderSummary) != 0) return 4;
    validated_ = true;
    return 0;
}

int CPostPmtBatch::PostBatch(cr::LinkLine& line) {
    if (!validated_ && ValidateBatch() != 0) {
        Log(kDepositFailed, poster_text::kUnvalidated);
        return 1;
    }
    std::vector<std::string> lines;
    if (!ReadLinesToPost(
            env_, [this](int kind, const std::string& message) { Log(kind, message); }, lines))
        return 1;

    DepositExchange exchange(line, DepositHost::kPaymentech);
    exchange.set_final_message_test([](std::string_view framed) { return pmt::IsBatchTrailer(framed); });

    std::string header_answer, trailer_answer, response, error;
    bool header_answered = false;
    // The host answers twice at most: first the header, then the trailer.
    auto take_answer = [&](const std::string& answer) {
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
            if (pmt::IsHeaderAccepted(header_answer)) continue;
            break;
        }
        if (outcome == DepositExchange::kPmtHostEnded || outcome == DepositExchange::kPmtTrailerAnswer) {
            ++sent;
            take_answer(response);
        }
        break;
    }
    // The file has ended and the host has not answered it yet.
    if (outcome == DepositExchange::kPmtAcknowledged) {
        response.clear();
        exchange.Send({}, response, error);
        if (!response.empty()) trailer_answer = response;
    }
    return JudgePosting(header_answered ? header_answer : std::string(), trailer_answer, sent);
}

int CPostPmtBatch::JudgePosting(const std::string& header_answer, const std::string& trailer_answer,
                                int sent) {
    if (header_answer.empty()) {
        Log(kDepositFailed, poster_text::RecordsSent(sent, record_count_));
        return 2;
    }
    if (trailer_answer.empty()) {
        if (pmt::IsHeaderAccepted(header_answer)) {
            Log(kDepositFailed, poster_text::RecordsSent(sent, record_count_));
            return 2;
        }
        return JudgeAnswer(header_answer, true);
    }
    identifier_ = TrimmedField(AnswerField(trailer_answer, pmt::kAnswerIdentifier));
    const char kind = pmt::AnswerKind(trailer_answer);
    if (static_cast<std::uint8_t>(trailer_answer[0]) != cr::kStx || (kind != 'A' && kind != 'E')) {
        Log(kDepositFailed, poster_text::RecordsSent(sent, record_count_));
        return 2;
    }
    if (pmt::IsAcceptedAnswer(trailer_answer)) {
        identifier_.clear();
        Log(kDepositOk, pmt::AnswerText(trailer_answer));
        StoreNextBatchNumber();
        return 0;
    }
    return JudgeAnswer(trailer_answer, false);
}

int CPostPmtBatch::JudgeAnswer(const std::string& answer, bool header) {
    std::string text = pmt::AnswerText(answer);
    if (identifier_ != kNoIdentifier) {
        // The identifier is only read from the trailer's answer, so a refused header always
        // reads as a batch number posted before.
        if (header) {
            Log(kDepositFailed, "(Duplicate Batch) " + text);
            return 3;
        }
        identifier_.clear();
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
    Log(kDepositFailed, text);
    return result;
}

void CPostPmtBatch::StoreNextBatchNumber() {
    batch::StoreNextBatchNumber(env_, batch_number_);
}

}  // namespace pos::batch
