// The engine's button records, as the panel loads carry them in the bridge buffer: one unit per
// button, row by row.
//
// Programmable key (request 50): key code (1), caption (10).
// Panel button (requests 52 and 76): key code (1), caption (10), caption colour (4), face colour
// (4); colours are 0x00BBGGRR, little-endian.
// Preset button (request 51): key code (1), caption (8), picture number (2 characters; two
// blanks for a key without picture), face colour (4), caption colour (4): the face comes first.
// Sale button (request 66): key code (1), caption (20), caption colour (4), face colour (4).
#pragma once

#include <cstddef>

namespace pos::shell::panel_record {

inline constexpr std::size_t kCode = 0;
inline constexpr std::size_t kCaption = 1;
inline constexpr std::size_t kCaptionSize = 10;
inline constexpr std::size_t kProgramKeySize = kCaption + kCaptionSize;  // 11

inline constexpr std::size_t kTextColour = kCaption + kCaptionSize;      // 11
inline constexpr std::size_t kFaceColour = kTextColour + 4;              // 15
inline constexpr std::size_t kButtonSize = kFaceColour + 4;              // 19
inline constexpr std::size_t kColours = kButtonSize - kTextColour;       // 8

inline constexpr std::size_t kPresetCaptionSize = 8;
inline constexpr std::size_t kPresetPicture = kCaption + kPresetCaptionSize;  // 9
inline constexpr std::size_t kPresetPictureSize = 2;
inline constexpr std::size_t kPresetFaceColour = kPresetPicture + kPresetPictureSize;  // 11
inline constexpr std::size_t kPresetTextColour = kPresetFaceColour + 4;               // 15

inline constexpr std::size_t kSaleCaptionSize = 20;
inline constexpr std::size_t kSaleTextColour = kCaption + kSaleCaptionSize;  // 21
inline constexpr std::size_t kSaleFaceColour = kSaleTextColour + 4;          // 25
inline constexpr std::size_t kSaleButtonSize = kSaleFaceColour + 4;          // 29

static_assert(kProgramKeySize == 11 && kButtonSize == 19 && kSaleButtonSize == 29);
static_assert(kPresetPicture + kPresetPictureSize == kTextColour);

}  // namespace pos::shell::panel_record
