/*
 * Looks up the row for a slot's use and lays it over the port's present settings, which come in by
 * value, so that fields not assigned here return as they were.
 */
#include "terminal/shell/devices/slot_line_settings.h"

namespace pos::shell {

namespace {

// Rows stand in the order of SlotUse, whose value is the index: kScale is 0, kDrawerStatus 4. A
// new use needs its row at the same place.
constexpr SlotLine kLines[] = {
    // baud, bits, interval, per byte, total, writes set, per byte, total, drop DTR, DSR off
    {9600, 7, 5, 5, 200, false, 0, 0, true, false},    // scale
    {9600, 8, 2, 5, 10, false, 0, 0, true, true},      // reply line
    {9600, 8, 10, 10, 10, true, 5, 250, false, true},  // serial print
    {9600, 8, 10, 10, 10, true, 10, 250, false, true}, // parallel print
    {9600, 8, 10, 10, 10, true, 5, 250, false, true},  // drawer status
};

}  // namespace

const SlotLine& slot_line(SlotUse use) { return kLines[static_cast<int>(use)]; }

platform::LineSettings slot_line_settings(SlotUse use, platform::LineSettings s) {
    const SlotLine& l = slot_line(use);
    s.baud = l.baud;
    s.data_bits = l.data_bits;
    s.parity = platform::Parity::kNone;
    s.stop_bits = platform::StopBits::kOne;
    s.out_cts_flow = false;
    s.out_dsr_flow = false;
    s.out_xon = false;
    s.in_xon = false;
    s.abort_on_error = false;
    // Can turn the setting off but not on: the scale's row has false, so the port's own value
    // passes through.
    if (l.dsr_sensitivity_off) s.dsr_sensitivity = false;
    return s;
}

platform::Timeouts slot_timeouts(SlotUse use, platform::Timeouts t) {
    const SlotLine& l = slot_line(use);
    t.read_interval = l.read_interval;
    t.read_total_multiplier = l.read_per_byte;
    t.read_total_constant = l.read_total;
    if (l.writes_set) {
        t.write_total_multiplier = l.write_per_byte;
        t.write_total_constant = l.write_total;
    }
    return t;
}

}  // namespace pos::shell
