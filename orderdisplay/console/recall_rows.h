// The recall list's rows as data: one row per order header seen, its five column texts, kept in
// descending order of column 0 (the header's record number first), at most 100 rows. A header
// that comes again (closed, changed) gets a second row beside the first.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "orderdisplay/console/order_records.h"

namespace pos::od {

inline constexpr int kRecallRowLimit = 100;

struct RecallRow {
    // Record and order number; order time; "Open" or closing time; line count; amount.
    std::array<std::string, 5> columns;
};

class RecallRows {
  public:
    // Adds the header's row when it has 1 to 50 lines (a NUL in a field is no end of the
    // record); returns whether it did. With more than 100 rows the lowest is dropped.
    bool AddRecallRow(const OrderRecord& header);

    const std::vector<RecallRow>& rows() const { return rows_; }

  private:
    std::vector<RecallRow> rows_;
};

// The five column texts of a header's row.
RecallRow recall_row_of(const OrderRecord& header);

}  // namespace pos::od
