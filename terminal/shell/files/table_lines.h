// Text and record files loaded into the engine's table 6 (128-byte records from record 1), for
// the engine's lists: a file's lines (the queue list, a file fetched from the server) and the fuel
// sales of the order journal.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "common/records/record_table.h"
#include "terminal/shell/files/file_ops_env.h"

namespace pos::shell {

inline constexpr char kServerFileCopy[] = "C:\\POS\\RptTemp";
inline constexpr char kFuelJournalCopy[] = "C:\\Report\\OrderQ.Seq";

// The queue list's lines that table 6 takes: the engine's check lines. The records after them
// keep what the engine holds there (the saved order headers from 796).
inline constexpr int kQueueListLines = 790;

// Each line (cut at 128 characters, the rest of the record zeros) becomes the next record, at
// most `most` of them (0: as many as the table takes); the count of lines loaded, 0 when the file
// cannot be read.
int LoadFileLines(RecordTable& tables, std::string_view windows_path, int most = 0);

// Copies the file over "C:\POS\RptTemp" and loads that copy; 0 when it cannot be copied.
int LoadServerFileLines(platform::FileSystem& fs, RecordTable& tables, std::string_view windows_path);

// Copies the order journal (`source`) over "C:\Report\OrderQ.Seq" and loads its fuel sales,
// latest first, at most 101; 0 (with a message when the journal is too short) otherwise.
int LoadFuelTransactions(FileOpsEnv& env, RecordTable& tables, std::string_view source);

}  // namespace pos::shell
