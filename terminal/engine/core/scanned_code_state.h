// What the scanned-code path keeps between its calls: the code as it is read, the prices and codes
// that one code carries over to the next (a book number waits for its price code, a linked record
// for its follow-up), and the charge of a serial item sold again.
#pragma once

#include <cstdint>
#include <cstring>

namespace pos::engine {

inline constexpr int kScanCodeField = 20;
inline constexpr int kScanUpcField = 12;
inline constexpr int kScanQuantityField = 5;
inline constexpr int kScanLookUpKey = 22;
inline constexpr int kDayChargeField = 8;

struct ScannedCodeState {
    // A code waiting in the UPC field (KeyEntryState::upc_field) has its length, keyed flag and
    // periodical price in ScannerState.
    std::int16_t alternate_index = 0;  // 1: only keyed codes are taken
    char code_field[kScanCodeField];
    char work_field[kScanUpcField];
    char typed_quantity[kScanQuantityField];  // the quantity typed before a keyed code
    char last_code[kScanUpcField];
    char look_up_key[kScanLookUpKey];  // "12" + the code, as the record was asked for
    // 1: the code that a link left in the UPC field is due; -1: the follow-up line was just made.
    std::int16_t follow_up = 0;
    // A price carried by the code: a whole number of cents, thousandths once taken.
    std::int32_t code_price = 0;
    std::int16_t price_taken = 0;
    // A book number waits for its price code with the typed fields that came with it.
    char held_book_code[kScanUpcField];
    char held_price_code[kScanUpcField];
    char saved_work_field[kScanUpcField];
    char saved_entry_text[kScanCodeField];
    std::int16_t saved_entry_parts = 0;
    char member_number[kScanUpcField];
    // The serial item stamped last: its record's data field and the code it was sold by.
    char serial_data[kScanUpcField];
    char serial_code[kScanUpcField];
    // The late charge of a serial item sold again, "$$$$$.$$" (blank: none).
    char day_charge[kDayChargeField];
    char line_kind = 'R';

    ScannedCodeState() {
        std::memset(code_field, ' ', sizeof code_field);
        std::memset(work_field, ' ', sizeof work_field);
        std::memset(typed_quantity, ' ', sizeof typed_quantity);
        std::memset(last_code, ' ', sizeof last_code);
        std::memset(look_up_key, ' ', sizeof look_up_key);
        std::memset(held_book_code, ' ', sizeof held_book_code);
        std::memset(held_price_code, ' ', sizeof held_price_code);
        std::memset(saved_work_field, ' ', sizeof saved_work_field);
        std::memset(saved_entry_text, ' ', sizeof saved_entry_text);
        std::memset(member_number, ' ', sizeof member_number);
        std::memset(serial_data, ' ', sizeof serial_data);
        std::memset(serial_code, ' ', sizeof serial_code);
        std::memset(day_charge, ' ', sizeof day_charge);
    }
};

}  // namespace pos::engine
