// Builds the 128-byte records of the hand-worked cases: blanks, CR LF at 126-127, then each
// field's text at its offset.
#pragma once

#include <cstring>
#include <string>

#include "orderdisplay/console/order_records.h"
#include "orderdisplay/console/tests/order_display_cases.h"

namespace pos::od::testing {

inline OrderRecord build_record(const oracle::Record& r) {
    OrderRecord bytes;
    bytes.fill(' ');
    bytes[126] = '\r';
    bytes[127] = '\n';
    for (const auto& f : r.fields) std::memcpy(bytes.data() + f.at, f.text.data(), f.text.size());
    return bytes;
}

}  // namespace pos::od::testing
