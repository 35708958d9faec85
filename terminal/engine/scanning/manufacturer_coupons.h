// Manufacturer and offer coupons: a scanned coupon code checked against the items already on the
// check and, when the purchase requirement is met, made a negative coupon line.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The coupon check of a 12-character product code. result: 0 not a coupon code (or the operator
// gave up), 1 a coupon line is in the entry record, 2 no item qualifies or the value code is
// reserved, 3 an offer coupon without a customer account on the check.
void select_item_by_code(Engine& e, const char* code, std::int16_t& result);

}  // namespace pos::engine
