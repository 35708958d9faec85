// The modem lines of a simulated device kept by a simulator in another process. A pseudo-terminal
// carries bytes only, and the platform keeps its lines in the memory of the process that opened
// it; a device simulator that runs as a program of its own (the printer and multiplexer simulator
// in tools/) needs to see DTR, RTS and break as the port sets them and to answer with CTS, DSR,
// ring and carrier detect at once, as a multiplexer answers an RTS pulse.
//
// The site names such a simulator in the registry key "Ports": beside "COM1" (the device) the
// value "COM1 Lines" gives the path of the simulator's line socket (absolute, or below the site
// root). A port opened by number then keeps its lines through that socket.
//
// The exchange is synchronous, over a Unix stream socket: each request is two bytes, an operation
// and a value (0 or 1), and each is answered with one byte, the input lines (kMsCts, kMsDsr,
// kMsRing, kMsRlsd) as they are after the request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/serial_backend.h"

namespace pos::serial {

inline constexpr char kLinesValueSuffix[] = " Lines";

enum LineRequest : std::uint8_t {
    kLineQuery = 'Q',  // value unused
    kLineDtr = 'D',
    kLineRts = 'R',
    kLineBreak = 'B',
};

// How long a request waits for its answer before the lines count as failed.
inline constexpr int kLineAnswerMs = 2000;

// The line socket the site names for a port ("\\.\COM1", "COM1"), or nullopt.
std::optional<std::string> line_bridge_socket(std::string_view windows_name);

// Opens the device at `device_path` with its modem lines kept by the simulator listening at
// `socket_path`. Null with `*err` (an errno value) when either cannot be opened.
std::unique_ptr<platform::SerialBackend> open_bridged_device(const std::string& device_path,
                                                             const std::string& socket_path, int* err);

}  // namespace pos::serial
