// What the end-of-day closing leaves on the demo site, as the X tests that close a day read it:
// the site's closing program noted, the closed day's queue and reports in C:\Pos.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pos::xtest {

// How long a closing may take: the file server rolls every queue and archive, and the run is
// parallel.
inline constexpr int kClosingLimitMs = 120000;

// The demo's closing program (YY.Bat), which the file server runs last, noted a run in
// C:\Pos\closing.log.
bool closing_program_ran(const std::filesystem::path& pos_dir);
// A report file of the folder whose name is `prefix` and four more characters ("RP05" finds
// RP050315); empty when none.
std::filesystem::path report_file(const std::filesystem::path& dir, const std::string& prefix);
// How often `part` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& part);

}  // namespace pos::xtest
