// The texts of the exchange's trace lines: the bytes of a message as they are shown, and a
// deposit line with its card numbers cut down before it is shown.
#pragma once

#include <string>
#include <string_view>

namespace pos::batch {

// Printable bytes as they are, every byte below 32 or above 126 as "<%02.2x>".
std::string TraceBytes(std::string_view bytes);

// Every run of 13 or more digits keeps its last four; the others become '*'. Deposit lines glue
// a card number to other digit fields, so the trace log's own mask (which wants a check digit
// and at most 19 digits) cannot be relied on to find it.
std::string MaskDepositDigits(std::string_view bytes);

}  // namespace pos::batch
