// The member savings promotions: while member savings are on, the lines of member-priced items
// ('h' in column 28) are booked by the totals pass into the promotion records of table 9, the
// promotions turn what was booked into savings (a reward times the promotion's value), the receipt
// prints them and the member totals, and the end of the receipt turns them into savings lines
// (line type 'G') of the check.
//
// A promotion is a 40-byte record of table 9 (records 1-400, a record whose first byte is NUL ends
// the list); its item's match code is record 400 + n. Offsets from 0 (the record's positions 1-40
// less one): the code (8), the tax type (binary 1-5: the saving lowers the taxed base), a 16-bit
// number, the units, price and line count (reals kept beside the record), the maximum and the
// minimum (3 digits each), the marks '1' counted, one-cent sale, half price, free item of a pair,
// free item, the kind character, and the value in cents (32-bit). A pair entry (kind '2') is a
// copy of a promotion written when two items of a pair were booked.
//
// State record 1001 (the entry state's record 1): the booked-line count (16-bit) and the count of
// pair entries (16-bit); the member savings total kept by the totals pass is the real at offset 4.
// A saving is money, as is the value it is made of: the total, the credit against tax, the printed
// line and the savings line all take it as it is.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

namespace promotion {
inline constexpr int kSize = 40;
inline constexpr int kCode = 0;
inline constexpr int kCodeLength = 8;
inline constexpr int kTaxType = 8;
inline constexpr int kNumber = 9;    // 16-bit
inline constexpr int kUnits = 12;    // real
inline constexpr int kPrice = 16;    // real: the price booked, then the saving
inline constexpr int kLines = 20;    // real
inline constexpr int kMaximum = 24;  // 3 digits
inline constexpr int kMinimum = 27;  // 3 digits
inline constexpr int kCounted = 30;
inline constexpr int kOneCent = 31;
inline constexpr int kHalfPrice = 32;
inline constexpr int kPairFree = 33;
inline constexpr int kFree = 34;
inline constexpr int kKind = 35;
inline constexpr int kValue = 36;  // 32-bit, cents
inline constexpr int kCount = 400;
inline constexpr int kPairCount = 100;
}  // namespace promotion

// The totals pass begins: the next booked line starts the promotions again.
void restart_member_savings(Engine& e);
// Books check line `line` (the working line) into its promotion, or takes the member account
// from it.
void accumulate_member_savings_run(Engine& e, std::int16_t line, double amount);
// Mode -1 computes the savings (the totals pass), mode 0 computes and prints them with the
// member totals (the receipt), mode 1 prints the savings summary and adds the savings lines (the
// end of the receipt).
void compute_coupon_savings_run(Engine& e, std::int16_t mode);
// The savings summary of the receipt: the member savings, the coupon and list-price savings, the
// stamps earned and the funds on deposit.
void print_savings_lines(Engine& e);
// Flag 1: the promotions with a saving become savings lines of the check.
void add_savings_lines(Engine& e, std::int16_t flag);

}  // namespace pos::engine
