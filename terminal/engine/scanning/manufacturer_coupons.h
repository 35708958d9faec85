// Manufacturer and offer coupons: a scanned coupon code checked against the items already on the
// check and, when the purchase requirement is met, made a negative coupon line.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The 12-character coupon code: "05" (or "981" for an offer coupon), the manufacturer number,
// the family (offer) code and the value code.
namespace coupon_code {
inline constexpr int kSize = 12;
inline constexpr int kManufacturer = 2;  // 5 digits
inline constexpr int kManufacturerLength = 5;
inline constexpr int kFamily = 7;  // 3 digits: the offer code of a "981" coupon
inline constexpr int kFamilyLength = 3;
inline constexpr int kValueCode = 10;  // 2 digits
}  // namespace coupon_code

// The columns of a check line that the coupon check reads beyond the item road's layout.
namespace coupon_line {
inline constexpr int kScannedCode = 48;    // a scanned item's 12-character code
inline constexpr int kManufacturer = 50;   // its characters 3-7: the manufacturer number
inline constexpr int kFamily = 102;        // the item's family code, 3 digits; a coupon line's offer
inline constexpr int kCouponedMark = 102;  // '1' or above: the item takes no manufacturer coupon
inline constexpr int kEntryCode = 22;      // the entry record's 12-character code part
}  // namespace coupon_line

// A value entry of the coupon value table: a 5-character value, a blank, the required purchase
// count and a blank ("Free  1 ", " 1.10 1 ", "20%   1 "), or "Reserved".
inline constexpr int kCouponEntrySize = 8;

// The coupon check of a 12-character product code. result: 0 not a coupon code (or the operator
// gave up), 1 a coupon line is in the entry record, 2 no item qualifies or the value code is
// reserved, 3 an offer coupon without a customer account on the check.
void select_item_by_code(Engine& e, const char* code, std::int16_t& result);

// The offer coupon ("981") of select_item_by_code while member accounts are on: the offer's
// lines of the check against its required count. Same results.
void redeem_offer_coupon(Engine& e, const char* code, std::int16_t& result);

// The value entry of the code's value code and its required count. Value code 0 asks the
// operator for the value and returns it in cents (no point) with required count 1; a value of 0
// or less, an empty entry or CLEAR leave the entry blank and the count 0.
void lookup_coupon_value(Engine& e, const char* code, char* entry, std::int16_t& required);

// count := the offer's coupon lines that stand on the check (not void); a take-back line counts
// one off.
void find_coupon_line(Engine& e, const char* offer, std::int16_t& count);

// After the caller added the coupon line of an offer coupon: the line gets the offer code in its
// family columns, where find_coupon_line counts it. Nothing for other codes or lines.
void note_offer_on_coupon_line(Engine& e, const char* code);

}  // namespace pos::engine
