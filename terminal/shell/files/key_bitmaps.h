// The key pictures in "C:\POS Bitmaps": any name with an extension n from 1 to 100 is the picture
// of key n. The document keeps the names; the key view loads the pictures.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pos::shell {

inline constexpr int kKeyBitmaps = 100;
inline constexpr char kKeyBitmapFolder[] = "C:\\POS Bitmaps";

// Slot 0 is not used.
using KeyBitmapNames = std::array<std::string, kKeyBitmaps + 1>;

// The key number a picture's name carries, or none.
std::optional<int> key_bitmap_slot(std::string_view file_name);

// The pictures found, by key number; none when the folder has no file at all.
std::optional<KeyBitmapNames> scan_key_bitmaps();

}  // namespace pos::shell
