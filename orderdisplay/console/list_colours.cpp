#include "orderdisplay/console/list_colours.h"

namespace pos::od {

std::string marker_text(char digit) {
    return std::string(2, kMarkerLead) + digit;
}

std::optional<RowColours> row_colours(std::string_view first_column) {
    std::string_view scanned = first_column.substr(0, kMarkerScanLength);
    std::size_t lead = scanned.find(kMarkerLead);
    // The digit sits two places on, whatever lies between; a marker cut off by the end of
    // what is read names no colour.
    if (lead == std::string_view::npos || lead + 2 >= scanned.size()) return std::nullopt;
    switch (scanned[lead + 2]) {
        case kModifierMarker:
            return RowColours{kRed, kCyan};
        case kVoidMarker:
            return RowColours{kBlack, kYellow};
        case kSpecialMarker:
            return RowColours{kYellow, kRed};
        default:
            return std::nullopt;
    }
}

}  // namespace pos::od
