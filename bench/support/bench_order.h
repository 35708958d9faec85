#pragma once

#include <cstdint>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/orders/order_routines.h"

namespace pos::bench {

// Opens order `number` (six digits) on the terminal's engine and puts `lines` new lines of 8.95
// on its check, as a cashier's ringing would leave them for the send.
inline bool open_order_with_lines(engine::Engine& e, const char* number, int lines) {
    using engine::Role;
    std::memcpy(e.state.orders.entered, number, 6);
    e.state.orders.entry_mode = 0;
    std::uint16_t fetched = 1;
    engine::send_order_to_server(e, 'R', fetched);
    if (fetched != 0) return false;
    e.state.check.line_count = 0;
    for (int n = 1; n <= lines; ++n) {
        char line[128];
        std::memset(line, ' ', sizeof line);
        std::memcpy(line + 4, "1000", 4);
        line[8] = '1';
        std::memcpy(line + 30, n % 2 ? "101  " : "102  ", 5);
        std::memcpy(line + 36, "BURGER  ", 8);
        std::memcpy(line + 60, "    1.00", 8);
        std::memcpy(line + 69, "    8.95", 8);
        line[80] = '0';
        std::memcpy(line + 126, "\r\n", 2);
        e.state.tables.write(Role::kCheckLines, n, line);
        e.state.tables.write(Role::kLineMarks, n, "1");
    }
    e.state.check.line_count = static_cast<std::int16_t>(lines);
    return true;
}

}  // namespace pos::bench
