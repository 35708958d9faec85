// Copies of the server's files, taken from its C: share. A copy is written under a temporary
// name in the target's folder, synced, given the source's modification time (the sync rules
// compare times) and renamed over the target, so a copy that fails halfway leaves the last good
// copy in place. A data base is copied as a pair (data file and index): both are written first
// and put in place only when both are whole.
//
// Paths are Windows paths ("\\SERVER\C\POS\POS-B", "C:\RunDir\POS-R"), resolved here.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file.h"

namespace pos::shell {

std::filesystem::path resolved(std::string_view windows_path);
// A regular file is there.
bool file_exists(std::string_view windows_path);
// Its size, -1 when it cannot be opened.
long long file_size_of(platform::FileSystem& fs, std::string_view windows_path);
std::optional<std::time_t> modified_time(std::string_view windows_path);
bool remove_file(platform::FileSystem& fs, std::string_view windows_path);

// `perms`, when given, are the copy's permissions whatever the target had before (a copy of a file
// that holds card data is its owner's alone); else a new copy gets the usual ones.
bool copy_file_safely(platform::FileSystem& fs, std::string_view from, std::string_view to,
                      std::optional<unsigned> perms = std::nullopt);
bool copy_pair_safely(platform::FileSystem& fs, std::string_view from_data, std::string_view from_index,
                      std::string_view to_data, std::string_view to_index,
                      std::optional<unsigned> perms = std::nullopt);

// A file that holds whole card numbers or track data, kept on a terminal: its owner's alone.
inline constexpr unsigned kCardDataCopyPerms = 0600;
// Makes an existing file its owner's alone (for a copy that is written in place); false when the
// file is not there or its permissions cannot be set.
bool keep_owner_only(std::string_view windows_path);

}  // namespace pos::shell
