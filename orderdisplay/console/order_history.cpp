/*
 * Keeps displayable order headers in a record table, newest first, and gives out the waiting ones
 * oldest first. AddToHistory decides whether a header brings anything new, moves the entries back
 * by one and puts the new one in front as waiting; TakeOldestWaitingOrder searches from the far
 * end and marks what it finds as shown. lines_had_ runs parallel to the table and must move with
 * it, while had_ remembers an order's last line count by record number even after its entry has
 * dropped out.
 */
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

namespace {

std::string order_of(const OrderRecord& r) {
    const char* p = reinterpret_cast<const char*>(r.data());
    return std::string(p + oq::kOrderNumber.at, oq::kOrderNumber.len) +
           std::string(p + oq::kHdrDate.at, oq::kHdrDate.len);
}

}  // namespace

bool OrderHistory::Waits(int record) const {
    for (int k = 1; k <= count_; ++k) {
        OrderRecord entry = Read(k);
        if (entry[kMarkAt] == kWaitingMark && record_number(entry) == record) return true;
    }
    return false;
}

bool OrderHistory::AddToHistory(const OrderRecord& header) {
    if (!IsDisplayableHeader(header)) return false;
    const int record = record_number(header);
    const int lines = line_count(header);
    const std::string order = order_of(header);
    int lines_had = 0;
    auto had = had_.find(record);
    if (had != had_.end() && had->second.order == order) {
        const int before = had->second.lines;
        // The count is stored even when no entry is added: an entry that still waits will draw the
        // added lines anyway. With 3 lines shown and a header now giving 5, the new entry gets
        // lines_had 3, which leaves the fourth and fifth line for its tile.
        had->second.lines = lines;
        if (lines <= before || Waits(record)) return false;
        lines_had = before;
    } else {
        had_[record] = Had{order, lines};
    }
    // Moving from the back keeps each entry until it has been copied up.
    int last = std::min(count_, kHistoryLimit - 1);
    // With 100 entries last is 99: entry 99 overwrites entry 100, and count_ comes out at 100
    // again.
    for (int k = last; k >= 1; --k) {
        Write(k + 1, Read(k));
        lines_had_[static_cast<std::size_t>(k + 1)] = lines_had_[static_cast<std::size_t>(k)];
    }
    count_ = last + 1;
    OrderRecord entry = header;
    entry[kMarkAt] = static_cast<std::uint8_t>(kWaitingMark);
    Write(1, entry);
    lines_had_[1] = lines_had;
    return true;
}

std::optional<OrderRecord> OrderHistory::Entry(int k) const {
    if (k < 1 || k > count_) return std::nullopt;
    return Read(k);
}

std::optional<int> OrderHistory::TakeOldestWaiting() {
    std::optional<WaitingOrder> order = TakeOldestWaitingOrder();
    if (!order) return std::nullopt;
    return order->record;
}

std::optional<OrderHistory::WaitingOrder> OrderHistory::TakeOldestWaitingOrder() {
    for (int k = count_; k >= 1; --k) {
        OrderRecord entry = Read(k);
        if (entry[kMarkAt] != kWaitingMark) continue;
        entry[kMarkAt] = static_cast<std::uint8_t>(kShownMark);
        // The mark is written back before returning, so the next call passes over this entry.
        Write(k, entry);
        return WaitingOrder{record_number(entry), lines_had_[static_cast<std::size_t>(k)]};
    }
    return std::nullopt;
}

}  // namespace pos::od
