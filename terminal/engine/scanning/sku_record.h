// The SKU/UPC record: a record of the file server's keyed data base under the key "12" + the
// product code, read into the engine's shared record image. Offsets from the record's start; the
// numbers are little-endian.
#pragma once

#include <cstddef>

namespace pos::engine::sku_record {

inline constexpr std::size_t kKey = 0;  // 22: "12" + the code
inline constexpr std::size_t kCode = 2;
inline constexpr std::size_t kDescription = 22;  // 24
inline constexpr std::size_t kDescriptionLength = 24;
inline constexpr std::size_t kItemNumber = 58;  // 5: the PLU item of links 4 and 5, "70117" for books
inline constexpr std::size_t kItemNumberLength = 5;
inline constexpr std::size_t kShortText = 94;  // 12
inline constexpr std::size_t kShortTextLength = 12;
inline constexpr std::size_t kAliasCode = 106;      // 12: the code that an alias (link 3) stands for
inline constexpr std::size_t kPrice1 = 118;         // i32 thousandths
inline constexpr std::size_t kBlankPart = 118;      // a new record: blanks before, zero bytes from here
inline constexpr std::size_t kTaxCode = 200;        // u16, one digit
inline constexpr std::size_t kKeepsOwnPrice = 202;  // u16: 1 = a price-embedded code keeps price 1 (retail)
inline constexpr std::size_t kKind = 204;           // u16: 5 a book
inline constexpr std::size_t kLink = 206;           // u16: the link kind 0-5
inline constexpr std::size_t kDepartment = 208;     // u16, four digits: the line's group
inline constexpr std::size_t kCategory = 210;       // u16, two digits (81 a rental)
inline constexpr std::size_t kTierPrices[3] = {214, 218, 222};      // i32 thousandths: prices 2-4
inline constexpr std::size_t kTierQuantities[3] = {226, 228, 230};  // u16: their quantities
inline constexpr std::size_t kFamily = 236;                         // u16: the family code of a retail item
inline constexpr std::size_t kLinkAtOnce = 250;  // u16: 1 = a link is followed in the same call
inline constexpr std::size_t kSize = 256;
inline constexpr std::size_t kRecordNumber = 256;  // u16 after the record; 0 a new record

// A serial-tracked item's stamp, in the part of the record that nothing else uses: the class 'Q',
// a data field, and who sold it by which code when.
inline constexpr std::size_t kSerialClass = 122;
inline constexpr std::size_t kSerialData = 123;                  // 12
inline constexpr std::size_t kSerialStation = 135;               // 3: the terminal
inline constexpr std::size_t kSerialItem = 138;                  // 5: the item number
inline constexpr std::size_t kSerialCodeRight = 143;             // 12: the code right-justified
inline constexpr std::size_t kSerialCodeLeft = 155;              // 12: the code left-justified
inline constexpr std::size_t kSerialDate = 167;                  // 6: MMDDYY of the sale; blank: not sold
inline constexpr std::size_t kSerialTime = 173;                  // 6: HHMMSS
inline constexpr std::size_t kSerialRates[3] = {179, 183, 187};  // i32 thousandths: the late charge rates
inline constexpr char kSerialMark = 'Q';

inline constexpr char kRentalCategoryFlag = '1';
inline constexpr int kRentalCategory = 81;
inline constexpr char kNewItemNumber[] = "70117";  // books and magazines made from their codes

}  // namespace pos::engine::sku_record
