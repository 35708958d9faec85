// The time clock's state on this terminal: the clock parameters of the labor record, the shift
// kept between a clock-in and the clock-out of one working day, the last time-record display
// (the checkout slip prints it) and the labor settings that no site record holds yet.
#pragma once

#include <cstdint>

namespace pos::engine {

struct LaborSettings {
    std::int16_t terminal_mode = 0;           // not 0: the clock-out's end of day is keyed, not asked
    std::int16_t open_orders_allowance = 0;   // positive: a clock-out with open orders is allowed
    std::int16_t facility_code = 0;           // stored in the time record at each clock action
    std::int16_t order_name_count = 0;        // the order-name table of the checkout's order lists
    char order_names[25][8] = {};
};

struct LaborState {
    LaborSettings settings;
    // 40 bytes from data byte 120 of the labor parameters record "001901"; NUL when missing.
    // Bytes 30-31: the early clock-in allowance (HHMM).
    std::uint8_t clock_parameters[40] = {};
    std::int16_t ending_day = 0;  // 1: the working day ends (taken at clock-in, set at clock-out)
    std::int16_t on_break = 0;    // 1: the last clock-out was a break
    // The last two-line time-record display, as listed (A: time in, day hours; B: time out, time
    // worked, week hours): the checkout slip prints its pieces.
    char time_lines[2][80] = {};
};

}  // namespace pos::engine
