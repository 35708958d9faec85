// The CES poster ("CES"): every line of the deposit file goes out with ETX and is answered by the
// host; an answer without status "OK" refuses the batch, and the answer to the trailer decides.
// CES gives no batch number and no identifier, so the result lines carry asterisks there.
#pragma once

#include <string>

#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

class CPostCesBatch {
  public:
    explicit CPostCesBatch(PostingEnv& env) : env_(env) {}
    int ValidateBatch();                // 0, 1 or 4
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2 or 5 (or the check's 4 when not checked before)

    const std::string& transaction_count() const { return transaction_count_; }
    const std::string& amount() const { return amount_; }
    int record_count() const { return record_count_; }

  private:
    // One line of the result log with the batch's fields as read so far.
    void Log(int kind, const std::string& message) const;
    // `last_response`: the last answer taken whole in the run (an exchange that breaks off keeps
    // the one before); `finished`: the trailer's answer was acknowledged and the line released.
    int JudgePosting(bool finished, const std::string& last_response, int sent);

    PostingEnv& env_;
    int record_count_ = 0;
    bool validated_ = false;
    std::string batch_number_, identifier_, amount_, transaction_count_;
};

}  // namespace pos::batch
