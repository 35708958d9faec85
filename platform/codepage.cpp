/*
 * Converts text between the two single-byte code pages and UTF-8. Bytes below 0x80 pass unchanged;
 * the upper half goes through a 128-entry table per page, indexed by byte - 0x80, and comes back
 * through a copy of that table sorted by character. to_utf8 looks up each byte and encodes it,
 * while from_utf8 decodes one character at a time and looks up its byte, writing '?' where either
 * step fails.
 */
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pos::platform {
namespace {

using HighHalf = std::array<char16_t, 128>;  // characters of bytes 0x80-0xFF

constexpr HighHalf kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

constexpr HighHalf kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

const HighHalf& high_half(CodePage page) { return page == CodePage::kCp437 ? kCp437 : kWindows1252; }

// (character, byte) of the high half, sorted by character, for the way back.
using Reverse = std::array<std::pair<char16_t, std::uint8_t>, 128>;

// Entry i pairs h[i] with byte 0x80 + i. The sort is what allows the binary search in
// from_unicode, and as no character stands twice in a table, the way back has one answer.
Reverse make_reverse(const HighHalf& h) {
    Reverse r{};
    for (std::size_t i = 0; i < h.size(); ++i) r[i] = {h[i], static_cast<std::uint8_t>(0x80 + i)};
    std::sort(r.begin(), r.end());
    return r;
}

// Each table is built once, on the first call for either page, and then only read.
const Reverse& reverse(CodePage page) {
    static const Reverse k1252 = make_reverse(kWindows1252);
    static const Reverse k437 = make_reverse(kCp437);
    return page == CodePage::kCp437 ? k437 : k1252;
}

// 0xE9 takes the two-byte branch and gives C3 A9; 0x20AC takes the three-byte one and gives E2 82
// AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The tables hold nothing above the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lies above 0x10FFFF, the largest character next_utf8 lets through, so it cannot be mistaken for
// one.
constexpr char32_t kBad = 0xFFFFFFFF;

// Decodes one character at `i` and moves past it; a malformed sequence gives kBad and moves past its
// first byte and any continuation bytes that follow it.
char32_t next_utf8(std::string_view s, std::size_t& i) {
    // Needs i < s.size(). At least this byte is consumed on every path, so the loop in from_utf8
    // comes to an end.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t c;
    // The smallest character that needs this many bytes; a lower result means an overlong form.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        return kBad;
    }
    for (int k = 0; k < extra; ++k) {
        // i stays on the byte that broke the sequence, so that byte is decoded next: E2 82 41
        // gives kBad and then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kBad;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Overlong forms and surrogates are refused only after their bytes are consumed: C0 80 decodes
    // to 0, below min 0x80, and gives a single kBad for both bytes.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBad;
    return c;
}

}  // namespace

char32_t to_unicode(CodePage page, std::uint8_t byte) {
    return byte < 0x80 ? byte : high_half(page)[byte - 0x80];
}

std::uint8_t from_unicode(CodePage page, char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    // The cast to char16_t below would cut a larger value: 0x120AC would turn into 0x20AC and
    // match the wrong entry.
    if (c > 0xFFFF) return '?';
    const Reverse& r = reverse(page);
    // Byte 0 sorts before the bytes in the table, so the search lands on the entry for c if there
    // is one, else on the next larger character or the end. In CP437, 0x20AC lands on 0x2219 and
    // gives '?'.
    auto it = std::lower_bound(r.begin(), r.end(), std::pair<char16_t, std::uint8_t>{static_cast<char16_t>(c), 0});
    return it != r.end() && it->first == c ? it->second : '?';
}

std::string to_utf8(CodePage page, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) append_utf8(out, to_unicode(page, static_cast<std::uint8_t>(b)));
    return out;
}

std::string from_utf8(CodePage page, std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = next_utf8(utf8, i);
        out += static_cast<char>(c == kBad ? '?' : from_unicode(page, c));
    }
    return out;
}

}  // namespace pos::platform
