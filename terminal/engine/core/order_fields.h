// Small helpers of the order routines over fixed-width digit fields and the order header.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/records/order_queue_layout.h"
#include "terminal/engine/core/server_layouts.h"

namespace pos::engine {

namespace oq = shared::oq;

// Header bytes the file server does not name: they are the engine's own.
namespace order_header {
inline constexpr std::size_t kSendNumber = 18;  // two digits
inline constexpr std::size_t kOrderType = 35;
inline constexpr std::size_t kListEntry = 36;   // 3 characters
inline constexpr std::size_t kClosingMark = 40;
inline constexpr std::size_t kOrderClass = 42;
inline constexpr std::size_t kSendState = 44;   // '8' no save, '9' training, '1'
inline constexpr std::size_t kCardOnFile = 77;
inline constexpr std::size_t kZone = 78;
inline constexpr std::size_t kListEntry2 = 79;  // 5 characters
inline constexpr std::size_t kLevel = 110;
inline constexpr std::size_t kManager = 122;    // 4 characters; also the closing time HHMM
}  // namespace order_header

// The value of n digit characters (non-digits count as 0).
inline int field_digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
    return v;
}

// v as n zero-filled digits (the rightmost n).
inline void put_digits(char* p, int v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

inline bool all_blank(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// The header's record number in ORDER.QUE: byte 15, then bytes 0-3.
inline std::uint32_t header_record(const char* h) {
    char digits[5] = {h[oq::kLinkHigh], h[0], h[1], h[2], h[3]};
    return static_cast<std::uint32_t>(field_digits(digits, 5));
}

// The sum of the header's three counts (99-101, 102-104, 105-107).
inline int header_counts(const char* h) {
    return field_digits(h + oq::kHdrLinesSent.at, 3) + field_digits(h + oq::kHdrLinesPosted.at, 3) +
           field_digits(h + oq::kHdrLinesNew.at, 3);
}

}  // namespace pos::engine
