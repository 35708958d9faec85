// The terminal's archive of the department order queues in C:\BDrive ("QU" + the queue's date +
// ".que"): request 400 copies each queue once under the date its first line carries, and the
// archives that grew past 500 000 bytes are cut back at the end of their records.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "terminal/shell/files/file_ops_env.h"

namespace pos::shell {

inline constexpr int kDepartmentQueues = 8;
inline constexpr long long kTrimFromBytes = 500001;
inline constexpr int kTrimmedFilesMax = 20;

// The archive name for a queue's first line: characters 40-45 (MM, DD, YY) must be digits.
// Empty when they are not.
std::string queue_archive_name(std::string_view first_line);

// Copies each queue of the folder ("C:\POS\Order", or the server's) to its archive when that
// archive does not exist yet; the count copied.
int ArchiveOrderQueues(FileOpsEnv& env, const std::string& queue_folder);

// Cuts each local archive of 500 001 bytes or more at its first record (a multiple of 128) whose
// first byte is the fill byte 0x1A.
void TrimLocalQueues(platform::FileSystem& fs);

}  // namespace pos::shell
