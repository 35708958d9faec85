// The NDC poster ("NDC"): the host answers every line of the deposit file, the header with the
// batch number it opens, each detail with an identifier, and the answer to the final block closes
// the call. Every answer carries a three-digit code; "000" takes the line.
#pragma once

#include <string>
#include <vector>

#include "batchtools/posters/poster_batch.h"
#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

class CPostNdcBatch {
  public:
    explicit CPostNdcBatch(PostingEnv& env) : env_(env), batch_(env) {}
    int ValidateBatch();                // 0, 1, 4 or 6
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2, 4 (a check that fails its second time) or 5

    // 1 when the answer's code is "000"; the header's answer also gives the batch number, a
    // detail's the identifier.
    int ValidateHeaderResponseMsg(const std::string& answer, std::string& code, std::string& text);
    int ValidateDetailResponseMsg(const std::string& answer, std::string& code, std::string& text);

    const std::string& batch_number() const { return batch_.batch_number; }
    const std::string& identifier() const { return batch_.identifier; }
    const std::string& transaction_count() const { return batch_.transaction_count; }
    const std::string& amount() const { return batch_.amount; }
    int record_count() const { return batch_.record_count; }

  private:
    // The lines the check read make an empty batch: the header alone, or the header and a final
    // block without transactions (the file the batch program writes for no transactions).
    bool IsEmptyBatch(const std::vector<std::string>& lines) const;

    PostingEnv& env_;
    PosterBatch batch_;
    std::string sales_count_, sales_total_, credit_count_, credit_total_;
};

}  // namespace pos::batch
