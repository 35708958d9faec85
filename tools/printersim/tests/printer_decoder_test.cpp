// Tickets written out by hand in each command set, and the text a person reads from them.
#include "tools/printersim/printer_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::tools {
namespace {

// Builds a string code by code, so that zeros can stand in a ticket: {0x1D, 'V', 0} gives three
// bytes, where a std::string made from a plain literal would end at the zero.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(PrinterDecoder, ReadsAnEscPosTicketAndItsCut) {
    // Wide, a blank line, a double-size header, a line in red, a feed of three lines, the cut.
    std::string t = bytes({0x1B, '!', 0x20, '\r'}) + "      \r\n" + bytes({0x1B, '!', 0x30}) +
                    "1042 TABLE 7" + bytes({0x1B, '!', 0x10}) + "\r\n" + "\n\n" + bytes({0x1B, '!', 0x30}) +
                    " 2 BURGER" + bytes({0x1B, '!', 0x10, '\r', '\n', 0x1B, 'r', '1'}) + "       NO ONION" +
                    bytes({'\r', 0x1B, 'r', '0', '\r', '\n', '\n', '\n', 0x1B, 'd', 9, 0x1B, 'i'});
    // Blank lines before the first text and before the cut are gone, and a run between texts shows
    // as one: the three line feeds after TABLE 7 leave a single empty line. Leading spaces of a
    // text line stay.
    EXPECT_EQ(decode_printer_bytes(t, CommandSet::kEscPos),
              "1042 TABLE 7\n\n 2 BURGER\n       NO ONION\n-------- cut --------\n");
    EXPECT_EQ(count_cuts(t, CommandSet::kEscPos), 1);
}

TEST(PrinterDecoder, TheCutsOfEachCommandSet) {
    struct Case {
        const char* name;
        std::string bytes;
        CommandSet set;
        int cuts;
    };
    // The set decides what the same command means: ESC d with 9 is a feed in kEscPos and counts 0,
    // ESC d with '1' is a cut in kLegacy and counts 1.
    const Case cases[] = {
        {"ESC/POS cut with feed", "A\n" + bytes({0x0D, 0x0A, 0x1D, 'V', 'B', 0x08}) + "B\n",
         CommandSet::kEscPos, 1},
        {"ESC/POS full cut", "A" + bytes({0x1D, 'V', 0}), CommandSet::kEscPos, 1},
        {"ESC/POS feed is no cut", "A" + bytes({0x1B, 'd', 0x09}), CommandSet::kEscPos, 0},
        {"ESC/POS justify is no feed", "A" + bytes({0x1B, 'a', 5}) + "B", CommandSet::kEscPos, 0},
        {"older partial cut", "A" + bytes({0x1B, 'd', '1'}), CommandSet::kLegacy, 1},
        {"older form feed", "A" + bytes({0x0C, 0x09, 0x1B, 'P', 0x01}), CommandSet::kLegacy, 1},
        {"older ESC Z", "A" + bytes({0x1B, 'Z', 0x0D}), CommandSet::kLegacy, 1},
        {"older ESC [ 7 |", "A\r\n  " + bytes({0x1B, '[', '7', 0x7C}), CommandSet::kLegacy, 1},
        {"older feed is no cut", "A" + bytes({0x1B, 'a', 5}), CommandSet::kLegacy, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(count_cuts(c.bytes, c.set), c.cuts) << c.name;
}

TEST(PrinterDecoder, TakesTheOlderPrintModesOutOfTheText) {
    std::string t = bytes({0x0E, 0x1B, 'h', '1'}) + "1042" + bytes({0x1B, 'h', '0', 0x0F, 0x13}) + " RED" +
                    bytes({0x14, 0x1B, '4'}) + "X" +
                    bytes({0x1B, '5', 0x04, 0x01, '\r', '\n', 0x1B, 'a', 3}) + "END" +
                    bytes({0x1B, 'd', '1'});
    // The feed of three shows as one empty line, and the '1' of ESC h leaves no digit before 1042.
    EXPECT_EQ(decode_printer_bytes(t, CommandSet::kLegacy), "1042 REDX\n\nEND\n-------- cut --------\n");
}

TEST(PrinterDecoder, PrinterTypesPickTheirCommandSet) {
    for (int type : {12, 13, 14, 15, 22}) EXPECT_EQ(command_set_for_type(type), CommandSet::kEscPos) << type;
    // 11, 16, 21 and 23 sit right beside ESC/POS types, so a range drawn one too wide fails here.
    for (int type : {0, 1, 5, 11, 16, 21, 23})
        EXPECT_EQ(command_set_for_type(type), CommandSet::kLegacy) << type;
}

TEST(PrinterDecoder, ShowsWindows1252TextAsUtf8) {
    // 0xC8 is U+00C8 in Windows-1252, which UTF-8 writes as the two bytes C3 88.
    EXPECT_EQ(decode_printer_bytes("CR\xC8ME\n", CommandSet::kEscPos), "CR\xC3\x88ME\n");
}

}  // namespace
}  // namespace pos::tools
