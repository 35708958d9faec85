/*
 * Fills table 6 with 128-byte records numbered from 1, taken either from the lines of a text file
 * or from the marked records of a binary journal. The server and journal loaders first copy their
 * source to a fixed local path and read only that copy, so a failed copy returns 0 before the
 * table is touched. Records past the returned count are not cleared, so callers must go by the
 * count.
 */
#include "terminal/shell/files/table_lines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "terminal/shell/files/local_copies.h"

namespace pos::shell {

namespace {

constexpr int kListTable = 6;
constexpr std::size_t kRecordBytes = 128;
// 31 records: the journal's head and at least one sale.
constexpr long long kShortestJournal = 3968;
constexpr std::size_t kFuelMarkAt = 79;
constexpr std::uint8_t kFuelMark = 'F';
constexpr int kFuelLimit = 101;

}  // namespace

int LoadFileLines(RecordTable& tables, std::string_view windows_path, int most) {
    const auto path = resolved(windows_path);
    if (path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    int count = 0;
    std::string line;
    while ((most <= 0 || count < most) && std::getline(in, line)) {
        // Binary mode leaves the CR of a CR LF ending in place, and it would otherwise become part
        // of the record.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::array<std::uint8_t, kRecordBytes> record{};
        std::memcpy(record.data(), line.data(), std::min(line.size(), kRecordBytes));
        ++count;
        access_record_table(tables, kTableWrite, count, kListTable, record.data());
    }
    return count;
}

int LoadServerFileLines(platform::FileSystem& fs, RecordTable& tables, std::string_view windows_path) {
    if (!copy_file_safely(fs, windows_path, kServerFileCopy)) return 0;
    return LoadFileLines(tables, kServerFileCopy);
}

int LoadFuelTransactions(FileOpsEnv& env, RecordTable& tables, std::string_view source) {
    if (!copy_file_safely(env.fs, source, kFuelJournalCopy)) return 0;
    const auto path = resolved(kFuelJournalCopy);
    auto file = path.empty() ? nullptr : env.fs.open(path, platform::OpenMode::kRead);
    if (!file) return 0;
    const long long size = file->size();
    if (size < kShortestJournal) {
        env.message("File Read FAILED or NO Trans in File - Try latter");
        return 0;
    }
    // The division drops a partial record at the end: 4000 bytes give n = 31, read from byte 3840.
    int loaded = 0;
    // Latest first; the journal's first record is its head, not a sale.
    for (long long n = size / static_cast<long long>(kRecordBytes); n >= 2 && loaded < kFuelLimit; --n) {
        std::array<std::uint8_t, kRecordBytes> record{};
        const long got =
            file->read_at(static_cast<std::uint64_t>(n - 1) * kRecordBytes, record.data(), kRecordBytes);
        // A skipped record uses up no table number, so the loaded sales stay contiguous.
        if (got != static_cast<long>(kRecordBytes) || record[kFuelMarkAt] != kFuelMark) continue;
        ++loaded;
        access_record_table(tables, kTableWrite, loaded, kListTable, record.data());
    }
    return loaded;
}

}  // namespace pos::shell
