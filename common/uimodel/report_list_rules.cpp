/*
 * Holds the decisions behind a sortable list: which column and direction are current, how two
 * texts order, and which text background to use. The sort object remembers only the column and
 * direction; a caller reports header clicks to it and then asks it to compare pairs of texts.
 */
#include "common/uimodel/report_list_rules.h"

#include <algorithm>
#include <cctype>

namespace pos::shell {

namespace {

constexpr int kBrightSum = 382;
constexpr ColourRef kSilver = 0xC0C0C0;
constexpr ColourRef kDarkGrey = 0x535353;

}  // namespace

void ReportSort::click(int column) {
    // The old column must be read before the next line overwrites it. The initial column is -1, so
    // the first click on column 0 or higher sorts descending.
    ascending_ = column == column_ ? !ascending_ : false;
    column_ = column;
}

int ReportSort::compare(std::string_view a, std::string_view b) const {
    const int r = compare_no_case(a, b);
    return ascending_ ? r : -r;
}

int compare_no_case(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast is needed because `tolower` is undefined for negative values other than EOF,
        // which characters above 127 can be where `char` is signed.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

ColourRef report_text_background(ColourRef current, ColourRef button_face, ColourRef window) {
    if (current != kNoColour && current != kDefaultColourMarker) return current;
    if (button_face != window) return current;
    const Rgb c = rgb_of(button_face);
    // The result always differs from the face colour: a bright face gets white unless it is white
    // itself, and a dark one gets dark grey unless it is that very grey.
    if (c.r + c.g + c.b > kBrightSum) return button_face == colour::kWhite ? kSilver : colour::kWhite;
    return button_face == kDarkGrey ? colour::kBlack : kDarkGrey;
}

}  // namespace pos::shell
