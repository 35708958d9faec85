// Copies of a data base's files taken before a repair changes them, beside the originals under
// the suffix ".before-repair-1" (the newest) to ".before-repair-3" (the oldest kept): whatever a
// repair decides, the bytes it started from can be read back by hand.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "common/keyeddb/kf_env.h"

namespace pos::kdb {

inline constexpr char kSideCopySuffix[] = ".before-repair-";
inline constexpr int kSideCopiesKept = 3;

// The name of copy `generation` (1 = newest) of a file.
std::filesystem::path side_copy_path(const std::filesystem::path& file, int generation);

// Moves the older copies of each file down one generation (the oldest is dropped) and copies the
// file as copy 1. True when every file was copied; `names` gets the copies' file names.
bool keep_side_copies(KfEnv& env, const std::vector<std::filesystem::path>& files, std::vector<std::string>* names);

}  // namespace pos::kdb
