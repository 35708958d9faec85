// The work index's key: a card item's account and authorization numbers, so that the items of
// one card and authorization come together in key order, then its record number.
#pragma once

#include <cstdint>

namespace pos::bqfix {

inline constexpr char kWorkIndexName[] = "qindex.xxx";
inline constexpr std::uint16_t kWorkIndexKeys = 4000;
inline constexpr std::uint16_t kWorkKeyBytes = 32;

namespace work_key {
inline constexpr int kAccount = 0;        // 16 bytes
inline constexpr int kAuth = 16;          // 6 bytes
inline constexpr int kZeros = 22;         // 6 zero bytes
inline constexpr int kRecordDigits = 28;  // 4 digits
// The part of the key that two items of one group share.
inline constexpr int kGroupBytes = 28;
}  // namespace work_key

using WorkKey = std::uint8_t[kWorkKeyBytes];

// The key of `record`, number `record_number` in the file. Only the last four digits of the
// number fit, so past record 9 999 two items of a group can share a key.
void make_work_key(const std::uint8_t* record, long record_number, std::uint8_t* key);

}  // namespace pos::bqfix
