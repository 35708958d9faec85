// The settings page of the order line list's right button: the server's computer name and this
// terminal's address on it. What the operator enters is checked before the document takes it:
// the name becomes part of share paths, so only a plain host name; the address is one the link
// can carry for a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos::shell {

struct ConnectionSettings {
    std::string server;
    std::uint16_t terminal = 0;
    friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

inline constexpr std::size_t kServerNameChars = 32;

namespace text {
inline constexpr char kServerNameTooLong[] = "Please enter no more than 32 characters.";
inline constexpr char kServerNameNotAHost[] =
    "Server Computer Name: please enter a plain host name (letters, digits, '-', '_' and '.').";
inline constexpr char kNotAnInteger[] = "Please enter an integer.";
inline constexpr char kTerminalOutOfRange[] = "Please enter an integer between 4 and 32.";
inline constexpr char kSettingsTakeEffect[] =
    "Changes take effect when this terminal next connects to the server.";
}  // namespace text

// The page's two fields as the operator left them: the settings, or the message that refuses them.
struct SettingsCheck {
    std::optional<ConnectionSettings> settings;
    const char* refusal = nullptr;
};
SettingsCheck check_connection_settings(std::string_view server, std::string_view terminal);

}  // namespace pos::shell
