#include "batchtools/posting/deposit_lines.h"

#include <gtest/gtest.h>

#include "batchtools/posting/deposit_exchange.h"
#include "batchtools/posting/deposit_trace.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

using namespace std::string_literals;

TEST(DepositLines, TheFileIsReadAsThePostersReadIt) {
    testsupport::TempSiteRoot site;
    // CR LF and LF ends, a stray CR inside a line (only the first CR goes), lines of blanks and
    // tabs that are no lines, trailing blanks kept, a last line without its end.
    const auto file = site.write("Credit.Dat",
                                 "H1  \r\n"
                                 "\r\n"
                                 "   \r\n"
                                 "\t \r\r\n"
                                 "A\rB\rC\n"
                                 " D1\n"
                                 "T9"s);
    std::vector<std::string> lines;
    ASSERT_EQ(ReadDepositLines(file, lines), DepositRead::kOk);
    const std::vector<std::string> expected = {"H1  ", "AB\rC", " D1", "T9"};
    EXPECT_EQ(lines, expected);

    EXPECT_EQ(ReadDepositLines(site.path() / "Missing.Dat", lines), DepositRead::kOpenFailed);
    EXPECT_TRUE(lines.empty());
}

TEST(DepositLines, LineEndsAndBlankLines) {
    struct Row {
        std::string raw;
        std::string kept;
        bool blank;
    };
    const Row rows[] = {
        {"ABC\r\n", "ABC", false},
        {"AB\nC\r", "ABC", false},  // the first LF and the first CR, wherever they
                                    // stand
        {"A\r\r\n", "A\r", false},
        {"  \r\n", "  ", true},
        {"", "", true},
        {" x ", " x ", false},
    };
    for (const Row& r : rows) {
        const std::string kept = StripLineEnd(r.raw);
        EXPECT_EQ(kept, r.kept);
        EXPECT_EQ(IsBlankLine(kept), r.blank) << kept;
    }
}

TEST(DepositFrame, CheckByteCoversTheBytesAfterStxThroughTheEndByte) {
    struct Row {
        std::string line;
        std::uint8_t end;
        std::string framed;
    };
    const std::string STX = "\x02", ETX = "\x03", ETB = "\x17";
    const Row rows[] = {
        // 0x41 ^ 0x42 ^ 0x31 = 0x32; ^ ETX 0x03 = 0x31 '1'; ^ ETB 0x17 = 0x25 '%'.
        {"AB1", 0x03, STX + "AB1" + ETX + "1"},
        {"AB1", 0x17, STX + "AB1" + ETB + "%"},
        // Seven bits only: 0xC1 counts as 0x41; 0x41 ^ 0x03 = 0x42 'B'.
        {"\xC1", 0x03, STX + "\xC1" + ETX + "B"},
        // An empty line: the check byte is the end byte itself.
        {"", 0x17, STX + ETB + ETB},
    };
    for (const Row& r : rows) EXPECT_EQ(FrameDepositLine(r.line, r.end), r.framed) << r.line;
}

TEST(DepositTrace, ControlBytesShownInHexAndLongDigitRunsCut) {
    EXPECT_EQ(TraceBytes("\x02Z\x7F\x80 ~\x03\x1C"), "<02>Z<7f><80> ~<03><1c>");
    struct Row {
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"123456789012", "123456789012"},                        // 12 digits: no card number
        {"1234567890123", "*********0123"},                      // 13
        {"X4111111111111111Y", "X************1111Y"},            // 16 between letters
        {"12345678901234567890123", "*******************0123"},  // 23 glued digits
        {"1234 5678901234567", "1234 *********4567"},
    };
    for (const Row& r : rows) EXPECT_EQ(MaskDepositDigits(r.in), r.out) << r.in;
}

}  // namespace
}  // namespace pos::batch
