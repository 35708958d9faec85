// The deposit result log "Cmn.Log": one line per outcome of a deposit run (or per setup error),
// which an operator or a back-office script reads; nothing in the suite reads it back. Lines are
// only ever appended, each under the file's exclusive lock (the terminal server's batch-number
// line takes the same lock), by the deposit program's window and posting threads in turn.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/locked_append.h"

namespace pos::platform {
class Clock;
}

namespace pos::batch {

// The kind word of a line.
enum DepositResultKind : int {
    kDepositOk = 0,      // "DEPOSIT OK    "
    kDepositFailed = 1,  // "DEPOSIT FAILED"
    kSetBatchNbr = 2,    // "SET BATCH NBR "
    kDepositError = 3,   // "ERROR         " (as any other value)
};

// How long a line waits for another writer's lock before it is dropped.
inline constexpr std::int64_t kDepositLogLockWaitMs = platform::kSharedLogLockWaitMs;

// The line for `local` (local time), without its line end.
std::string FormatDepositResult(const std::tm& local, int kind, std::string_view batch,
                                std::string_view count, std::string_view amount, bool amount_in_cents,
                                std::string_view identifier, std::string_view message);

// Where a run's lines go and the clock that stamps them.
class DepositResultLog {
  public:
    // `archive_subdir` empty: "C:\Pos\Cmn.Log"; else "Cmn.Log" in "C:\Pos\Deposits\<subdir>",
    // made (one level) when missing. A subdir that would name anything but one folder right
    // below "C:\Pos\Deposits" (a separator, "." or "..") gets no file: its lines are dropped.
    // `lock_wait_ms`: how long a line waits for another writer's lock.
    DepositResultLog(const platform::Clock& clock, std::string archive_subdir,
                     std::int64_t lock_wait_ms = kDepositLogLockWaitMs);

    // The file the next line goes to; empty when the archive folder cannot be made.
    std::filesystem::path file() const;
    const platform::Clock& clock() const { return clock_; }
    const std::string& archive_subdir() const { return archive_subdir_; }
    std::int64_t lock_wait_ms() const { return lock_wait_ms_; }

  private:
    const platform::Clock& clock_;
    std::string archive_subdir_;
    std::int64_t lock_wait_ms_;
};

// Appends one line. A file that cannot be opened or locked in time, or a folder that cannot be
// made, drops the line without a report.
void write_deposit_result(const DepositResultLog& log, int kind, std::string_view batch,
                          std::string_view count, std::string_view amount, bool amount_in_cents,
                          std::string_view identifier, std::string_view message);

}  // namespace pos::batch
