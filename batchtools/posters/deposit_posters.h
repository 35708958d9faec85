// The processor posters of the deposit program: each checks a deposit file of its processor's
// format before the modem is dialled, posts it over the dialled line, judges the host's answer,
// writes one line to the result log for every outcome and, after an accepted deposit, stores the
// next batch number. Results: 0 accepted, 1 deposit-file error, 2 communication error or an
// answer that cannot be judged, 3 batch number already posted, 4 duplicate deposit, 5 refused.
#pragma once

#include <string>
#include <vector>

#include "batchtools/posters/ces_poster.h"
#include "batchtools/posters/ndc_poster.h"
#include "batchtools/posters/nova_poster.h"
#include "batchtools/posters/poster_batch.h"
#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

// Paymentech ("Paymentech"): the header and the trailer are answered; amounts carry a point.
class CPostPmtBatch {
  public:
    explicit CPostPmtBatch(PostingEnv& env);
    int ValidateBatch();                // 0, 1, 4 or 6
    int PostBatch(cr::LinkLine& line);  // 0 to 5
    // Also reachable on their own for tests of the answers.
    int JudgeAnswer(const std::string& answer, bool header);  // 3, 4 or 5, the FAILED line written
    void StoreNextBatchNumber();

    const std::string& batch_number() const { return batch_.batch_number; }
    const std::string& transaction_count() const { return batch_.transaction_count; }
    const std::string& amount() const { return batch_.amount; }
    int record_count() const { return batch_.record_count; }

  private:
    int JudgePosting(const std::string& header_answer, const std::string& trailer_answer, int sent);

    PostingEnv& env_;
    PosterBatch batch_;
};

// VisaNet ("VISA Net"): blocks acknowledged with alternating ACK and BEL; the trailer answered.
class CPostVsnBatch {
  public:
    explicit CPostVsnBatch(PostingEnv& env);
    int ValidateBatch();                // 0, 1, 4 or 6
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2, 3 or 5
    void StoreNextBatchNumber();

    const std::string& batch_number() const { return batch_.batch_number; }
    const std::string& transaction_count() const { return batch_.transaction_count; }
    const std::string& amount() const { return batch_.amount; }
    int record_count() const { return batch_.record_count; }

  private:
    int JudgeAnswer(int outcome, const std::string& answer, int sent);

    PostingEnv& env_;
    PosterBatch batch_;
};

}  // namespace pos::batch
