/*
 * Checks a CES deposit file and sends it to the host line by line, turning the last answer into a
 * result code and a log entry. Posting goes through `LinesToPost`, which is handed the validation
 * and yields the lines to send. Each record must be accepted before the next goes out, and the
 * loop's outcome, last answer and sent count then decide the verdict. Both steps share `batch_`,
 * whose record count from validation reappears in the message about a broken-off posting.
 */
#include "batchtools/posters/ces_poster.h"

#include <string_view>
#include <vector>

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/ces_deposit_records.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posting/deposit_exchange.h"
#include "common/hostline/lrc.h"
#include "common/services/trace_log.h"

namespace pos::batch {

int CPostCesBatch::ValidateBatch() {
    batch_.Reset();
    std::vector<std::string> lines;
    if (!batch_.LinesToCheck(lines)) return 1;

    bool header = false, trailer = false;
    for (const std::string& line : lines) {
        // The first header and first trailer found are the ones used; a later match is merely
        // counted as a record.
        if (!header && ces::IsBatchHeader(line)) {
            header = true;
        } else if (!trailer && ces::IsBatchTrailer(line)) {
            trailer = true;
            ces::TrailerFields t = ces::ParseBatchTrailer(line);
            batch_.transaction_count = std::move(t.transaction_count);
            batch_.amount = std::move(t.amount);
        }
        ++batch_.record_count;
    }

    if (batch_.LacksHeaderOrTrailer(header, trailer)) return 1;
    // Header and trailer alone make two records. That is logged as OK, yet 1 is returned because
    // there is nothing to post.
    if (batch_.record_count <= ces::kFramingRecords) {
        batch_.Log(kDepositOk, poster_text::kEmptyFile);
        return 1;
    }
    return batch_.CheckNotArchived({batch_.transaction_count, batch_.amount}, ces::TrailerSummary);
}

int CPostCesBatch::PostBatch(cr::LinkLine& line) {
    std::vector<std::string> lines;
    if (const int failed = batch_.LinesToPost([this] { return ValidateBatch(); }, lines); failed != 0)
        return failed;

    DepositExchange exchange(line, DepositHost::kCes);
    exchange.set_closing_watch(env_.closing_watch);
    // The 14 characters include the status itself, so a bare "OK" does not pass as the closing
    // answer.
    exchange.set_closing_answer_test([](const std::string& answer) {
        return ces::IsValidResponse(answer) && ces::ResponseStatus(answer) == ces::kAnswerAccepted &&
               ces::ResponseText(answer).size() >= ces::kTrailerAnswerMinText;
    });
    exchange.set_final_message_test(
        [](std::string_view framed) { return ces::IsFramedBatchTrailer(framed); });

    std::string response, last_response, error;
    int outcome = 0, sent = 0;
    for (const std::string& text : lines) {
        outcome = exchange.Send(FrameDepositLine(text, cr::kEtx), response, error);
        // An empty response leaves the previous answer standing, so a line lost after an accepted
        // record is judged by that acceptance.
        if (!response.empty()) last_response = response;
        if (outcome == DepositExchange::kMessageDone && ces::IsValidResponse(response) &&
            ces::ResponseStatus(response) == ces::kAnswerAccepted) {
            ++sent;
            continue;
        }
        // The finished trailer leaves the loop here rather than through `continue`, so it is
        // counted separately.
        if (outcome == DepositExchange::kFinished) ++sent;
        break;
    }
    // The result log never shows why the line failed; the trace log does.
    if (outcome == DepositExchange::kError) shared::write_log_line(error);
    return JudgePosting(outcome == DepositExchange::kFinished, last_response, sent);
}

// Returns 0 for an accepted trailer, 2 when the last answer is missing, malformed or too short for
// a trailer, and 5 for a refusal or an unfinished posting. If 4 of 10 records were accepted and
// the line then dropped, the log gets the sent message with 4 and 10, and the result is 5.
int CPostCesBatch::JudgePosting(bool finished, const std::string& last_response, int sent) {
    if (!ces::IsValidResponse(last_response)) {
        batch_.Log(kDepositFailed,
                   last_response.empty() ? poster_text::kCommunicationsError : "Bad Batch Rsp Msg Received");
        return 2;
    }
    const std::string text = ces::ResponseText(last_response);
    const bool accepted = ces::ResponseStatus(last_response) == ces::kAnswerAccepted;
    if (finished) {
        if (text.size() < ces::kTrailerAnswerMinText) {
            batch_.Log(kDepositFailed, "Incomplete Batch Trailer Response Msg");
            return 2;
        }
        batch_.Log(accepted ? kDepositOk : kDepositFailed, text);
        return accepted ? 0 : 5;
    }
    // Accepted so far, but the trailer's answer never came: the file ended early or the line
    // broke off after an accepted record.
    batch_.Log(kDepositFailed, accepted ? poster_text::RecordsSent(sent, batch_.record_count) : text);
    return 5;
}

}  // namespace pos::batch
