// The console's history of recent displayable order headers, kept in memory table 6: entries
// 1 to count, entry 1 the newest, at most 100. Byte 121 of an entry tells whether the order still
// waits for a tile ('0') or was shown ('V'), so that an order takes a tile only once.
//
// The server writes an order's header again whenever the order changes (sent again, closed,
// paid). Such a header takes no new place in the history unless it brings lines the console has
// not had yet (an add-on); its entry then stands for those lines only, so that the kitchen gets
// what was added and not the whole order a second time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "orderdisplay/console/order_records.h"
#include "common/records/record_table.h"

namespace pos::od {

inline constexpr int kHistoryTable = 6;
inline constexpr int kHistoryLimit = 100;
inline constexpr char kWaitingMark = '0';
inline constexpr char kShownMark = 'V';

class OrderHistory {
  public:
    explicit OrderHistory(shell::RecordTable& tables) : tables_(tables) {}

    int count() const { return count_; }

    // Puts a displayable header in front as waiting; others are ignored (returns false), and so
    // is a header of an order already in the history that brings no new line, or whose earlier
    // entry still waits (that one draws the order as the copy holds it). With 100 entries the
    // oldest is dropped.
    bool AddToHistory(const OrderRecord& header);

    // Entry k (1 = newest); nullopt outside 1..count.
    std::optional<OrderRecord> Entry(int k) const;

    // The record number of the oldest entry still waiting, which is marked shown; nullopt when
    // none waits.
    std::optional<int> TakeOldestWaiting();

    struct WaitingOrder {
        int record = 0;
        // The order's lines an earlier entry brought: a tile shows only the lines after them.
        int lines_had = 0;
    };
    // As TakeOldestWaiting, with how many of the order's lines the console had already.
    std::optional<WaitingOrder> TakeOldestWaitingOrder();

  private:
    OrderRecord Read(int k) const;
    void Write(int k, OrderRecord r);
    bool Waits(int record) const;

    // What the console has had of the order whose header stands at a record number: the order
    // (its number and date, as a record number serves another order on another day) and its line
    // count then.
    struct Had {
        std::string order;
        int lines = 0;
    };

    shell::RecordTable& tables_;
    int count_ = 0;
    // Per entry (index k for entry k): lines of its order that earlier entries brought.
    std::array<int, kHistoryLimit + 1> lines_had_{};
    std::unordered_map<int, Had> had_;
};

}  // namespace pos::od
