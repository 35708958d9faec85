// What the scanner, the card reader and the key macros keep between calls: the scanner's raw
// text and the code it took, the card reader's state and handed-over card text, the macro being
// replayed. The UPC field itself, the swipe text and the macro position are KeyEntryState's.
#pragma once

#include <cstdint>

namespace pos::engine {

inline constexpr int kScannerReceive = 100;
inline constexpr int kScannerWork = 16;
inline constexpr int kScannerRawCopy = 30;
inline constexpr int kMacroText = 24;
inline constexpr int kHandedCardText = 40;

// What the scanned-code entry holds for a member-priced item, for the member savings list
// (note_member_saving): the item's 12-character member text, a one-byte field, the 3-digit count,
// 12 further characters, the amount, and the code with its type (2: only 7 characters count)
// and 5 more characters.
struct MemberSavingItem {
    std::int16_t member_priced = 0;  // 1: the scanned item has a member price
    char text[12] = {};
    char byte_field = 0;
    char count_digits[3] = {};
    char fields[12] = {};
    std::int32_t amount = 0;
    char code[12] = {};
    std::int16_t code_type = 0;
    char code_extra[5] = {};
};

struct ScannerState {
    // The scanner's read.
    char receive[kScannerReceive] = {};
    char work_text[kScannerWork] = {};
    char raw_copy[kScannerRawCopy] = {};
    std::int16_t scanned_length = 0;  // characters taken from the scanner
    std::int16_t scanned_flag = 0;    // 1 after a code was taken; item entry clears it
    std::int32_t scanned_price = 0;   // cents, from a periodical code
    std::int16_t poll_counter = 0;    // 1..31; the port is read on count 1
    // A code that a key macro typed into the UPC field: 'K' a keyed code, 'U' a UPC.
    std::int16_t keyed_code = 0;
    std::int16_t upc_code = 0;
    // Key macros: the text of the preset that starts one (its item's description) and the copy
    // being replayed.
    char macro_source[kMacroText] = {};
    char macro_text[kMacroText] = {};
    // The card reader.
    char handed_card_text[kHandedCardText] = {};
    std::int16_t handed_card_count = 0;  // card text that another path left for the engine
    std::int16_t reader_poll_counter = 0;
    std::int16_t reader_enabled = 0;  // 1 while the reader is unlocked
    std::int16_t reader_passes = 0;
    bool reader_started = false;
    // The terminal's slow-loop flag: 1 gives short_delay its longer wait (no record sets it yet).
    std::int16_t slow_loop = 0;
    // The member savings list: the item scanned last and the count of entries listed.
    MemberSavingItem member_item;
    std::int16_t member_list_count = 0;
    // The look-up prompt's typed values: the length of the previous text.
    std::int16_t previous_length = 0;
};

}  // namespace pos::engine
