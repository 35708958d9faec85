// The bytes of the charge file's records that only the Paymentech writer reads, beside the ones
// every deposit writer shares (batchtools/deposit/charge_record.h), and how a field is taken out.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "batchtools/deposit/charge_record.h"

namespace pos::batch::pmt {

using Field = charge_record::Field;

namespace charge {
using namespace batch::charge_record;
inline constexpr std::uint16_t kSecondAmountPoint = 66;
inline constexpr Field kCardPrefix{45, 3};         // tells the card type
inline constexpr Field kStoredValueAmount{63, 6};  // stored-value line
inline constexpr Field kApprovalAndCode{82, 8};    // stored-value line
}  // namespace charge

namespace journal {
using namespace batch::charge_record;
inline constexpr std::uint16_t kRequestCard = 61;  // a request's card number starts here
inline constexpr Field kResponseApproval{23, 6};
// Positions within the message text (byte 21 is position 0).
inline constexpr Field kTextCardType{60, 2};
inline constexpr Field kTextDebitReference{63, 8};
inline constexpr Field kTextDebitAmounts{72, 20};
inline constexpr std::uint16_t kTextVisaMark = 104;
// Whole-record bytes that carry the response characters of some card types.
inline constexpr Field kCardResponseChars{106, 3};
inline constexpr Field kOtherResponseChars{85, 3};
inline constexpr Field kFollowingVisaChars{21, 2};  // in the record after a Visa response
}  // namespace journal

// The field's bytes as they stand.
inline std::string_view Bytes(const char* record, Field f) {
    return {record + f.at, f.len};
}

// The field as a C text: up to its first NUL, which is what a "%n.ns" of a copied field prints.
inline std::string CText(const char* record, Field f) {
    const char* begin = record + f.at;
    return std::string(begin, strnlen(begin, f.len));
}

// `s` without blanks on either side.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace pos::batch::pmt
