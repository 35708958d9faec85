/*
 * Keeps the fields of the batch being posted and the gate between checking and posting. A poster's
 * check fills the fields and ends in CheckNotArchived, which alone sets `validated`; LinesToPost
 * runs the check if that flag is unset and then reads the file again. Log writes whatever the
 * fields hold at that moment.
 */
#include "batchtools/posters/poster_batch.h"

#include "batchtools/depositlog/deposit_result.h"
#include "batchtools/posters/poster_texts.h"
#include "batchtools/posters/posting_env.h"

namespace pos::batch {

void PosterBatch::Reset() {
    batch_number.clear();
    identifier.clear();
    amount.clear();
    transaction_count.clear();
    record_count = 0;
    validated = false;
}

void PosterBatch::Log(int kind, const std::string& message) const {
    write_deposit_result(env_.log, kind, batch_number, transaction_count, amount, amount_in_cents_,
                         identifier, message);
}

// The returned function holds `this`, so it must not outlive the batch.
PosterLog PosterBatch::logger() const {
    return [this](int kind, const std::string& message) { Log(kind, message); };
}

bool PosterBatch::LinesToCheck(std::vector<std::string>& lines) const {
    return ReadLinesToCheck(env_, logger(), lines);
}

bool PosterBatch::LacksHeaderOrTrailer(bool header, bool trailer) const {
    if (header && trailer) return false;
    Log(kDepositFailed, header ? poster_text::kMissingTrailer : poster_text::kMissingHeader);
    return true;
}

// An archived duplicate is refused even with `repost` set; that switch lifts only the unanswered
// mark, which stays in `env_` for the new sending.
int PosterBatch::CheckNotArchived(const std::vector<std::string>& values, const SummaryValues& summary) {
    if (CheckArchiveForDuplicate(env_, logger(), values, summary) != 0) return 4;
    // The batch went out before and its answer never came: posting it again unasked could give
    // the processor the same deposit twice.
    env_.unanswered_mark = FindUnansweredBatch(env_.archive_dir, values, summary);
    if (!env_.unanswered_mark.empty() && !env_.repost) {
        Log(kDepositFailed, poster_text::kOutcomeUnknown);
        return kResultOutcomeUnknown;
    }
    validated = true;
    return 0;
}

int PosterBatch::LinesToPost(const std::function<int()>& check, std::vector<std::string>& lines) const {
    if (!validated) {
        const int checked = check();
        if (checked != 0) {
            // Follows the line the check may have logged itself.
            Log(kDepositFailed, poster_text::kUnvalidated);
            return checked;
        }
    }
    return ReadLinesToPost(env_, logger(), lines) ? 0 : 1;
}

}  // namespace pos::batch
