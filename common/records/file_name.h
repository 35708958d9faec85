// The data files' 8.3 names, kept as 11 blank-padded characters (8 of name, 3 of extension) in
// the file controls, and the file operations that take them. Names are relative to the working
// folder and go through the path resolver, so "POS-R   XXX" finds pos-r.xxx on disk.
#pragma once

#include <cstddef>

#include "platform/file.h"

namespace pos::shared {

// Room make_path needs: 8 + '.' + 3 + NUL.
inline constexpr std::size_t kMakePathSize = 13;

// "POS-R   XXX" -> "POS-R.XXX"; "POS-R      " -> "POS-R" (a point without an extension is
// dropped, as Windows drops it). A name part ends at the first blank or NUL.
void make_path(char* destination, const char* name);

// 1 when the file of the 11-character name exists, else 0.
int file_exists(const char* name, platform::FileSystem& fs = platform::default_fs());
// Deletes it; 1 when it was deleted.
int remove_file(const char* name, platform::FileSystem& fs = platform::default_fs());

}  // namespace pos::shared
