// The console's history of recent displayable order headers, kept in memory table 6: entries
// 1 to count, entry 1 the newest, at most 100. Byte 121 of an entry tells whether the order still
// waits for a tile ('0') or was shown ('V'), so that an order takes a tile only once.
#pragma once

#include <optional>

#include "orderdisplay/console/order_records.h"
#include "terminal/shell/core/record_table.h"

namespace pos::od {

inline constexpr int kHistoryTable = 6;
inline constexpr int kHistoryLimit = 100;
inline constexpr char kWaitingMark = '0';
inline constexpr char kShownMark = 'V';

class OrderHistory {
  public:
    explicit OrderHistory(shell::RecordTable& tables) : tables_(tables) {}

    int count() const { return count_; }

    // Puts a displayable header in front as waiting; others are ignored (returns false). With
    // 100 entries the oldest is dropped.
    bool AddToHistory(const OrderRecord& header);

    // Entry k (1 = newest); nullopt outside 1..count.
    std::optional<OrderRecord> Entry(int k) const;

    // The record number of the oldest entry still waiting, which is marked shown; nullopt when
    // none waits.
    std::optional<int> TakeOldestWaiting();

  private:
    OrderRecord Read(int k) const;
    void Write(int k, OrderRecord r);

    shell::RecordTable& tables_;
    int count_ = 0;
};

}  // namespace pos::od
