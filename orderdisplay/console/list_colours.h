// The colour marker a list row carries at the end of its first-column text ("##" and a digit),
// and the text and background colours the lists draw it in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::od {

struct Rgb {
    int r;
    int g;
    int b;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kCyan{0, 255, 255};
inline constexpr Rgb kYellow{255, 255, 0};

inline constexpr char kMarkerLead = '#';
inline constexpr char kOrdinaryMarker = '0';
inline constexpr char kModifierMarker = '1';
inline constexpr char kVoidMarker = '2';
inline constexpr char kSpecialMarker = '3';
// The list reads no further into the first column than this when it looks for the marker.
inline constexpr std::size_t kMarkerScanLength = 40;

// "##" followed by the digit.
std::string marker_text(char digit);

struct RowColours {
    Rgb text;
    Rgb background;
    bool operator==(const RowColours&) const = default;
};

// The colours of a row: the character two places after the first '#' of the first column's
// first 40 characters picks them; nullopt leaves the list's own colours.
std::optional<RowColours> row_colours(std::string_view first_column);

}  // namespace pos::od
