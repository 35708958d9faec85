// The CES poster ("CES"): every line of the deposit file goes out with ETX and is answered by the
// host; an answer without status "OK" refuses the batch, and the answer to the trailer decides.
// CES gives no batch number and no identifier, so the result lines carry asterisks there.
#pragma once

#include <string>

#include "batchtools/posters/poster_batch.h"
#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

class CPostCesBatch {
  public:
    explicit CPostCesBatch(PostingEnv& env) : env_(env), batch_(env) {}
    int ValidateBatch();                // 0, 1, 4 or 6
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2 or 5 (or the check's 4 when not checked before)

    const std::string& transaction_count() const { return batch_.transaction_count; }
    const std::string& amount() const { return batch_.amount; }
    int record_count() const { return batch_.record_count; }

  private:
    // `last_response`: the last answer taken whole in the run (an exchange that breaks off keeps
    // the one before); `finished`: the trailer's answer was acknowledged and the line released.
    int JudgePosting(bool finished, const std::string& last_response, int sent);

    PostingEnv& env_;
    PosterBatch batch_;
};

}  // namespace pos::batch
