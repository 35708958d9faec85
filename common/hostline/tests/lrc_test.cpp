#include "common/hostline/lrc.h"

#include <gtest/gtest.h>

namespace pos::cr {
namespace {

using namespace std::string_literals;

struct LrcCase {
    const char* name;
    std::string text;
    unsigned expected;
};

TEST(ComputeLrc, XorsTheLowSevenBitsAfterStxThroughEtx) {
    const LrcCase cases[] = {
        {"no STX", "abc\x03"s, 0x00},
        {"empty", ""s, 0x00},
        // 0x61 ^ 0x62 ^ 0x63 ^ 0x03
        {"abc",
         "\x02"
         "abc\x03"s,
         0x63},
        {"bytes before STX do not count",
         "xy\x02"
         "abc\x03"s,
         0x63},
        {"bytes after ETX do not count",
         "\x02"
         "abc\x03zz"s,
         0x63},
        // 0x61 ^ 0x62, no ETX to fold in
        {"no ETX: to the end",
         "\x02"
         "ab"s,
         0x03},
        // 0xE1 & 0x7F = 0x61; 0x61 ^ 0x03
        {"high bit dropped", "\x02\xE1\x03"s, 0x62},
        // 0x1C ^ 0x31 = 0x2D; ^ 0x03 = 0x2E
        {"FS counts",
         "\x02\x1C"
         "1\x03"s,
         0x2E},
        // STX alone then ETX: 0x03
        {"empty text", "\x02\x03"s, 0x03},
        // a second STX inside the text is data: 0x02 ^ 0x41 ^ 0x03 = 0x40
        {"second STX is data",
         "\x02\x02"
         "A\x03"s,
         0x40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeLrc(c.text), c.expected) << c.name;
    }
}

TEST(FrameMessage, PutsStxEtxAndTheCheckByteAroundTheText) {
    EXPECT_EQ(FrameMessage("abc"),
              "\x02"
              "abc\x03\x63"s);
    EXPECT_EQ(FrameMessage(""), "\x02\x03\x03"s);
}

TEST(MessageText, IsTheTextBetweenStxAndEtx) {
    EXPECT_EQ(MessageText("\x02"
                          "abc\x03\x63"s),
              "abc");
    EXPECT_EQ(MessageText("abc\x03"s), "abc") << "no STX: from the start";
    EXPECT_EQ(MessageText("\x02"
                          "abc"s),
              "abc")
        << "no ETX: to the end";
    EXPECT_EQ(MessageText("\x02\x03\x03"s), "");
}

}  // namespace
}  // namespace pos::cr
