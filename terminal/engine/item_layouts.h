// The byte layouts of the item road: the PLU index entry and item record that item entry reads,
// the 64-character entry record it fills, the 128-character check line the check-line writer
// stores, and the quantity entry and deal records of table 9. Offsets are from 0; every routine
// names a field here instead of by number.
#pragma once

#include <cstdint>

namespace pos::engine {

// PLU index entry (table 4, one 16-byte record per item, in ascending order of the code).
namespace plu_index {
inline constexpr int kSize = 16;
inline constexpr int kCode = 0;
inline constexpr int kCodeLength = 5;
inline constexpr int kShortName = 5;  // '&' group header, '*' special function, '?' note item
inline constexpr int kShortNameLength = 8;
inline constexpr int kStock = 13;  // binary 1 = out of stock
inline constexpr int kGroup = 14;  // u16
inline constexpr int kKeyText = 14;  // code, short name and stock byte: a preset key's text
}  // namespace plu_index

// Item record (table 5, 85 bytes). Binary bytes unless a character is named.
namespace item_record {
inline constexpr int kSize = 85;
inline constexpr int kDescription = 0;
inline constexpr int kDescriptionLength = 24;
inline constexpr int kPromptText = 12;  // the description's first 12 characters prompt for the item
inline constexpr int kFunction = 29;
inline constexpr int kTaxCode = 30;
inline constexpr int kEligibleFlag = 31;  // 1 = "e": not payable by food stamps
inline constexpr int kAttributes = 32;     // 8 characters
inline constexpr int kModifierPage = 39;   // '/', '0', '1', '2'
inline constexpr int kOptions = 40;        // 8 characters; the first read as a signed byte
inline constexpr int kStartEntry = 41;     // u16
inline constexpr int kStateMark = 43;      // 1 = 'H'; 2-4 a coupon digit
inline constexpr int kClass = 45;
inline constexpr int kKind = 46;
inline constexpr int kMarkFlag = 47;  // 1 = '1' in entry column 53; 2 manager only; 3 = 'b'
inline constexpr int kPrices = 48;    // eight i32 in cents, levels 1-8
inline constexpr int kLimit = 80;     // i32 cents; 0 or less = none
inline constexpr int kPromptKind = 84;
inline constexpr int kPriceLevels = 8;
}  // namespace item_record

// Item kinds (item record byte kKind).
namespace item_kind {
inline constexpr int kBigB = 1;
inline constexpr int kTwoSlips = 3;
inline constexpr int kFirstSlip = 4;
inline constexpr int kSizePrefix = 5;
inline constexpr int kFiveCents = 6;
inline constexpr int kNumberPrefix = 7;
inline constexpr int kLimitOnAnswer1 = 8;
inline constexpr int kCredit = 9;
}  // namespace item_kind

// The entry record: the item being entered, 64 characters that become columns 27-90 of its check
// line.
namespace entry_record {
inline constexpr int kSize = 64;
inline constexpr int kSplit = 0;
inline constexpr int kCount = 2;
inline constexpr int kStateMark = 3;  // 'H', 'e'; the food-stamp mark of the tender options
inline constexpr int kCode = 4;
inline constexpr int kDealMark = 9;  // 'd'
inline constexpr int kDescription = 10;  // 8 characters (the note's first 8 for note items)
inline constexpr int kClassMark = 18;
inline constexpr int kText = 19;  // 24 characters: a note, a size prefix's name
inline constexpr int kTextLength = 24;
inline constexpr int kSortWord = 10;  // "Sort" asks the writer to reorder the check
inline constexpr int kQuantity = 34;  // 8 characters, two decimals
inline constexpr int kQuantityPoint = 39;
inline constexpr int kDocument = 35;
inline constexpr int kScaleMark = 40;
inline constexpr int kAmountCopy = 43;  // 8 characters
inline constexpr int kTaxDigit = 51;
inline constexpr int kOneMark = 52;
inline constexpr int kCreditMark = 53;  // 'c' credit item, 'b' coupon line
inline constexpr int kAmount = 56;      // 8 characters "$$$$$.$$"
inline constexpr int kAmountLength = 8;
}  // namespace entry_record

// The check line (table 6, 128 characters). The entry record lies whole at kEntry.
namespace check_line {
inline constexpr int kSize = 128;
inline constexpr int kTime = 4;
inline constexpr int kStatus = 8;
inline constexpr int kDate = 9;
inline constexpr int kSeconds = 13;  // item lines carry the seconds over the year
inline constexpr int kTerminal = 16;
inline constexpr int kOrder = 20;
inline constexpr int kEntry = 26;
inline constexpr int kSplit = 26;
inline constexpr int kMark = 27;   // 's', 'h', 'e', 'z'
inline constexpr int kCount = 28;
inline constexpr int kVoid = 29;   // 'V', 'e', 'C', 'M'
inline constexpr int kItem = 30;   // 5 characters; a leading '9' marks a special line
inline constexpr int kItemLength = 5;
inline constexpr int kPriceMark = 35;  // 'd' deal item
inline constexpr int kDescription = 36;
inline constexpr int kItemClass = 44;
inline constexpr int kText = 45;  // 24 characters of modifier, note or sub-field text
inline constexpr int kTextLength = 24;
inline constexpr int kFoodStampWord = 45;  // "FdSt" on food-stamp tenders
inline constexpr int kTendered = 49;       // 8 characters
inline constexpr int kQuantity = 60;       // "qqqqq.qq"
inline constexpr int kQuantityPoint = 65;
inline constexpr int kDealQuantity = 62;  // the integer in columns 63-65
inline constexpr int kCharge = 61;        // a special line's charge, '.' at kChargePoint
inline constexpr int kChargePoint = 66;
inline constexpr int kWideAmountBlank = 67;  // blank: a deduction's amount starts one column early
inline constexpr int kFixedCount = 68;       // '#'
inline constexpr int kAmount = 69;
inline constexpr int kAmountPoint = 74;
inline constexpr int kTaxCode = 77;
inline constexpr int kLineType = 79;
inline constexpr int kSent = 80;
inline constexpr int kChanged = 81;
inline constexpr int kListPrice = 82;
inline constexpr int kOwner = 90;
inline constexpr int kOperator = 94;
inline constexpr int kCategory = 98;  // the item's group, 4 digits
inline constexpr int kReturn = 105;   // 'R' negates the count
inline constexpr int kReturnMark = 106;
inline constexpr int kSeat = 107;
inline constexpr int kLineDigit = 110;
inline constexpr int kHeaderStart = 117;  // the order header's first four characters
inline constexpr int kRefund = 121;       // 'r', 's'
inline constexpr int kItemIndex = 122;
inline constexpr int kCrLf = 126;
inline constexpr int kAmountLength = 8;
}  // namespace check_line

// Table 9 record 1010 in the form enter_item_price writes for enter_item_quantity.
namespace quantity_request {
inline constexpr int kSize = 40;
inline constexpr int kMode = 21;      // u16
inline constexpr int kPrice = 23;     // i32 cents
inline constexpr int kCount = 27;     // u16
inline constexpr int kFunction = 29;  // binary
inline constexpr int kSign = 30;      // 1 sale, 0 negative line
inline constexpr int kCode = 31;      // 5 characters
inline constexpr int kTare = 36;      // i32 thousandths
}  // namespace quantity_request

// The same record in the form enter_item_quantity leaves.
namespace quantity_result {
inline constexpr int kLine = 4;  // 19 characters, right-justified
inline constexpr int kLineLength = 19;
inline constexpr int kBuilt = 23;  // 'w'
inline constexpr int kQuantity = 24;
inline constexpr int kAmount = 32;
}  // namespace quantity_result

// A multi-buy deal of the check (table 9 records 1011-1060).
namespace deal_record {
inline constexpr int kSize = 40;
inline constexpr int kPrice = 0;   // 8 characters: the deal price in cents
inline constexpr int kKey = 11;    // the first 11 bytes identify the deal
inline constexpr int kFree = 8;    // NUL: the record is free
inline constexpr int kCode = 8;    // the PLU code of an item with a function number
inline constexpr int kRest = 20;   // 12 bytes of the quantity entry record
inline constexpr int kQuantityCharged = 32;  // real
inline constexpr int kAmountCharged = 36;    // real
}  // namespace deal_record

// The modifier, seat and note lines of the item being entered (table 8 records 1 to n).
namespace modifier_line {
inline constexpr int kSize = 40;
inline constexpr int kName = 0;  // 8 characters, or 24 for notes and long texts
inline constexpr int kLongText = 24;
inline constexpr int kPrice = 24;  // 6 characters, two decimals
inline constexpr int kPriceLength = 6;
}  // namespace modifier_line

// One button of the 50-button preset panel as the window side takes it.
namespace panel_button {
inline constexpr int kSize = 19;
inline constexpr int kButtons = 50;
inline constexpr int kPanel = kSize * kButtons;
inline constexpr int kKeyCode = 0;
inline constexpr int kCaption = 1;  // 8 characters
inline constexpr int kCount = 9;    // 2 characters
static_assert(kPanel == 950);
}  // namespace panel_button

}  // namespace pos::engine
