/*
 * Finds the key pictures by the number in their extension. The scan hands each regular file's name
 * to the slot parser and keeps the name under the number it gets back.
 */
#include "terminal/shell/files/key_bitmaps.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace pos::shell {

std::optional<int> key_bitmap_slot(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view ext = file_name.substr(dot + 1);
    // Three digits are enough for 100; "7", "07" and "007" all give slot 7.
    if (ext.empty() || ext.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : ext) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kKeyBitmaps) return std::nullopt;
    return n;
}

std::optional<KeyBitmapNames> scan_key_bitmaps() {
    bool any = false;
    KeyBitmapNames names;
    std::error_code ec;
    for (const auto& file : platform::match_wildcard(std::string(kKeyBitmapFolder) + "\\*.*")) {
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // Set before the name is parsed, so a folder of other files gives empty names, not none.
        any = true;
        const std::string name = file.filename().string();
        if (auto slot = key_bitmap_slot(name)) names[static_cast<std::size_t>(*slot)] = name;
    }
    if (!any) return std::nullopt;
    return names;
}

}  // namespace pos::shell
