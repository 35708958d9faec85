// The customer's history record after an order: visit dates, the visits and amounts of the day,
// the month and the year, the last order and the six before it, and an item record with up to
// five of the order's item lines. The customer's records are table 7's records 1 and 2 as the
// order lists load them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The history record (256 bytes; 16-bit and 32-bit fields little-endian).
namespace customer_history {
inline constexpr std::size_t kSize = 256;
inline constexpr std::size_t kNumber = 2;  // 10 characters, left-justified
inline constexpr std::size_t kNumberSize = 10;
inline constexpr std::size_t kOrderField = 8;  // what the order header keeps of the number
inline constexpr std::size_t kSubRecord = 18;  // 4 characters of the key
inline constexpr std::size_t kFirstVisit = 120;     // MMDD, YY
inline constexpr std::size_t kPreviousVisit = 124;  // MMDD, YY
inline constexpr std::size_t kClassEightOrders = 138;  // today, month, year (16-bit)
inline constexpr std::size_t kVisits = 144;            // today, month, year (16-bit)
inline constexpr std::size_t kClassEightCents = 150;   // today, month, year (32-bit)
inline constexpr std::size_t kOrderCents = 162;        // today, month, year (32-bit)
inline constexpr std::size_t kLastOrder = 174;         // MMDD, YY, cents (32-bit)
inline constexpr std::size_t kEarlierOrders = 182;     // 6 entries as the last order
inline constexpr std::size_t kOrderEntry = 8;
inline constexpr int kEarlierCount = 6;
// The item record: from kItemLines, 5 lines of 33 characters.
inline constexpr std::size_t kItemLines = 90;
inline constexpr std::size_t kItemLine = 33;
inline constexpr int kItemLineCount = 5;
inline constexpr char kItemSubRecord[] = "0001";
static_assert(kEarlierOrders + kEarlierCount * kOrderEntry <= kSize);
static_assert(kItemLines + kItemLineCount * kItemLine <= kSize);
}  // namespace customer_history

inline constexpr std::int16_t kHistoryAfterSend = 0;
inline constexpr std::int16_t kHistoryReprint = 1;

void update_customer_history_run(Engine& e, std::int16_t mode);

}  // namespace pos::engine
