// The byte layouts of the item road: the PLU index entry and item record that item entry reads,
// the 64-character entry record it fills, the 128-character check line the check-line writer
// stores, the quantity entry and deal records of table 9 and a preset panel button. Offsets are
// from 0; every routine names a field here instead of by number.
#pragma once

#include <cstdint>

namespace pos::engine {

// PLU index entry (table 4, one 16-byte record per item, in ascending order of the code).
struct PluIndexEntry {
    static constexpr int kSize = 16;
    static constexpr int kCode = 0;
    static constexpr int kCodeLength = 5;
    static constexpr int kShortName = 5;  // '&' group header, '*' special function, '?' note item
    static constexpr int kShortNameLength = 8;
    static constexpr int kStock = 13;  // binary 1 = out of stock; the load writes '0'
    static constexpr int kGroup = 14;  // u16
    static constexpr int kKeyText = 14;  // code, short name and stock byte: a preset key's text
};

// Item record (table 5, 85 bytes). Binary bytes unless a character is named.
struct ItemRecord {
    static constexpr int kSize = 85;
    static constexpr int kDescription = 0;
    static constexpr int kDescriptionLength = 24;
    static constexpr int kPromptText = 12;  // the description's first 12 characters prompt for the item
    static constexpr int kRecordData = 24;  // the item file's 60 bytes of record data
    static constexpr int kRecordDataSize = 60;
    static constexpr int kFunction = 29;
    static constexpr int kTaxCode = 30;
    static constexpr int kEligibleFlag = 31;  // 1 = "e": not payable by food stamps
    static constexpr int kAttributes = 32;     // 8 characters
    static constexpr int kDaySchedule = 32;    // the first 7: a time-pricing schedule per weekday
    static constexpr int kModifierPage = 39;   // '/', '0', '1', '2'
    static constexpr int kOptions = 40;        // 8 characters; the first read as a signed byte
    static constexpr int kStartEntry = 41;     // u16
    static constexpr int kStateMark = 43;      // 1 = 'H'; 2-4 a coupon digit
    static constexpr int kListClass = 44;      // the load's class byte: negative ones are listed
    static constexpr int kClass = 45;
    static constexpr int kKind = 46;  // also the document kind 1-4 of a document item (document_number.h)
    // A media item's (code '9...'): class and kind above, its sub-kind digit and its over-tender
    // allowance (i32 cents, 0 none) here.
    static constexpr int kTenderSubKind = 47;
    static constexpr int kTenderAllowance = 80;
    static constexpr int kMarkFlag = 47;  // 1 = '1' in entry column 53; 2 manager only; 3 = 'b'
    static constexpr int kPrices = 48;    // eight i32 in cents, levels 1-8
    static constexpr int kLimit = 80;     // i32 cents; 0 or less = none
    static constexpr int kPromptKind = 84;
    static constexpr int kPriceLevels = 8;
};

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
struct ItemEntryRecord {
    static constexpr int kSize = 64;
    static constexpr int kSplit = 0;
    static constexpr int kCount = 2;
    static constexpr int kStateMark = 3;  // 'H', 'e'; the food-stamp mark of the tender options
    static constexpr int kCode = 4;
    static constexpr int kDealMark = 9;  // 'd'
    static constexpr int kDescription = 10;  // 8 characters (the note's first 8 for note items)
    static constexpr int kClassMark = 18;
    static constexpr int kText = 19;  // 24 characters: a note, a size prefix's name
    static constexpr int kTextLength = 24;
    static constexpr int kSortWord = 10;  // "Sort" asks the writer to reorder the check
    static constexpr int kQuantity = 34;  // 8 characters, two decimals
    static constexpr int kQuantityPoint = 39;
    static constexpr int kDocument = 35;
    // A document item's line: "Doc #" or "Comp#" before the document number at kDocument, and
    // the line's mark (CheckLine::kMark) 'e' when its amount was preset; from the tender screen
    // kDocument holds a charge amount with its point at kChargePoint.
    static constexpr int kDocumentWord = 29;
    static constexpr int kLineMark = 1;
    static constexpr int kChargePoint = 40;
    // "#" when the quantity came from the scale: right after the quantity, whose digits it would
    // otherwise overwrite (column 41 is the quantity's first decimal).
    static constexpr int kScaleMark = 42;
    static constexpr int kAmountCopy = 43;  // 8 characters
    static constexpr int kTaxDigit = 51;
    static constexpr int kOneMark = 52;
    static constexpr int kCreditMark = 53;  // 'c' credit item, 'b' coupon line
    static constexpr int kAmount = 56;      // 8 characters "$$$$$.$$"
    static constexpr int kAmountLength = 8;
};

// The check line (table 6, 128 characters). The entry record lies whole at kEntry.
struct CheckLine {
    static constexpr int kSize = 128;
    static constexpr int kTime = 4;
    static constexpr int kStatus = 8;
    static constexpr int kDate = 9;
    static constexpr int kSeconds = 13;  // item lines carry the seconds over the year
    static constexpr int kTerminal = 16;
    static constexpr int kOrder = 20;
    static constexpr int kEntry = 26;
    static constexpr int kSplit = 26;
    static constexpr int kMark = 27;   // 's', 'h', 'e', 'z'
    static constexpr int kCount = 28;
    static constexpr int kVoid = 29;   // 'V', 'e', 'C', 'M'
    static constexpr int kItem = 30;   // 5 characters; a leading '9' marks a special line
    static constexpr int kItemLength = 5;
    static constexpr int kPriceMark = 35;  // 'd' deal item
    static constexpr int kDescription = 36;
    static constexpr int kItemClass = 44;
    static constexpr int kText = 45;  // 24 characters of modifier, note or sub-field text
    static constexpr int kTextLength = 24;
    static constexpr int kFoodStampWord = 45;  // "FdSt" on food-stamp tenders
    static constexpr int kTendered = 49;       // 8 characters
    static constexpr int kQuantity = 60;       // "qqqqq.qq"
    static constexpr int kQuantityPoint = 65;
    static constexpr int kDealQuantity = 62;  // the integer in columns 63-65
    static constexpr int kCharge = 61;        // a special line's charge, '.' at kChargePoint
    static constexpr int kChargePoint = 66;
    static constexpr int kWideAmountBlank = 67;  // blank: a deduction's amount starts one column early
    static constexpr int kFixedCount = 68;       // '#'
    static constexpr int kAmount = 69;
    static constexpr int kAmountPoint = 74;
    static constexpr int kTaxCode = 77;
    static constexpr int kLineType = 79;
    static constexpr int kSent = 80;
    static constexpr int kChanged = 81;
    static constexpr int kListPrice = 82;
    static constexpr int kOwner = 90;
    static constexpr int kOperator = 94;
    static constexpr int kCategory = 98;  // the item's group, 4 digits
    static constexpr int kReturn = 105;   // 'R' negates the count
    static constexpr int kReturnMark = 106;
    static constexpr int kSeat = 107;
    static constexpr int kLineDigit = 110;
    static constexpr int kHeaderStart = 117;  // the order header's first four characters
    static constexpr int kRefund = 121;       // 'r', 's'
    static constexpr int kItemIndex = 122;
    static constexpr int kCrLf = 126;
    static constexpr int kAmountLength = 8;
};

// The automatic gratuity's line: a special line of this item that charges the guest, where the
// other special lines pay or deduct.
inline constexpr char kGratuityItem[] = "99998";
inline bool gratuity_line(const char* line) {
    for (int i = 0; i < CheckLine::kItemLength; ++i)
        if (line[CheckLine::kItem + i] != kGratuityItem[i]) return false;
    return true;
}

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
struct ButtonPanelEntry {
    static constexpr int kSize = 19;
    static constexpr int kButtons = 50;
    static constexpr int kPanel = kSize * kButtons;
    static constexpr int kKeyCode = 0;
    static constexpr int kCaption = 1;  // 8 characters
    static constexpr int kCount = 9;    // 2 characters
    static constexpr int kFaceColour = 11;  // 0x00BBGGRR, little-endian
    static constexpr int kTextColour = 15;
};
static_assert(ButtonPanelEntry::kPanel == 950);
// The entry record lies whole in its check line: the document fields are the line's.
static_assert(CheckLine::kEntry + ItemEntryRecord::kLineMark == CheckLine::kMark);
static_assert(CheckLine::kEntry + ItemEntryRecord::kDocument == CheckLine::kCharge);
static_assert(CheckLine::kEntry + ItemEntryRecord::kChargePoint == CheckLine::kChargePoint);

}  // namespace pos::engine
