// The NDC poster ("NDC"): the host answers every line of the deposit file, the header with the
// batch number it opens, each detail with an identifier, and the answer to the final block closes
// the call. Every answer carries a three-digit code; "000" takes the line.
#pragma once

#include <string>
#include <vector>

#include "batchtools/posters/posting_env.h"

namespace pos::cr {
class LinkLine;
}

namespace pos::batch {

class CPostNdcBatch {
  public:
    explicit CPostNdcBatch(PostingEnv& env) : env_(env) {}
    int ValidateBatch();                // 0, 1 or 4
    int PostBatch(cr::LinkLine& line);  // 0, 1, 2, 4 (a check that fails its second time) or 5

    // 1 when the answer's code is "000"; the header's answer also gives the batch number, a
    // detail's the identifier.
    int ValidateHeaderResponseMsg(const std::string& answer, std::string& code, std::string& text);
    int ValidateDetailResponseMsg(const std::string& answer, std::string& code, std::string& text);

    const std::string& batch_number() const { return batch_number_; }
    const std::string& identifier() const { return identifier_; }
    const std::string& transaction_count() const { return transaction_count_; }
    const std::string& amount() const { return amount_; }
    int record_count() const { return record_count_; }

  private:
    // One line of the result log with the batch's fields as read so far.
    void Log(int kind, const std::string& message) const;
    // The lines the check read make an empty batch: the header alone, or the header and a final
    // block without transactions (the file the batch program writes for no transactions).
    bool IsEmptyBatch(const std::vector<std::string>& lines) const;

    PostingEnv& env_;
    int record_count_ = 0;
    bool validated_ = false;
    std::string batch_number_, identifier_, amount_;
    std::string sales_count_, sales_total_, credit_count_, credit_total_, transaction_count_;
};

}  // namespace pos::batch
