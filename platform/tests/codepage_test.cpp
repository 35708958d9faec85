/*
 * Checks the conversion between single-byte code pages and UTF-8 in both directions. Hand-picked
 * bytes pin known characters, a sweep over all 256 bytes shows that nothing is lost on the way
 * there and back, and bad or unmappable input must turn into question marks. The last test
 * compares the tables with the system's iconv, so that an error shared by the code and the
 * hand-written cases would still show.
 */
#include <iconv.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/codepage.h"

namespace pos::platform {
namespace {

// The pages that the full sweep runs over; a page added to the converter needs an entry here to be
// covered by it.
constexpr CodePage kPages[] = {CodePage::kWindows1252, CodePage::kCp437};

TEST(CodePage, BytesToUtf8) {
    struct Case {
        CodePage page;
        unsigned char byte;
        std::string utf8;
    } cases[] = {
        {CodePage::kWindows1252, 0x41, "A"},
        {CodePage::kWindows1252, 0x0D, "\r"},
        {CodePage::kWindows1252, 0x80, "\xE2\x82\xAC"},  // euro sign
        {CodePage::kWindows1252, 0x81, "\xC2\x81"},      // undefined: the C1 control
        {CodePage::kWindows1252, 0x99, "\xE2\x84\xA2"},  // trade mark
        {CodePage::kWindows1252, 0x9F, "\xC5\xB8"},      // Y with diaeresis
        {CodePage::kWindows1252, 0xA0, "\xC2\xA0"},
        {CodePage::kWindows1252, 0xE9, "\xC3\xA9"},      // e acute
        {CodePage::kWindows1252, 0xFF, "\xC3\xBF"},
        {CodePage::kCp437, 0x41, "A"},
        {CodePage::kCp437, 0x80, "\xC3\x87"},            // C cedilla
        {CodePage::kCp437, 0x9E, "\xE2\x82\xA7"},        // peseta
        {CodePage::kCp437, 0xB0, "\xE2\x96\x91"},        // light shade
        {CodePage::kCp437, 0xC4, "\xE2\x94\x80"},        // box horizontal
        {CodePage::kCp437, 0xE1, "\xC3\x9F"},            // sharp s
        {CodePage::kCp437, 0xF8, "\xC2\xB0"},            // degree
        {CodePage::kCp437, 0xFE, "\xE2\x96\xA0"},        // black square
        {CodePage::kCp437, 0xFF, "\xC2\xA0"},
    };
    for (const auto& c : cases) {
        // The byte is printed as an int, since an unsigned char would appear in the message as a
        // raw character.
        EXPECT_EQ(to_utf8(c.page, std::string(1, static_cast<char>(c.byte))), c.utf8) << std::hex << int(c.byte);
        EXPECT_EQ(from_utf8(c.page, c.utf8), std::string(1, static_cast<char>(c.byte))) << std::hex << int(c.byte);
    }
    // The literals are split because a hex escape takes every hex digit that follows: "\x805"
    // would be read as one escape, not as byte 0x80 and the digit 5.
    EXPECT_EQ(to_utf8(CodePage::kWindows1252, "Caf\xE9 \x80" "5"), "Caf\xC3\xA9 \xE2\x82\xAC" "5");
}

TEST(CodePage, EveryByteIsItsOwnCharacterAndComesBack) {
    for (CodePage page : kPages) {
        std::set<char32_t> seen;
        std::string all;
        // b is an int because an 8-bit counter would wrap from 255 to 0 and never end the loop.
        for (int b = 0; b < 256; ++b) {
            seen.insert(to_unicode(page, static_cast<std::uint8_t>(b)));
            all += static_cast<char>(b);
        }
        // 256 different characters mean that no two bytes share one, without which the round trip
        // below could not give each byte back.
        EXPECT_EQ(seen.size(), 256u);
        EXPECT_EQ(from_utf8(page, to_utf8(page, all)), all);
    }
}

// A malformed sequence gives one question mark for the whole run, not one per byte: C0 AF becomes
// a single "?", and FF 80 80 before an x becomes "?x". A valid character after a broken one must
// survive, as the A after a lone C3 does.
TEST(CodePage, WhatThePageCannotHoldBecomesQuestionMark) {
    struct Case {
        CodePage page;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {CodePage::kCp437, "\xE2\x82\xAC", "?"},                       // no euro in 437
        {CodePage::kWindows1252, "\xE2\x96\x91", "?"},                 // no shade in 1252
        {CodePage::kWindows1252, "\xE6\x97\xA5\xE6\x9C\xAC", "??"},    // two CJK characters
        {CodePage::kWindows1252, "\xF0\x9F\x98\x80!", "?!"},           // beyond the BMP
        {CodePage::kWindows1252, "\xC3", "?"},                         // cut short
        {CodePage::kWindows1252, "\xC3" "A", "?A"},                    // cut short by a letter
        {CodePage::kWindows1252, "\xC0\xAF", "?"},                     // overlong '/'
        {CodePage::kWindows1252, "\xED\xA0\x80", "?"},                 // surrogate
        {CodePage::kWindows1252, "\xFF\x80\x80x", "?x"},               // no lead byte
        {CodePage::kWindows1252, "\xF4\x90\x80\x80", "?"},             // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(from_utf8(c.page, c.utf8), c.bytes);
    // The single-character call follows the same rule: U+0100 has no place in Windows-1252, while
    // U+2591 is byte 0xB0 in 437.
    EXPECT_EQ(from_unicode(CodePage::kWindows1252, 0x0100), '?');
    EXPECT_EQ(from_unicode(CodePage::kCp437, 0x2591), 0xB0);
}

// glibc's converters as an independent oracle, for every byte they define.
std::optional<std::string> iconv_to_utf8(const char* from, unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // The conversion fails for a byte that the page leaves undefined; the caller takes the empty
    // result as nothing to compare.
    if (r == static_cast<std::size_t>(-1)) return std::nullopt;
    // iconv moves op past what it wrote, so the range from out to op is exactly the character's
    // UTF-8 bytes.
    return std::string(out, op);
}

TEST(CodePage, AgreesWithTheSystemConverters) {
    struct Page {
        CodePage page;
        const char* iconv_name;
    } pages[] = {{CodePage::kWindows1252, "CP1252"}, {CodePage::kCp437, "IBM437"}};
    for (const auto& p : pages) {
        iconv_t probe = iconv_open("UTF-8", p.iconv_name);
        // The probe tells a missing converter from an undefined byte, as iconv_to_utf8 answers
        // nullopt for both. The skip leaves the whole test, including pages not yet reached.
        if (probe == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << p.iconv_name << " converter not installed";
        iconv_close(probe);
        int compared = 0;
        for (int b = 0; b < 256; ++b) {
            auto want = iconv_to_utf8(p.iconv_name, static_cast<unsigned char>(b));
            if (!want) continue;  // bytes the converter leaves undefined
            ++compared;
            EXPECT_EQ(to_utf8(p.page, std::string(1, static_cast<char>(b))), *want)
                << p.iconv_name << " byte " << std::hex << b;
        }
        // Keeps the test from passing on skipped bytes alone: at most 5 of the 256 may go
        // uncompared.
        EXPECT_GE(compared, 251) << p.iconv_name;
    }
}

}  // namespace
}  // namespace pos::platform
