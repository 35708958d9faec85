// The two employee records of the keyed data base, as the terminal's labor routines, its sign-on
// and the file server's employee reports read them. Both are 258-byte record images: a 22-character
// key, 234 data bytes and the 16-bit record number; byte positions count from the key's first
// character; words are signed 16-bit little-endian, amounts signed 32-bit cents, times HHMM and
// dates MMDD (0 = not set).
//   time record   "19" + employee number + 16 blanks
//   sales record  "19" + employee number + 12 blanks + "0002" (the operator record of a sign-on)
#pragma once

#include <cstddef>

namespace pos::employee_record {

inline constexpr std::size_t kImageSize = 258;
inline constexpr std::size_t kRecordNumber = 256;

// Both records.
inline constexpr std::size_t kNumber = 2;      // 4 digits
inline constexpr std::size_t kLongName = 22;   // 24 characters
inline constexpr std::size_t kShortName = 46;  // 12 characters
inline constexpr std::size_t kClass = 74;      // 9 manager, 10 loaner card
inline constexpr std::size_t kAccountability = 90;

// The time record.
namespace time {
inline constexpr std::size_t kFurtherText = 58;  // 11 characters, copied into the shift journal
inline constexpr std::size_t kJobBlock = 70;  // 12 bytes: the primary job number first
inline constexpr std::size_t kJobBlockSize = 12;
inline constexpr std::size_t kPrimaryJob = 70;
inline constexpr std::size_t kFacilityCode = 78;
inline constexpr std::size_t kOffShift = 82;        // 1 after a clock-out, 0 after a clock-in
inline constexpr std::size_t kClockInWeekday = 84;  // 1-7 (Monday first); 0 after a clock-out
inline constexpr std::size_t kPrimaryRate = 86;     // i32
// Seven pairs (start, end), Monday first: day d (1-7) at 92 + 4d and 94 + 4d.
inline constexpr std::size_t kSchedule = 96;
inline constexpr std::size_t kJobEntries = 186;  // five pairs (job number, job rate), u16 each
inline constexpr int kJobEntryCount = 5;
inline constexpr std::size_t kSalesAtClockOut = 206;  // i32
inline constexpr std::size_t kShiftRate = 210;        // i32
inline constexpr std::size_t kLastJobBlock = 214;     // 12 bytes; 214-215 the job worked
inline constexpr std::size_t kClockOutCopy = 226;     // the sales record's 122-123 at clock-out
inline constexpr std::size_t kTipsFromSuggestion = 228;
inline constexpr std::size_t kDeclaredTips = 230;   // i32
inline constexpr std::size_t kAllocatedTips = 234;  // i32
inline constexpr std::size_t kWeekHours = 238;
inline constexpr std::size_t kDayHours = 240;
inline constexpr std::size_t kTimeWorked = 242;  // the last shift
inline constexpr std::size_t kTimeIn = 244;
inline constexpr std::size_t kTimeOut = 246;  // 0 while on shift
inline constexpr std::size_t kDateIn = 248;
inline constexpr std::size_t kDateOut = 250;    // 0 while on shift
inline constexpr std::size_t kEndingDay = 252;  // 1: the last clock-out ended the working day
}  // namespace time

// The sales record (the operator record area of the signed-on operator).
namespace sales {
inline constexpr std::size_t kSignOnMark = 59;          // '2': the sign-on is recorded
inline constexpr std::size_t kLimitBypass = 60;         // '1': no limit of open orders
inline constexpr std::size_t kReceiptTrainingMark = 61; // '9': a training operator
inline constexpr std::size_t kLevelDigit = 62;
inline constexpr std::size_t kPin = 70;
inline constexpr std::size_t kPendingAtOpen = 72;
inline constexpr std::size_t kGuestPrompt = 76;  // 1: always ask the guests; also tips tracked
inline constexpr std::size_t kDrawerAccess = 78;  // the cash drawer's access code
// 1 after an order-screen clock-in, the weekday after a manager clock-in, 0 after a clock-out;
// on a loaner card (class 10) the number of the employee it is lent to.
inline constexpr std::size_t kClockedIn = 84;
inline constexpr std::size_t kDayWord86 = 86;
inline constexpr std::size_t kOpenOrderCount = 88;
inline constexpr std::size_t kCheckoutCopies = 90;  // the accountability code
inline constexpr std::size_t kCardWord = 92;        // 1: signs on by card only
inline constexpr std::size_t kZeroAtClockIn = 94;   // 1: the amounts restart at clock-in
inline constexpr std::size_t kTipsReported = 98;    // i32, declared
// The twelve day amounts (i32 cents) from 102, four bytes apart.
inline constexpr std::size_t kAmounts = 102;
inline constexpr std::size_t kCashTendered = 102;
inline constexpr std::size_t kOutsideCharges = 106;
inline constexpr std::size_t kInsideCharges = 110;
inline constexpr std::size_t kAdjustments = 114;
inline constexpr std::size_t kGiftCertificates = 118;
inline constexpr std::size_t kMiscellaneous = 122;
inline constexpr std::size_t kBanking = 126;
inline constexpr std::size_t kRoomCharges = 130;
inline constexpr std::size_t kCoupons = 134;
inline constexpr std::size_t kChargeTips = 138;
inline constexpr std::size_t kChangeGiven = 142;
inline constexpr std::size_t kSales = 146;
inline constexpr std::size_t kDayFields = 152;   // 152-255 cleared when a new working day starts
inline constexpr std::size_t kOrderSlots = 152;  // 25 order numbers (i16; positive open, negative closed)
inline constexpr std::size_t kOrderValues = 202; // 25 paired values (i16)
inline constexpr int kOrderSlotCount = 25;
inline constexpr std::size_t kDayWord252 = 252;
}  // namespace sales

}  // namespace pos::employee_record
