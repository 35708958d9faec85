// The request file as Txlink reads it: whole, as raw bytes, with a NUL put behind them (the
// request sent is the bytes before the first NUL).
#pragma once

#include <cstdio>
#include <vector>

namespace pos::txlink {

// Reads `path` whole into `bytes` (the file's size plus the NUL). On a failure writes the line
// that names it to `err` and returns false.
bool read_request_file(const char* path, std::vector<char>* bytes, std::FILE* err);

}  // namespace pos::txlink
