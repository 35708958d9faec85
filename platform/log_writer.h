// The writer under every program's trace log: each line is appended whole, by one write on a
// file opened with O_APPEND, under a lock shared by the whole process and an flock() of the log's
// folder that other processes writing logs there take too. Lines of several threads and of several
// processes therefore never interleave. The file is opened and closed for every line, so it is
// complete at any moment and other programs may read it.
//
// Size bound: before a line is appended, a log that the line would carry past the bound is
// rotated: NAME.k becomes NAME.k+1 (the oldest, NAME.keep, is dropped), NAME becomes NAME.1, and
// the line begins a new NAME. Every file thus holds whole lines only, and the line being written
// is never lost: when the rotation cannot be done it is appended to the log as it is, and a line
// longer than the bound gets a file of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace pos::platform {

struct LogLimits {
    std::uint64_t max_bytes;  // a log is rotated before a line would carry it past this
    int keep;                 // rotated files kept, NAME.1 (newest) to NAME.keep; 0 keeps none
};

// 32 MiB and three rotated files: a busy day's trace in test mode (about 90 MB for 7 000 orders)
// stays whole in the four files, and no program's log takes more than 128 MiB.
inline constexpr LogLimits kDefaultLogLimits{32ull << 20, 3};

// The limits of every log the process writes (tests make them small).
void set_log_limits(LogLimits limits);
LogLimits log_limits();

// NAME.k, the k-th newest rotated file of the log `path`.
std::filesystem::path rotated_log_path(const std::filesystem::path& path, int k);

// Appends `line` (complete with its line end) to `path`, creating the file when missing and
// rotating it first when the line would carry it past the bound. False when the line could not
// be written whole; callers of trace logs drop it.
bool append_log_line(const std::filesystem::path& path, std::string_view line, unsigned perms = 0644);

}  // namespace pos::platform
