// The pieces the credit settings' dialogs share: reading a value as the dialogs read it, loading a
// key's values with the defaults written for missing ones, the lists' search and the framework's
// and the registry's messages.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace pos::creditconfig {

// The text of a value trimmed of blanks at both ends; nullopt when it is missing or not text.
std::optional<std::string> read_setting(platform::Registry& registry, const std::string& key,
                                        const std::string& name);

bool equal_no_case(std::string_view a, std::string_view b);
std::string upper_case(std::string_view s);

// Flags are written as "YES" or "NO".
const char* flag_text(bool on);

// The entry a list selects for `text`: the first whose beginning equals `text` without regard to
// case; nullopt when there is none.
std::optional<std::size_t> find_entry(std::span<const char* const> entries, std::string_view text);
std::optional<std::size_t> find_entry(std::span<const std::string> entries, std::string_view text);

// "Could Not Access Registry Entry <key>" and "... for Update".
std::string access_message(const std::string& key);
std::string update_access_message(const std::string& key);
// The framework's check of a text's length: "Please enter no more than 25 characters."
std::string max_chars_message(int limit);

// The message after a dialog wrote settings that the programs read only at their start.
inline constexpr const char* kRestartMessage =
    "The Terminal Server must be restarted before these changes are active";

}  // namespace pos::creditconfig
