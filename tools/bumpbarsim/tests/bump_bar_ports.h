// What the bump bar tests ask of a site and of the order display's port.
#pragma once

#include <optional>
#include <string>

#include "common/serial/serial_port_by_number.h"
#include "platform/registry.h"

namespace pos::tools::testing {

inline std::optional<std::string> ports_value(const std::string& name) {
    return platform::Registry::machine().read_string("Ports", name);
}

// The bump bar's port as the order display opens it: 9600 8N1, and a read that returns 100 ms
// after a burst or after about a second without one.
inline bool open_bump_bar_port(serial::CSerialPort& port, int number) {
    if (port.Open(number, 9600, serial::kParityNone, 8, serial::kStopOne, serial::kFlowNone) != 1)
        return false;
    platform::Timeouts t;
    t.read_interval = 100;
    t.read_total_multiplier = 3;
    t.read_total_constant = 1000;
    return port.SetTimeouts(t);
}

}  // namespace pos::tools::testing
