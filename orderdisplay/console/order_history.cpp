#include "orderdisplay/console/order_history.h"

#include <algorithm>

namespace pos::od {

namespace oq = shared::oq;

static_assert(shell::kRecordTableShapes[kHistoryTable - 1].record_length == oq::kRecordBytes);
static_assert(shell::kRecordTableShapes[kHistoryTable - 1].record_count >= kHistoryLimit);

// Byte 121 holds the terminal's hold mark in the server's file; the console's history takes it
// over for its own mark, as the copy it keeps is only ever read back by the console.
constexpr auto kMarkAt = oq::kHdrHold;

OrderRecord OrderHistory::Read(int k) const {
    OrderRecord r{};
    shell::access_record_table(tables_, shell::kTableRead, k, kHistoryTable, r.data());
    return r;
}

void OrderHistory::Write(int k, OrderRecord r) {
    shell::access_record_table(tables_, shell::kTableWrite, k, kHistoryTable, r.data());
}

bool OrderHistory::AddToHistory(const OrderRecord& header) {
    if (!IsDisplayableHeader(header)) return false;
    // Moving from the back keeps each entry until it has been copied up.
    int last = std::min(count_, kHistoryLimit - 1);
    for (int k = last; k >= 1; --k) Write(k + 1, Read(k));
    count_ = last + 1;
    OrderRecord entry = header;
    entry[kMarkAt] = static_cast<std::uint8_t>(kWaitingMark);
    Write(1, entry);
    return true;
}

std::optional<OrderRecord> OrderHistory::Entry(int k) const {
    if (k < 1 || k > count_) return std::nullopt;
    return Read(k);
}

std::optional<int> OrderHistory::TakeOldestWaiting() {
    for (int k = count_; k >= 1; --k) {
        OrderRecord entry = Read(k);
        if (entry[kMarkAt] != kWaitingMark) continue;
        entry[kMarkAt] = static_cast<std::uint8_t>(kShownMark);
        Write(k, entry);
        return record_number(entry);
    }
    return std::nullopt;
}

}  // namespace pos::od
