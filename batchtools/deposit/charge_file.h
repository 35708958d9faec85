// The charge file a batch is built from (the file server's CHARGE.QUE, or a copy cleaned by the
// credit queue editor): 128-byte records numbered from 1. It is read once, at the start of a
// writer, and both passes and every journal search work on that copy, so that charges the file
// server appends meanwhile are in no line and no total, and the totals always match the lines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pos::platform {
class FileSystem;
}

namespace pos::batch {

inline constexpr std::size_t kChargeRecordBytes = 128;

class ChargeFile {
  public:
    // Reads the file up to and including the first record whose byte 1 is 0x1A (the fill that
    // ends the data), or up to its last whole record; a trailing partial record is not read.
    // False when the file cannot be opened or read.
    bool Load(platform::FileSystem& fs, const std::filesystem::path& path);

    // Whole records held, the ending fill record included when there is one.
    int records() const { return static_cast<int>(bytes_.size() / kChargeRecordBytes); }
    // Record n (from 1), kChargeRecordBytes bytes; nullptr outside 1..records().
    const char* record(int n) const;
    // Record n's byte 1 is 0x1A: the end of the data.
    bool IsFill(int n) const;

  private:
    std::string bytes_;
};

// Copies `size` bytes (at most a record) of record n into `buffer`: 1, or 0 for n = 0 and for a
// record that the copy does not hold.
int ReadQueueRecord(const ChargeFile& file, int n, char* buffer, std::size_t size);

}  // namespace pos::batch
