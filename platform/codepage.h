// The two single-byte code pages of the system's text: Windows-1252 in files and frames, CP437 where
// a window uses the OEM font. Text stays in its code page everywhere and becomes UTF-8 only at the
// screen, through these tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::platform {

enum class CodePage { kWindows1252, kCp437 };

// The character a byte stands for. Bytes 0x00-0x7F are ASCII in both pages (controls stay controls,
// as in a conversion without glyph characters); the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, as Windows converts
// them, so every byte survives a round trip.
char32_t to_unicode(CodePage page, std::uint8_t byte);

// The byte for a character, '?' when the page has none.
std::uint8_t from_unicode(CodePage page, char32_t c);

std::string to_utf8(CodePage page, std::string_view bytes);

// Characters the page has no byte for, and each malformed UTF-8 sequence, become '?'.
std::string from_utf8(CodePage page, std::string_view utf8);

}  // namespace pos::platform
