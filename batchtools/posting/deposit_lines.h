// Reading a deposit file as the posters read it: each line loses its first CR and its first LF,
// and a line that is empty once trailing blanks are trimmed is no line at all. The lines kept are
// not trimmed: they go on the line as they stand.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pos::batch {

enum class DepositRead { kOk, kOpenFailed, kReadError };

// The non-empty lines of `file`; on kReadError the lines before the error are kept.
DepositRead ReadDepositLines(const std::filesystem::path& file, std::vector<std::string>& lines);

// The line as a poster keeps it: the first CR and the first LF removed.
std::string StripLineEnd(std::string line);
// True when nothing but blanks is left.
bool IsBlankLine(const std::string& line);

}  // namespace pos::batch
