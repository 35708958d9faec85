// The terminal credit record "21ttt" and the token record "21000", as 258-byte server record
// images: a terminal writes its request into its record, the credit program answers in a copy of
// it and writes the copy back. 16-bit values are little-endian; texts are fixed width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos::cr {

inline constexpr std::size_t kRecordImageSize = 258;
using RecordImage = std::array<std::uint8_t, kRecordImageSize>;

namespace rec {
// The request, as the terminal writes it.
inline constexpr std::size_t kKey = 0, kKeyWidth = 22;
inline constexpr std::size_t kStatus = 22;     // 16-bit: 1 request waiting, 2 answered
inline constexpr std::size_t kType = 24;       // 8-bit: 3 or 4; answered 13 or 14
inline constexpr std::size_t kCardInput = 25;  // 16-bit: 1 track read, 0 keyed
inline constexpr std::size_t kTransactionCode = 27, kTransactionCodeWidth = 3;
inline constexpr std::size_t kAccount = 30, kAccountWidth = 21;  // NUL-terminated
inline constexpr std::size_t kExpiry = 51, kExpiryWidth = 5;     // "MMYY", NUL-terminated
inline constexpr std::size_t kTrack = 56, kTrackWidth = 41;      // track 2, or "C0"/"C1"/"C2" + check data
inline constexpr std::size_t kAddressText = 56, kAddressTextWidth = 11;  // keyed: address verification
inline constexpr std::size_t kCvvText = 67, kCvvTextWidth = 30;          // keyed: card verification
inline constexpr std::size_t kAmount = 97, kAmountWidth = 9;
inline constexpr std::size_t kAuthCode = 106, kAuthCodeWidth = 7;
inline constexpr std::size_t kOrderNumber = 115, kOrderNumberWidth = 7;
inline constexpr std::size_t kFurtherData = 122, kFurtherDataWidth = 4;
inline constexpr std::size_t kTenderKind = 127;    // 'G' stored value, 'D' debit, 'C' check
inline constexpr std::size_t kRecordNumber = 256;  // 16-bit, kept by the file server

// The answer, laid over the request.
inline constexpr std::size_t kAnswerCode = 25, kAnswerCodeWidth = 2;  // "AP", "ER" ("ID")
inline constexpr std::size_t kMessage = 27, kMessageWidth = 30;
inline constexpr std::size_t kApproval = 57, kApprovalWidth = 6;
inline constexpr std::size_t kDate = 63, kDateWidth = 6;  // MMDDYY
inline constexpr std::size_t kTime = 69, kTimeWidth = 4;  // HHMM
inline constexpr std::size_t kInputType = 73;             // byte 1 or 2
inline constexpr std::size_t kCardType = 74, kCardTypeWidth = 2;
inline constexpr std::size_t kTrailer = 76, kTrailerWidth = 3;  // "000"
// What an answer overwrites: 22-78 with its fields, and 79-96 (the rest of the track field,
// which nobody reads back) blanked, so that no track data stays in the data base.
inline constexpr std::size_t kAnswerEnd = 79, kTrackEnd = 97;

// The token record: terminal n's 16-bit token at 22 + 2(n - 1), n = 1 to 70.
inline constexpr std::size_t kFirstToken = 22;
inline constexpr int kPolledTerminals = 36;
}  // namespace rec

inline constexpr std::uint16_t kStatusRequest = 1, kStatusAnswered = 2;
inline constexpr std::uint16_t kTokenRequest = 1;

std::uint16_t get16(const std::uint8_t* p);
void put16(std::uint8_t* p, std::uint16_t v);

// "21" + the terminal number as three digits + 17 blanks (terminal 0: the token record).
std::string credit_record_key(int terminal);
// The token-clearing image of terminal n: "21000", n as three digits, "00", eleven blanks, the
// rest zero bytes.
RecordImage token_clearing_image(int terminal);

// A field read up to its first NUL, never past its width.
std::string field_text(const std::uint8_t* record, std::size_t offset, std::size_t width);
// 1 when the card's track was read (card input word 1), 0 when the number was keyed.
bool is_swiped(const std::uint8_t* record);

}  // namespace pos::cr
