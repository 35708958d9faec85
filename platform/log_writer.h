// The writer under every program's trace log: each line is appended whole, by one write on a
// file opened with O_APPEND, under a lock shared by the whole process. Lines of several threads
// (and, through O_APPEND, of several processes) therefore never interleave. The file is opened
// and closed for every line, so it is complete at any moment and other programs may read it.
#pragma once

#include <filesystem>
#include <string_view>

namespace pos::platform {

// Appends `line` (complete with its line end) to `path`, creating the file when missing.
// False when the line could not be written whole; callers of trace logs drop it.
bool append_log_line(const std::filesystem::path& path, std::string_view line, unsigned perms = 0644);

}  // namespace pos::platform
