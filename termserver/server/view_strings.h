// The terminal server's string resources that its texts name, and the "[n]" expansion that the
// status view applies to every line it shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::ts {

inline constexpr unsigned kStrSocketsInitFailed = 104;
inline constexpr unsigned kStrStopSystem = 108;
inline constexpr unsigned kStrCorporation = 770;
inline constexpr unsigned kStrVersionLine = 772;
inline constexpr unsigned kStrProductLine = 773;
inline constexpr unsigned kStrSendFile = 774;
inline constexpr unsigned kStrSocketConnection = 792;
inline constexpr unsigned kStrTitle = 793;
inline constexpr unsigned kStrListenCreateFailure = 797;
inline constexpr unsigned kStrListenAllocError = 800;
inline constexpr unsigned kStrListenListenFailure = 801;

// The text of a string resource; nullopt for a number the table does not hold.
std::optional<std::string_view> view_string(unsigned id);

// Replaces every "[n]" by string n (a number without a string gives nothing); a "[" without a
// closing "]" is dropped together with the character after it.
std::string expand_string_refs(std::string_view text);

}  // namespace pos::ts
