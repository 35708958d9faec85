// What the server reports keep between their routines.
#pragma once

#include <cstdint>

namespace pos::engine {

struct ServerReportState {
    std::int16_t number = 0;    // the report every request carries
    std::int16_t sub_code = 0;  // an employee or terminal number, 0, or the menu's value
    // The report's lines are the document lines' (their own table): a report run while a check
    // is open leaves the check as it is.
    std::int16_t line_count = 0;
    std::int16_t print_switch = 0;
    // 1: a sent order's answer from the host is offered for printing.
    std::int16_t host_answer = 0;
    // 9 once the server refused the order being rebuilt: no split-check choices are offered.
    std::int16_t rebuild_state = 0;
};

}  // namespace pos::engine
