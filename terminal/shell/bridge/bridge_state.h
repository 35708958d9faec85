// The small state the bridge keeps for its window-side handlers.
#pragma once

#include <cstdint>

namespace pos::shell {

struct BridgeState {
    static constexpr int kDefaultPrinter = 2;

    bool picture_banner_open = false;   // requests 522 to 524
    bool message_banner_open = false;   // requests 433 and 434
    bool order_queue_enabled = false;   // request 408: requests 406 and 407 act
    int printer_index = 0;              // request 28; outside 1-8 the print goes to printer 2
    std::int32_t idle_poll_count = 0;   // the engine's polls without a key, from request 32

    int print_printer() const { return printer_index >= 1 && printer_index <= 8 ? printer_index : kDefaultPrinter; }
    // The drawer status goes through a receipt printer: 2 to 6.
    int drawer_printer() const { return printer_index >= 2 && printer_index <= 6 ? printer_index : kDefaultPrinter; }
};

}  // namespace pos::shell
