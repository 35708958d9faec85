// The NOVA poster ("NOVA"): every line but the trailer goes out as an ETB block that the host takes
// with ACK or BEL in turn; the trailer goes with ETX and the host's answer to it decides.
// Results of the check: 0, 1 or 4; of the posting: 0 accepted, 1 deposit-file error, 2 refused or
// not answered, 5 answered "GBOK" but the call did not end as it should.
#pragma once

#include <string>

#include "batchtools/posters/poster_batch.h"
#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

class CPostNovaBatch {
  public:
    explicit CPostNovaBatch(PostingEnv& env) : env_(env), batch_(env) {}
    int ValidateBatch();  // 0, 1, 4 or 6
    // Marks in the deposit file which number the call went out on: `indicator` is the modem's
    // first-number switch after dialling (1 on number #1).
    void SetDialIndicator(int indicator);
    void set_dial_indicator(bool first_number) { SetDialIndicator(first_number ? 1 : 0); }
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2 or 5

    const std::string& batch_number() const { return batch_.batch_number; }
    const std::string& transaction_count() const { return batch_.transaction_count; }
    const std::string& amount() const { return batch_.amount; }
    int record_count() const { return batch_.record_count; }

  private:
    int JudgePosting(bool answer_good, int outcome, const std::string& text, int sent);

    PostingEnv& env_;
    PosterBatch batch_;  // no identifier: the host gives none
};

}  // namespace pos::batch
