/*
 * Pins the byte layout of a display record: a ten-byte head of little-endian words, then the text
 * and its zero byte. A record is encoded, wrapped into a status display frame and read back, so
 * writer and reader are held against each other and against bytes written by hand.
 */
#include "common/frames/display_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/frames/term_msg.h"

namespace pos::frames {

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DisplayRecord, GoldenBytesOfRecordAndFrame) {
    DisplayRecord r{1, 5, 5, 0, "Hi"};
    // The first word counts the text with its zero byte, 3 for "Hi"; kind, terminal, line and
    // column follow.
    const Bytes record = {0x03, 0x00, 0x01, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00, 'H', 'i', 0x00};
    EXPECT_EQ(encode_display_record(r), record);

    CTermMsg m = make_status_display_frame(3, r);
    // Length 0x15 is the 8-byte Type 1 head plus the 13-byte record; the word 0x0D counts the
    // record alone.
    Bytes wire = {0x03, 0x00, 0x15, 0x00, 0x3A, 0x3A, 0x3A, 0x3A, 0x11, 0x00, 0x0D, 0x00};
    wire.insert(wire.end(), record.begin(), record.end());
    EXPECT_EQ(encode_frame(m), wire);

    DisplayRecord back;
    ASSERT_TRUE(display_record_from_frame(m, back));
    EXPECT_EQ(back.kind, 1);
    EXPECT_EQ(back.terminal, 5);
    EXPECT_EQ(back.line, 5);
    EXPECT_EQ(back.column, 0);
    EXPECT_EQ(back.text, "Hi");
}

TEST(DisplayRecord, SignedFieldsAndTextCutToTheRecordLimit) {
    DisplayRecord r{6, -1, 2, -3, std::string(300, 'w')};
    Bytes b = encode_display_record(r);
    // 237 is the 236 characters kept out of 300 plus the zero byte.
    ASSERT_EQ(b.size(), 10u + 237u);
    EXPECT_EQ(b[0], 237);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[4], 0xFF);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_EQ(b[8], 0xFD);
    EXPECT_EQ(b.back(), 0);
    DisplayRecord back;
    ASSERT_TRUE(decode_display_record(b, back));
    EXPECT_EQ(back.terminal, -1);
    EXPECT_EQ(back.column, -3);
    EXPECT_EQ(back.text, std::string(236, 'w'));
}

TEST(DisplayRecord, ReaderTakesTheTextUpToItsZeroByteAndIgnoresTheLengthField) {
    Bytes b = {0x63, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 'c'};
    DisplayRecord r;
    ASSERT_TRUE(decode_display_record(b, r));
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.text, "ab");
    // No zero byte: the text runs to the end of what arrived.
    Bytes open = {0x05, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'x', 'y'};
    ASSERT_TRUE(decode_display_record(open, r));
    EXPECT_EQ(r.text, "xy");
    // Nine bytes are one short of the head.
    EXPECT_FALSE(decode_display_record(Bytes(9, 0), r));
}

}  // namespace
}  // namespace pos::frames
