// The batch as a poster has read it: the fields every result line shows, whether the checks
// passed, and the one way all posters write a result line and make ready to post. Each poster
// holds one and keeps beside it only what its processor's format adds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batchtools/posters/poster_file.h"

namespace pos::batch {

struct PostingEnv;

class PosterBatch {
  public:
    // `amount_in_cents`: the deposit file gives the amount without a point (all but Paymentech).
    explicit PosterBatch(const PostingEnv& env, bool amount_in_cents = true)
        : env_(env), amount_in_cents_(amount_in_cents) {}

    // Every check starts from nothing, so that a second check never shows the first one's fields.
    void Reset();
    // One line of the result log with the batch's fields as read so far.
    void Log(int kind, const std::string& message) const;
    // The lines to check, a failure to read them logged.
    bool LinesToCheck(std::vector<std::string>& lines) const;
    // True, with the FAILED line naming the first one missing, when the check found no batch
    // header or no trailer.
    bool LacksHeaderOrTrailer(bool header, bool trailer) const;
    // The checks' last step: 4 with the FAILED line when the same deposit was archived lately;
    // kResultOutcomeUnknown with its FAILED line when it was sent before without an answer and
    // the operator has not asked for it to go again; else 0, and the batch may be posted.
    int CheckNotArchived(const std::vector<std::string>& values, const SummaryValues& summary);
    // The checks, when they have not passed yet (the posting thread always checks first, so a
    // failure here is logged as an internal error), then the file read again for posting.
    // 0 with `lines`; else the check's own result, or 1 when the file cannot be read whole.
    int LinesToPost(const std::function<int()>& check, std::vector<std::string>& lines) const;

    std::string batch_number, identifier, amount, transaction_count;
    int record_count = 0;
    bool validated = false;

  private:
    // Log, as the file and archive helpers take it.
    PosterLog logger() const;

    const PostingEnv& env_;
    bool amount_in_cents_;
};

}  // namespace pos::batch
