// The deposit program's trace log is kept to its last lines at the end of every logged run; the
// lines before them stay in the temporary file until the next run.
#pragma once

#include <cstddef>
#include <filesystem>

namespace pos::batch {

inline constexpr std::size_t kTraceKeepLines = 2500;

// Moves `log` to `tmp` (an older `tmp` removed first); a log of at most `keep` lines is moved
// back, a longer one is written anew with its last `keep` lines and `tmp` keeps them all. A file
// error ends the trim where it happened, without a report.
void TrimTraceLog(const std::filesystem::path& log, const std::filesystem::path& tmp,
                  std::size_t keep = kTraceKeepLines);

}  // namespace pos::batch
