// File names that come from data (a name in the engine's buffer, an order file's name built from
// a check record, an archive name from a queue's first line, a server file printed by name) are
// joined to a folder, so only plain names are taken: no folder separators, no drive, no wildcard,
// no control characters, not "." or "..". Trailing blanks are allowed (fixed-width fields carry
// them, and the path resolver drops them as Windows does).
#pragma once

#include <string>
#include <string_view>

namespace pos::shell {

bool is_plain_file_name(std::string_view name);

// The name without its trailing blanks.
std::string without_trailing_blanks(std::string_view name);

}  // namespace pos::shell
