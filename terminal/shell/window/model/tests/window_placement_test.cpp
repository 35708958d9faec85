/*
 * Pins the archive form of the placement record byte by byte, then loads those bytes back and
 * compares the records. A cut-off archive must be reported through ok().
 */
#include "terminal/shell/window/model/window_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::shell {
namespace {

// The 44 bytes written out by hand from the record's layout.
TEST(WindowPlacement, ArchiveFormIsFortyFourLittleEndianBytes) {
    WindowPlacement p;
    // The last value has four different bytes, so a wrong byte order would show: it is stored as
    // 04 03 02 01.
    p.normal = {10, 20, 300, 0x01020304};
    shared::Archive out = shared::Archive::for_storing();
    serialize_placement(out, p);
    // The explicit 44 is needed because the bytes contain zeros; without it the string would end
    // after the first byte.
    const std::string want(
        "\x2C\x00\x00\x00"  // length 44
        "\x00\x00\x00\x00"  // flags
        "\x01\x00\x00\x00"  // show command
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"  // minimised position -1, -1
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"  // maximised position -1, -1
        "\x0A\x00\x00\x00\x14\x00\x00\x00\x2C\x01\x00\x00\x04\x03\x02\x01",
        44);
    EXPECT_EQ(out.bytes(), want);
    shared::Archive in = shared::Archive::for_loading(want);
    WindowPlacement back;
    back.normal = {};
    serialize_placement(in, back);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(back, p);
    // Thirty bytes hold the seven fields before the rectangle (28 bytes) and only half of its left
    // edge.
    shared::Archive short_one = shared::Archive::for_loading(want.substr(0, 30));
    WindowPlacement partial;
    serialize_placement(short_one, partial);
    EXPECT_FALSE(short_one.ok());
}

}  // namespace
}  // namespace pos::shell
