// The layouts of the CES deposit file: the message frame (type, bitmap, code, the fields the
// bitmap names, FS between them), the bitmap's geometry, the pieces the journaled authorization
// request and response are cut into, and the field numbers of the three messages.
#pragma once

namespace pos::batch::ces {

inline constexpr char kFs = 0x1C;
// The credit program journals each FS of an exchange as this character.
inline constexpr char kJournalFs = '\\';

namespace bitmap {
// Each character is '@' plus six field bits: character k names fields 8k+3 (0x20) to 8k+8 (0x01).
inline constexpr char kBase = '@';
inline constexpr int kFieldsPerChar = 8;
inline constexpr int kFirstFieldOfChar = 3;
inline constexpr int kBitsPerChar = 6;
inline constexpr unsigned kHighBit = 0x20;
inline constexpr int kChars = 4;
// Field 32 set and eight characters: characters 4-7 name fields 33-64.
inline constexpr int kExtensionFlag = 32;
inline constexpr int kExtendedChars = 8;
inline constexpr int kLastField = 64;
}  // namespace bitmap

// The authorization request as journaled: type, bitmap and code, then one piece per field that
// takes one (the others are marked without text).
namespace request {
// Fields 1 and 2 are the bitmap and the code themselves.
inline constexpr int kFirstField = 3;
// Fields that carry a piece of text when marked: [first, last] ranges.
struct FieldRange {
    int first;
    int last;
};
inline constexpr FieldRange kFieldsWithText[] = {{3, 8}, {11, 16}, {19, 24}, {27, 31}, {35, 40}, {45, 45}};
// The fields kept, each cut to its width.
struct KeptField {
    int number;
    int width;
};
inline constexpr KeptField kAmount{3, 12};
inline constexpr KeptField kTrack{4, 37};
inline constexpr KeptField kAccount{5, 19};
inline constexpr KeptField kExpiry{6, 4};
inline constexpr KeptField kDescription{8, 25};
inline constexpr KeptField kCardBlock{21, 50};
}  // namespace request

// The authorization response as journaled, split at the journal's FS: piece widths.
namespace response {
inline constexpr int kPieces = 5;
inline constexpr int kStatusWidth = 1;    // piece 0: its first character
inline constexpr int kApprovalWidth = 6;  // piece 1: its last six, trailing blanks dropped
inline constexpr int kDateWidth = 4;
inline constexpr int kPiece3Width = 29;
inline constexpr int kAuthDataWidth = 50;  // piece 4: the card brand's authorization data
}  // namespace response

namespace header {
inline constexpr const char* kSingleType = "E.";
inline constexpr const char* kMultiType = "T.";  // "Multi-Trans Capable" "YES"
inline constexpr const char* kCode = "98";
}  // namespace header

namespace detail {
inline constexpr const char* kType = "B.95";
inline constexpr const char* kCreditCode = "16";
inline constexpr const char* kNoJournalCode = "21";  // charge byte 106 "1"
inline constexpr const char* kSaleCode = "11";
inline constexpr int kAmount = 3;
inline constexpr int kTrack = 4;
inline constexpr int kAccount = 5;
inline constexpr int kExpiry = 6;
inline constexpr int kMonthDay = 7;
inline constexpr int kAmexDescription = 8;
inline constexpr int kSecondAmount = 11;
inline constexpr int kChargeCode = 12;
inline constexpr int kReference = 13;
inline constexpr int kAuthData = 21;
inline constexpr int kApproval = 22;
inline constexpr int kSequence = 23;
inline constexpr int kMaxSequence = 999;  // 1000 starts again at 1
inline constexpr int kAmountWidth = 12;
inline constexpr int kSecondAmountWidth = 5;  // its last five characters
inline constexpr const char* kAmexDescriptionCode = "92999";
inline constexpr const char* kAmexSplitDescription = "B-MY-GST";
inline constexpr const char* kAmexFoodDescription = "FOOD-BEV";
inline constexpr int kMonthDayWidth = 4;  // charge bytes 9-12
}  // namespace detail

// Field 21 of a detail: "S014" and parts of the response's authorization data (piece 4), each
// blank when the piece is too short to hold it, "A" for a piece longer than kLongData, then the
// authorized and the transaction amounts.
namespace auth_data {
inline constexpr const char* kTag = "S014";
struct Span {
    int at;
    int width;
};
inline constexpr Span kIndicator{4, 1};
inline constexpr Span kTransactionId{5, 15};
inline constexpr Span kValidation{20, 4};
inline constexpr Span kLastChar{24, 1};
inline constexpr int kLongData = 25;
inline constexpr const char* kLongMark = "A";
inline constexpr int kAmountDigits = 12;
}  // namespace auth_data

namespace trailer {
inline constexpr const char* kType = "B.99";
inline constexpr const char* kCode = "99";
inline constexpr int kCount = 24;
inline constexpr int kNet = 27;
inline constexpr int kNetWidth = 15;
}  // namespace trailer

}  // namespace pos::batch::ces
