/*
 * Archives the department queues by date and trims archives that have grown large. Archiving goes
 * through the numbered queues of a folder, makes an archive name from each one's first line and
 * copies the queue only where no file has that name yet. Trimming looks for the first fill record
 * of each large archive and truncates the file there.
 */
#include "terminal/shell/files/local_queues.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/paths.h"
#include "terminal/shell/files/local_copies.h"

namespace pos::shell {

namespace {

constexpr std::size_t kDateAt = 40;
constexpr std::size_t kDateChars = 6;
constexpr std::size_t kRecordBytes = 128;
// 65536 bytes, a whole number of records, so no record is split between two pieces.
constexpr std::size_t kTrimPiece = kRecordBytes * 512;
constexpr std::uint8_t kFillByte = 0x1A;
constexpr char kArchives[] = "C:\\BDrive\\QU*.que";

std::string first_line_of(const std::string& windows_path) {
    const auto path = resolved(windows_path);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (path.empty() || !in || !std::getline(in, line)) return {};
    return line;
}

// The offset of the first record that starts with the fill byte, or -1.
long long first_fill_record(platform::RandomFile& f, long long size) {
    std::vector<std::uint8_t> piece(kTrimPiece);
    for (long long at = 0; at < size; at += static_cast<long long>(kTrimPiece)) {
        const long got = f.read_at(static_cast<std::uint64_t>(at), piece.data(), piece.size());
        // A failed read gives the same answer as no fill record, and the archive stays uncut.
        if (got <= 0) return -1;
        // Only the first byte of each record is tested; a fill byte further in does not count.
        for (long i = 0; i < got; i += static_cast<long>(kRecordBytes)) {
            if (piece[static_cast<std::size_t>(i)] == kFillByte) return at + i;
        }
    }
    return -1;
}

}  // namespace

std::string queue_archive_name(std::string_view first_line) {
    // A queue that could not be read arrives here as an empty line and gets no name either.
    if (first_line.size() < kDateAt + kDateChars) return {};
    const std::string_view date = first_line.substr(kDateAt, kDateChars);
    for (char c : date) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    }
    char name[48];
    // The date has no zero after it, so the precision holds each part to two characters: "031524"
    // gives "C:\BDrive\QU03152024.que".
    std::snprintf(name, sizeof name, "C:\\BDrive\\QU%.2s%.2s20%.2s.que", date.data(), date.data() + 2,
                  date.data() + 4);
    return name;
}

int ArchiveOrderQueues(FileOpsEnv& env, const std::string& queue_folder) {
    int copied = 0;
    for (int n = 1; n <= kDepartmentQueues; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%1d.que", n);
        const std::string queue = queue_folder + suffix;
        if (!file_exists(queue)) continue;
        const std::string archive = queue_archive_name(first_line_of(queue));
        if (archive.empty()) {
            env.trace_line("[PmBios] %s has no date in its first line: not archived", queue.c_str());
            continue;
        }
        if (file_exists(archive)) continue;
        if (copy_file_safely(env.fs, queue, archive)) {
            ++copied;
        } else {
            env.trace_line("[PmBios] %s not archived", queue.c_str());
        }
    }
    return copied;
}

void TrimLocalQueues(platform::FileSystem& fs) {
    int files = 0;
    for (const auto& path : platform::match_wildcard(kArchives)) {
        // The limit counts each file matched, including those too small to cut or not opened.
        if (++files > kTrimmedFilesMax) break;
        auto f = fs.open(path, platform::OpenMode::kReadWrite);
        if (!f) continue;
        const long long size = f->size();
        if (size < kTrimFromBytes) continue;
        const long long cut = first_fill_record(*f, size);
        // A first fill record at index 3000 cuts the file to 384000 bytes; -1 leaves it whole.
        if (cut >= 0 && f->truncate(static_cast<std::uint64_t>(cut))) f->sync();
    }
}

}  // namespace pos::shell
