#include "batchtools/paymentech/pmt_card_type.h"

#include <string_view>

#include "batchtools/paymentech/pmt_record_fields.h"

namespace pos::batch::pmt {

namespace {

struct PrefixRange {
    std::string_view low, high;
    const char* code;
};

// Scanned whole: a later range that holds the prefix replaces an earlier one.
constexpr PrefixRange kRanges[] = {
    {"400", "499", "VI"}, {"510", "599", "MC"}, {"340", "349", "AX"}, {"370", "379", "AX"},
    {"389", "389", "CB"}, {"601", "601", "DS"}, {"300", "305", "DC"}, {"360", "369", "DC"},
    {"380", "388", "DC"}, {"308", "332", "JC"}, {"352", "358", "JC"},
};

// Text order of unsigned bytes, as the card number is compared.
int CompareText(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::string CardTypeCode(const char* charge) {
    const char kind = charge[charge::kCardKind];
    if (kind == 'd') return "DB";
    if (kind == 'g') return "SV";
    const std::string prefix = CText(charge, charge::kCardPrefix);
    std::string code = prefix;
    for (const PrefixRange& r : kRanges) {
        if (CompareText(prefix, r.low) >= 0 && CompareText(prefix, r.high) <= 0) code = r.code;
    }
    return code;
}

}  // namespace pos::batch::pmt
