// How a port slot's line is set when an operation first opens it: speed and framing, the read and
// write time-outs (milliseconds), and what is done with DTR after the open.
#pragma once

#include <cstdint>

#include "platform/serial_settings.h"

namespace pos::shell {

enum class SlotUse { kScale, kReplyLine, kSerialPrint, kParallelPrint, kDrawerStatus };

struct SlotLine {
    std::uint32_t baud;
    std::uint8_t data_bits;
    std::uint32_t read_interval;
    std::uint32_t read_per_byte;
    std::uint32_t read_total;
    bool writes_set;  // false: the write time-outs stay as the port had them
    std::uint32_t write_per_byte;
    std::uint32_t write_total;
    bool drop_dtr;         // DTR dropped after opening
    bool dsr_sensitivity_off;
};

const SlotLine& slot_line(SlotUse use);

// The line as the use wants it, from the port's present settings: no parity, one stop bit, no
// output flow control by CTS or DSR, no XON/XOFF, no abort on error. DTR and RTS control stay.
platform::LineSettings slot_line_settings(SlotUse use, platform::LineSettings present);
platform::Timeouts slot_timeouts(SlotUse use, platform::Timeouts present);

}  // namespace pos::shell
