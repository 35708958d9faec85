// The lines of the NDC Credit.Dat: the batch header, and the detail lines that each carry a block
// header and three transaction slots, the last one marked as the batch's final block.
#pragma once

#include <string>
#include <vector>

namespace pos::cr {
struct CNdcSettings;
}

namespace pos::batch::ndc {

struct NdcBatchTotals {
    int sales_count = 0;
    long sales_total = 0;  // cents
    int credit_count = 0;
    long credit_total = 0;  // cents, absolute
    int transaction_count = 0;
    int batch_number = 0;
};

std::string BatchHeaderLine(const cr::CNdcSettings& ndc, const NdcBatchTotals& totals);

// Packs transaction texts into detail lines. The last transaction goes on the final line, whose
// block header says so; a batch without transactions still ends with a final line of empty slots,
// so that the host sees the batch closed.
class NdcBlockPacker {
  public:
    explicit NdcBlockPacker(const cr::CNdcSettings& ndc);

    void Add(std::string transaction);
    // Closes the batch; the lines are complete afterwards.
    void Finish();
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    void Place(const std::string& transaction);
    void Start();
    void Close(bool final_block);
    std::size_t HeaderLength() const;

    std::string prefix_;  // the block header before its A8 code
    int sequence_ = 0;
    bool open_ = false;
    std::vector<std::string> slots_;
    std::size_t slots_length_ = 0;
    bool pending_ = false;
    std::string waiting_;
    std::vector<std::string> lines_;
};

}  // namespace pos::batch::ndc
