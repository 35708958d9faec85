/*
 * Resolves a Windows port name to a Linux device path. The name is normalised, then looked up as a
 * value in the machine registry; the built-in COM and LPT numbering applies only without a usable
 * entry. The registry is read on each call, so a changed entry counts at once.
 */
#include "platform/serial_names.h"

#include <cctype>
#include <filesystem>

#include "platform/paths.h"
#include "platform/registry.h"

namespace pos::platform {
namespace {

// The number after `prefix` ("COM", "LPT"), 0 when the name is not prefix + 1-255.
int port_number(const std::string& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        // Testing n before each further digit keeps it at 2559 at most, so a long number cannot
        // overflow.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 255) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n <= 255 ? n : 0;
}

}  // namespace

std::string serial_port_name(std::string_view windows_name) {
    std::string_view s = windows_name;
    for (std::string_view prefix : {"\\\\.\\", "//./"})
        if (s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
    while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.remove_suffix(1);
    std::string name(s);
    // port_number and its prefixes are case-sensitive: "com3:" has to become "COM3" here.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::optional<std::string> serial_device_path(std::string_view windows_name) {
    std::string name = serial_port_name(windows_name);
    if (name.empty()) return std::nullopt;
    if (auto v = Registry::machine().read_string(kPortsKey, name); v && !v->empty()) {
        std::filesystem::path p(*v);
        return p.is_absolute() ? *v : (site_root() / p).string();
    }
    // COM counts from 1, ttyS from 0: COM3 gives /dev/ttyS2. COM0 yields 0 and ends as nullopt.
    if (int n = port_number(name, "COM")) return "/dev/ttyS" + std::to_string(n - 1);
    if (int n = port_number(name, "LPT")) return "/dev/lp" + std::to_string(n - 1);
    return std::nullopt;
}

bool serial_port_present(std::string_view windows_name) {
    auto path = serial_device_path(windows_name);
    std::error_code ec;
    // With ec, a failed lookup reads as absent instead of throwing.
    return path && std::filesystem::exists(*path, ec);
}

}  // namespace pos::platform
