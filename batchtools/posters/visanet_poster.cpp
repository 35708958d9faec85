// The VisaNet poster: every line but the trailer goes out as an ETB block that the host takes
// with ACK or BEL in turn; the trailer goes with ETX and its answer's two-letter code decides.

#include <string>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/deposit_posters.h"
#include "batchtools/posters/next_batch_number.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posters/vsn_deposit_records.h"
#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/lrc.h"

namespace pos::batch {

namespace {

// The answer codes the host defines besides "GB" (accepted): what each means and gives.
struct VsnAnswer {
    const char* code;
    int kind;
    const char* meaning;
    int result;
};
constexpr VsnAnswer kAnswers[] = {
    {"QD", kDepositFailed, "Duplicate Batch Nbr", 3},
    {"RB", kDepositFailed, "Rejected Batch", 5},
    {"RX", kDepositFailed, "Retransmit Batch", 2},
    {"GL", kDepositOk, "GOOD BATCH, CALL.", 0},
};
constexpr const char* kAccepted = "GB";
constexpr const char* kUnknownAnswer = "Unknown Response Msg";

// Whether a whole answer to the trailer gives the batch to the host ("GB", or "GL").
bool AnswerTakesBatch(const std::string& answer) {
    if (answer.size() < vsn::kAnswerMinLength || static_cast<std::uint8_t>(answer[0]) != cr::kStx ||
        static_cast<std::uint8_t>(answer[vsn::kAnswerEtx]) != cr::kEtx)
        return false;
    const std::string code = TrimmedField(AnswerField(answer, vsn::kAnswerCode));
    if (code == kAccepted) return true;
    for (const VsnAnswer& a : kAnswers)
        if (code == a.code) return a.result == 0;
    return false;
}

}  // namespace

CPostVsnBatch::CPostVsnBatch(PostingEnv& env) : env_(env), batch_(env) {}

int CPostVsnBatch::ValidateBatch() {
    batch_.Reset();
    std::vector<std::string> lines;
    if (!batch_.LinesToCheck(lines)) return 1;

    bool header = false, trailer = false;
    for (const std::string& line : lines) {
        if (!header && vsn::IsBatchHeader(line)) header = true;
        if (!trailer && vsn::IsBatchTrailer(line)) {
            trailer = true;
            vsn::TrailerFields t = vsn::ParseBatchTrailer(line);
            batch_.batch_number = std::move(t.batch_number);
            batch_.transaction_count = std::move(t.transaction_count);
            batch_.amount = std::move(t.amount);
        }
        ++batch_.record_count;
    }

    if (batch_.LacksHeaderOrTrailer(header, trailer)) return 1;
    // The trailer counts every record of the file, its own three included.
    if (batch_.record_count != LeadingNumber(batch_.transaction_count)) {
        batch_.Log(kDepositFailed, poster_text::kBadCount);
        return 1;
    }
    if (batch_.record_count <= 3) {
        batch_.Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    return batch_.CheckNotArchived({batch_.transaction_count, batch_.amount}, vsn::TrailerSummary);
}

int CPostVsnBatch::PostBatch(cr::LinkLine& line) {
    std::vector<std::string> lines;
    if (batch_.LinesToPost([this] { return ValidateBatch(); }, lines) != 0) return 1;

    DepositExchange exchange(line, DepositHost::kVisaNet);
    exchange.set_closing_watch(env_.closing_watch);
    exchange.set_closing_answer_test([](const std::string& answer) { return AnswerTakesBatch(answer); });
    std::string answer, error;
    int outcome = 0, sent = 0;
    for (const std::string& text : lines) {
        const std::uint8_t end = vsn::IsBatchTrailer(text) ? cr::kEtx : kEtb;
        answer.clear();
        outcome = exchange.Send(FrameDepositLine(text, end), answer, error);
        if (outcome == DepositExchange::kMessageDone) {
            ++sent;
            continue;
        }
        if (outcome == DepositExchange::kFinished) ++sent;
        break;
    }
    // Every block was taken and the file has ended: the answer is still to come.
    if (outcome == DepositExchange::kMessageDone) {
        answer.clear();
        outcome = exchange.Send({}, answer, error);
    }
    return JudgeAnswer(outcome, answer, sent);
}

int CPostVsnBatch::JudgeAnswer(int outcome, const std::string& answer, int sent) {
    if (outcome != DepositExchange::kFinished || answer.size() < vsn::kAnswerMinLength) {
        batch_.Log(kDepositFailed, poster_text::RecordsSent(sent, batch_.record_count));
        return 2;
    }
    if (static_cast<std::uint8_t>(answer[0]) != cr::kStx ||
        static_cast<std::uint8_t>(answer[vsn::kAnswerEtx]) != cr::kEtx) {
        batch_.Log(kDepositFailed, "Bad Batch Rsp Msg Received");
        return 2;
    }
    const std::string code = TrimmedField(AnswerField(answer, vsn::kAnswerCode));
    const std::string text = TrimmedField(AnswerField(answer, vsn::kAnswerText));
    batch_.identifier = code;
    if (code == kAccepted) {
        batch_.Log(kDepositOk, text);
        StoreNextBatchNumber();
        return 0;
    }
    for (const VsnAnswer& a : kAnswers) {
        if (code == a.code) {
            batch_.Log(a.kind, text + " " + a.meaning);
            return a.result;
        }
    }
    batch_.Log(kDepositFailed, text + " " + kUnknownAnswer);
    return 2;
}

void CPostVsnBatch::StoreNextBatchNumber() {
    batch::StoreNextBatchNumber(env_, batch_.batch_number);
}

}  // namespace pos::batch
