// The fields of a 128-byte charge queue record that the queue editor reads, at their byte offsets
// within the record. Everything else in the record is copied through untouched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::bqfix::charge {

inline constexpr std::size_t kRecordBytes = 128;

struct Field {
    std::size_t offset;
    std::size_t size;
};

inline constexpr Field kHour{4, 2};
inline constexpr Field kMinute{6, 2};
inline constexpr Field kRecordType{8, 1};
// The date's three two-digit parts, in the order the queue stores them.
inline constexpr Field kDatePart1{9, 2};
inline constexpr Field kDatePart2{11, 2};
inline constexpr Field kDatePart3{13, 2};
inline constexpr Field kOrder{20, 6};
inline constexpr Field kVoidMark{29, 1};
inline constexpr Field kItemFirst{30, 1};
inline constexpr Field kTipMarker{35, 1};
inline constexpr Field kAccount{45, 16};
inline constexpr Field kTip{61, 8};
inline constexpr Field kGross{69, 8};
inline constexpr Field kLineType{79, 1};
inline constexpr Field kAuth{82, 6};
inline constexpr Field kServer{90, 4};
inline constexpr Field kExpiry{102, 4};
inline constexpr Field kReference{117, 4};

inline constexpr std::uint8_t kManualVoid = 'V';
inline constexpr std::uint8_t kSpecialItem = '9';
// The tip of a line so marked counts as zero when a sale and its void are matched.
inline constexpr std::uint8_t kTipTakenAsZero = 'g';
inline constexpr std::uint8_t kCardLine = '6';
// The records that the zero and "RRRRRR" rules clean up.
inline constexpr std::uint8_t kTypeOne = '1';
inline constexpr std::uint8_t kFieldSeparator = 0x1C;
inline constexpr char kReferralAuth[] = "RRRRRR";

using Record = std::uint8_t[kRecordBytes];

inline const std::uint8_t* at(const std::uint8_t* record, Field f) {
    return record + f.offset;
}
inline std::uint8_t byte_of(const std::uint8_t* record, Field f) {
    return record[f.offset];
}

// A sale or void line of a card tender: a special item taken by card.
inline bool is_card_item(const std::uint8_t* record) {
    return byte_of(record, kItemFirst) == kSpecialItem &&
           (byte_of(record, kLineType) == kCardLine || byte_of(record, kTipMarker) == kTipTakenAsZero);
}

}  // namespace pos::bqfix::charge
