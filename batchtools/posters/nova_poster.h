// The NOVA poster ("NOVA"): every line but the trailer goes out as an ETB block that the host takes
// with ACK or BEL in turn; the trailer goes with ETX and the host's answer to it decides.
// Results of the check: 0, 1 or 4; of the posting: 0 accepted, 1 deposit-file error, 2 refused or
// not answered, 5 answered "GBOK" but the call did not end as it should.
#pragma once

#include <string>

#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

class CPostNovaBatch {
  public:
    explicit CPostNovaBatch(PostingEnv& env) : env_(env) {}
    int ValidateBatch();  // 0, 1 or 4
    // Marks in the deposit file which number the call went out on: `indicator` is the modem's
    // first-number switch after dialling (1 on number #1).
    void SetDialIndicator(int indicator);
    void set_dial_indicator(bool first_number) { SetDialIndicator(first_number ? 1 : 0); }
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2 or 5

    const std::string& batch_number() const { return batch_number_; }
    const std::string& transaction_count() const { return transaction_count_; }
    const std::string& amount() const { return amount_; }
    int record_count() const { return record_count_; }

  private:
    // One line of the result log with the batch's fields as read so far.
    void Log(int kind, const std::string& message) const;
    int JudgePosting(bool answer_good, int outcome, const std::string& text, int sent);

    PostingEnv& env_;
    int record_count_ = 0;
    bool validated_ = false;
    std::string batch_number_, transaction_count_, amount_;
    std::string identifier_;  // the host gives none
};

}  // namespace pos::batch
