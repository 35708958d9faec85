// Windows port names ("\\.\COM3", "COM2", "LPT1") to device files. The site says where each port
// is in the registry key "Ports" (value name = port name, value = device path, absolute or below
// the site root); a port it does not name is COMn = /dev/ttyS(n-1), LPTn = /dev/lp(n-1).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::platform {

inline constexpr char kPortsKey[] = "Ports";

// The port's own name: without the "\\.\" device prefix, a trailing ':' and blanks, upper-cased.
std::string serial_port_name(std::string_view windows_name);

// The device file of a port; nullopt when the name is no port and the registry does not name it.
std::optional<std::string> serial_device_path(std::string_view windows_name);

// Whether the port's device file exists (a port's default configuration is there only then).
bool serial_port_present(std::string_view windows_name);

}  // namespace pos::platform
