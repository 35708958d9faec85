// Whether an operator of a class may open the order number typed, and as which number.
#pragma once

#include <cstdint>

namespace pos::engine {

enum class NumberVerdict {
    kAsTyped,
    kPrefixed,       // the operator's number followed by the last two digits
    kInvalid,        // "xxxxxx InvalidOrder#"
    kRefused60,      // message 60 ("You can not open Ord")
    kRefused61,      // message 61 ("Invalid Order   #   ")
    kNotIndividual,  // "xxxxxx NotIndividual"
    kNotTable,       // "xxxxxx Not Table Or#"
};

// `typed` is the 6-character entry; `number` receives the order number of an accepted entry.
NumberVerdict check_order_number(std::int16_t order_class, const char* operator_number, const char* typed,
                                 char* number);

}  // namespace pos::engine
