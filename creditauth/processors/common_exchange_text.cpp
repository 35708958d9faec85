/*
 * Prepares the amount and fixed-width texts that request messages are built from.
 */
#include "creditauth/processors/common_exchange_text.h"

#include <algorithm>

#include "creditauth/exchange/credit_record.h"
#include "creditauth/exchange/split_amount.h"
#include "creditauth/processors/request_text.h"

namespace pos::cr {

bool HostAmount(const std::uint8_t* record, std::string& whole, std::string& cents) {
    std::string amount = TrimmedField(record, rec::kAmount, rec::kAmountWidth);
    // "-25.00" goes on as "25.00"; a lone "-" leaves nothing and is refused.
    std::erase(amount, '-');
    if (amount.empty()) return false;
    return SplitAmount(amount, whole, cents) == 1;
}

std::string FixedText(std::string_view text, std::size_t n) {
    // Cut first, so the blank count below cannot underflow.
    text = text.substr(0, std::min(n, text.find('\0')));
    return std::string(n - text.size(), ' ') + std::string(text);
}

}  // namespace pos::cr
