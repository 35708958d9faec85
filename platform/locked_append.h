// Appending a line to a log that several programs share: the file is created when missing and
// never truncated, opened with an exclusive lock that other writers respect, written at its end
// and closed again for every line, so that no two lines ever interleave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace pos::platform {

// Appends `bytes` to `file` (made with mode 0644 when missing) under the file's exclusive flock(),
// which also keeps out a second open in the same process, waiting up to `wait_ms` for another
// writer to let go (0: one try). False when the file cannot be opened, the
// lock does not come in time, or the write fails; nothing is written then.
bool append_locked(const std::filesystem::path& file, std::string_view bytes, std::int64_t wait_ms);

// The same, telling why it failed: 0 when written, else the system error code (EWOULDBLOCK for a
// lock that did not come in time), with `writing` set once the file was open and locked.
int append_locked_error(const std::filesystem::path& file, std::string_view bytes, std::int64_t wait_ms,
                        bool* writing);

// How long a writer of a log that programs share waits for another one's lock.
inline constexpr std::int64_t kSharedLogLockWaitMs = 2000;

}  // namespace pos::platform
