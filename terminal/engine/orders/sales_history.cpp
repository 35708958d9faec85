#include "terminal/engine/orders/sales_history.h"

#include <cstring>
#include <ctime>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/orders/order_send_attempt.h"

namespace pos::engine {

namespace {

namespace er = employee_record;
namespace sr = employee_record::sales;

// The date (MMDD) the history belongs to: one of the day words a new working day clears, so that
// a history started at a clock-in takes the date of its first order.
constexpr std::size_t kHistoryDate = sr::kDayWord252;
constexpr std::size_t kAmountsEnd = sr::kSales + 4;  // tips reported and the twelve amounts end here
constexpr std::int16_t kLoanerClass = 10;

std::int16_t word(const std::uint8_t* r, std::size_t at) { return platform::get_i16(r + at); }
void put_word(std::uint8_t* r, std::size_t at, std::int16_t v) { platform::put_i16(r + at, v); }

std::size_t slot(int i) { return sr::kOrderSlots + 2 * static_cast<std::size_t>(i); }
std::size_t slot_value(int i) { return sr::kOrderValues + 2 * static_cast<std::size_t>(i); }

// On the clock: clocked in at the order screen (1) or by a manager (the weekday). A loaner card
// keeps an employee number in the same word.
bool on_the_clock(const std::uint8_t* r) {
    return word(r, er::kClass) != kLoanerClass && word(r, sr::kClockedIn) > 0;
}

// A new history that keeps what the finished order brought: its amounts (the image now less the
// image `before` the send) and the orders still open or closed by it; the orders closed before it
// leave the list.
void restart(std::uint8_t* r, const std::uint8_t* before) {
    for (std::size_t at = sr::kTipsReported; at < kAmountsEnd; at += 4)
        platform::put_i32(r + at, platform::get_i32(r + at) - platform::get_i32(before + at));
    std::int16_t open = 0;
    std::int16_t closed = 0;
    for (int i = 0; i < sr::kOrderSlotCount; ++i) {
        const std::int16_t order = word(r, slot(i));
        if (order < 0 && word(before, slot(i)) < 0) {
            put_word(r, slot(i), 0);
            put_word(r, slot_value(i), 0);
        } else if (order > 0) {
            ++open;
        } else if (order < 0) {
            ++closed;
        }
    }
    put_word(r, sr::kDayWord86, closed);
    put_word(r, sr::kOpenOrderCount, open);
}

}  // namespace

void post_sales_history_run(Engine& e) {
    OrderFlow& f = e.state.orders;
    std::uint8_t* r = f.employee;
    // The image as the finished order found it; without a finished order nothing is added.
    const std::uint8_t* before = f.history_due ? f.pre_send_employee : r;
    f.history_due = false;
    // A view-only copy is never sent: no order finished.
    if (f.view_only > 0 || std::memcmp(r, "19", 2) != 0) return;
    std::uint8_t kept[er::kImageSize];
    std::memcpy(kept, r, sizeof kept);
    const std::tm now = e.clock.local_time();
    const auto today = static_cast<std::int16_t>((now.tm_mon + 1) * 100 + now.tm_mday);
    const std::int16_t date = word(r, kHistoryDate);
    if (date != 0 && date != today && !on_the_clock(r)) restart(r, before);
    put_word(r, kHistoryDate, today);
    if (std::memcmp(kept, r, sizeof kept) == 0) return;
    f.operator_write_failed = !write_operator_record(e);
}

}  // namespace pos::engine
