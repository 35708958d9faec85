// The order-screen clock-in and clock-out of the signed-on operator.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// kind 1 clock in, 2 clock out; result 1 written, 2 refused or cancelled, 0 nothing done.
void run_shift_clock(Engine& e, std::int16_t kind, std::int16_t& result);
// The clock action, then the operator record's clocked-in flag and day fields, the checkout slips,
// and the operator record written back (the order-open screen's seam run_tip_declaration).
void run_tip_declaration_run(Engine& e, std::int16_t kind, std::int16_t& result);

}  // namespace pos::engine
