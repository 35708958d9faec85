#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/panels.h"

namespace pos::engine {

namespace {

constexpr std::int16_t kFree = 0;
constexpr std::int16_t kOpen = 1;
constexpr std::int16_t kOpenAnHour = 2;
constexpr std::int16_t kOpenTwoHours = 3;

// HHMM as minutes of the day; -1 for a field that holds no time.
int minutes_of(const char* hhmm) {
    for (int i = 0; i < 4; ++i)
        if (hhmm[i] < '0' || hhmm[i] > '9') return -1;
    const int v = field_digits(hhmm, 4);
    return v / 100 * 60 + v % 100;
}

}  // namespace

void update_table_status_run(Engine& e) {
    const char* h = e.state.order.header;
    const int table = field_digits(h + oq::kTableNumber.at, oq::kTableNumber.len);
    if (table < 1) return;
    std::int16_t status = kOpen;
    // Closed by this send, or before it (paid at the tender): the table is free again.
    if (e.state.orders.closed_by_send || h[oq::kHdrClosed] == '1') {
        status = kFree;
    } else if (const int opened = minutes_of(h + oq::kHdrOpenTime.at); opened >= 0) {
        // As the map's own colouring: the difference is not wrapped at midnight.
        const std::tm now = e.clock.local_time();
        const int open_for = now.tm_hour * 60 + now.tm_min - opened;
        status = open_for > 120 ? kOpenTwoHours : open_for > 60 ? kOpenAnHour : kOpen;
    }
    panels::set_table_status(e, static_cast<std::int16_t>(table), status);
}

}  // namespace pos::engine
