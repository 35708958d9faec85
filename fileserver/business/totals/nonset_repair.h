// NONSET.tkv holds totals that nothing else gives back, so a file of the wrong size or with a
// damaged record 0 is never posted on: at start-up it is copied aside whole under a side name
// and rebuilt from every number that can still be read from it, with an alert. What is sound:
//   - a record in packed decimal ('Z' at byte 125): its three totals are packed digits and its
//     line ends in CR LF; record 0 also holds a next number of 1 to 999999;
//   - a record of the older format: its two totals are groups of at most three (the last two)
//     digits and its line ends in CR LF.
// A record rebuilt takes each total that is sound in either form, the next number when it is in
// range and the creation time and date when they are digits; what cannot be read is set as in a
// new file (totals 0, next number 1, the time of the rebuild).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pos::biz {

// The side names a damaged file is kept under: NONSET.B01 to NONSET.B99, the first free one.
inline constexpr char kNonsetSidePattern[] = "NONSET.B%02d";
inline constexpr int kNonsetSideNames = 99;

bool nonset_record_sound(const std::uint8_t* record, bool grand_totals);

// Why the file must not be posted on as it is ("size 1000 bytes, not 9088", "record 0
// damaged"); empty when it is sound. `head` holds the file's first `got` bytes.
std::string nonset_fault(long long size, const std::uint8_t* head, std::size_t got);

struct NonsetSalvage {
    std::vector<std::uint8_t> image;     // the 71 records of the rebuilt file
    std::vector<std::string> recovered;  // fields of record 0 taken over
    std::vector<std::string> renewed;    // fields of record 0 set as in a new file
    int others_whole = 0;                // records 1-70 taken over unchanged
    int others_rebuilt = 0;              // records 1-70 rebuilt from what could be read
};

// The rebuilt file from the damaged file's first `got` bytes and a record of a new file.
NonsetSalvage salvage_nonset(const std::uint8_t* old, std::size_t got, const std::uint8_t* new_record);

}  // namespace pos::biz
