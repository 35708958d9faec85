// Frames and bodies: the kind tests in their order, the builders against bytes written out from
// the layout tables, and the trace line of a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testsupport/pinned_clock.h"
#include "common/frames/frame_builders.h"
#include "common/frames/message_bodies.h"
#include "common/frames/term_msg.h"

namespace pos::frames {

namespace {

using Bytes = std::vector<std::uint8_t>;

CTermMsg msg_of(std::uint16_t addr, const Bytes& body) {
    CTermMsg m;
    m.m_addr = addr;
    // The result of set_body is not looked at, so bodies given here must fit into 1032 bytes; a
    // longer one is refused.
    m.set_body(body);
    return m;
}

// A 134-byte transaction body: irc, ntrn, leng, then the record filled with `fill`.
Bytes transaction_body(std::uint8_t irc, std::uint16_t ntrn, std::uint16_t leng, std::size_t size = 134,
                       char fill = 'A') {
    // `size` and `leng` are set apart so that a case can make them disagree. `size` must be at
    // least 5, as the head bytes are written without a check.
    Bytes b(size, static_cast<std::uint8_t>(fill));
    b[0] = irc;
    b[1] = ntrn & 0xFF;
    b[2] = ntrn >> 8;
    b[3] = leng & 0xFF;
    b[4] = leng >> 8;
    return b;
}

Bytes text(const std::string& s) {
    // A literal becomes a string only up to its first zero byte, which is why the two-NUL body is
    // written as Bytes{0, 0}.
    return Bytes(s.begin(), s.end());
}

// Three colons in a body of three bytes or more make Type 1. A transaction then needs a frame
// length of 134, leng 134, irc 0 to 2 and a non-zero ntrn. Whatever fails that is Type 2 from
// three bytes up, and an answer below that.
TEST(BodyKind, ClassifiedInTheOrderOfTheTests) {
    struct Case {
        const char* name;
        Bytes body;
        BodyKind kind;
    };
    // Each near miss of a transaction breaks a single condition, so a failing name points at the
    // test that changed.
    const Case cases[] = {
        {"four colons", text("::::\x02\x00\x0a\x00"), BodyKind::kType1},
        {"three colons, fourth not", text(":::X\x02\x00"), BodyKind::kType1},
        {"just three colons", text(":::"), BodyKind::kType1},
        {"two colons only", text("::"), BodyKind::kAck},
        {"transaction first line", transaction_body(2, 1, 134), BodyKind::kTransaction},
        {"transaction last line", transaction_body(1, 7, 134), BodyKind::kTransaction},
        {"transaction negative ntrn", transaction_body(0, 0xFFFF, 134), BodyKind::kTransaction},
        {"irc 3", transaction_body(3, 1, 134), BodyKind::kType2},
        {"ntrn 0", transaction_body(2, 0, 134), BodyKind::kType2},
        {"leng 133", transaction_body(2, 1, 133), BodyKind::kType2},
        {"frame length 135", transaction_body(2, 1, 134, 135), BodyKind::kType2},
        {"frame length 133", transaction_body(2, 1, 134, 133), BodyKind::kType2},
        {"three other bytes", text("abc"), BodyKind::kType2},
        {"two blanks", text("  "), BodyKind::kAck},
        {"two NULs", Bytes{0, 0}, BodyKind::kAck},
        {"one byte", text("x"), BodyKind::kAck},
        {"empty", Bytes{}, BodyKind::kAck},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify(msg_of(5, c.body)), c.kind) << c.name;
    }
    // Type 1 is tested first: three colons in front of transaction-like fields make a Type 1 body.
    Bytes colons = transaction_body(2, 1, 134);
    // The colons cover irc and both bytes of ntrn; leng and the frame length stay at 134.
    colons[0] = colons[1] = colons[2] = ':';
    EXPECT_EQ(classify(msg_of(5, colons)), BodyKind::kType1);
}

TEST(BodyKind, ShortBodyIsNotType1WhateverTheBufferStillHolds) {
    CTermMsg m = msg_of(5, text("::::"));
    // All four colons are still in the buffer, but m_length lets only two bytes count.
    m.m_length = 2;
    EXPECT_EQ(classify(m), BodyKind::kAck);
}

TEST(BodyKind, RefusedTransactionReadsAsType2WithFunFromNtrnHighByte) {
    // irc 3 is what fails the transaction test. ntrn 0x0A01 lies low byte first: 01 falls on byte
    // 1, the Type 2 source, and 0A on byte 2, its fun.
    CTermMsg m = msg_of(5, transaction_body(3, 0x0A01, 134));
    ASSERT_EQ(classify(m), BodyKind::kType2);
    EXPECT_EQ(m.m_mesg[type2::kFun], 10);
    EXPECT_EQ(m.m_mesg[type2::kSource], 0x01);
}

TEST(BodyFields, FunctionNumberAndWords) {
    // The function is at byte 4, mslng at byte 6, and the words are numbered from 1 starting at
    // byte 8, so 34 12 at bytes 10 and 11 is word 2. mslng comes back as it stands, 0x22, although
    // the body has 14 bytes.
    CTermMsg t1 =
        msg_of(5, Bytes{':', ':', ':', ':', 0x0E, 0x00, 0x22, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x07, 0x00});
    EXPECT_EQ(function_number(t1), 14);
    EXPECT_EQ(type1_mslng(t1), 0x22);
    EXPECT_EQ(type1_word(t1, 1), 0xFFFF);
    EXPECT_EQ(type1_word(t1, 2), 0x1234);
    EXPECT_EQ(type1_word(t1, 3), 7);
    // A transaction has no function word, so the constant stands in for one.
    EXPECT_EQ(function_number(msg_of(5, transaction_body(0, 2, 134))), LCODE_TRANSACTION);

    // rec_no is bytes 5 and 6, low byte first: 01 02 reads as 0x0201.
    CTermMsg t2 = msg_of(5, Bytes{5, 1, 12, 0, 0, 0x01, 0x02, 3, 'A', 'B', 'C'});
    EXPECT_EQ(type2_rec_no(t2), 0x0201);
    swap_dest_source(t2);
    EXPECT_EQ(t2.m_mesg[type2::kDest], 1);
    EXPECT_EQ(t2.m_mesg[type2::kSource], 5);
}

TEST(FrameBuilders, GoldenWireBytes) {
    struct Case {
        const char* name;
        CTermMsg msg;
        Bytes wire;
    };
    CTermMsg request;
    const Bytes payload = {0x01, 0x00, 'K', 'E', 'Y'};
    ASSERT_TRUE(make_type1_request(request, 5, 2, payload));
    CTermMsg reply;
    ASSERT_TRUE(make_type1_reply(reply, 5, 1, std::string_view("X")));
    CTermMsg card_reply;
    ASSERT_TRUE(make_type1_reply(card_reply, 9, 1, Bytes{1, 'V', 'I'}));

    // The inner length word differs by builder. In the request it counts the whole body, 8 + 5 =
    // 13. In the link drop and the item file build it counts only what follows the 8-byte head: 14
    // - 8 = 6 and 12 - 8 = 4. In a reply it counts the data after the 5-byte head.
    const Case cases[] = {
        {"type 1 request",
         request,
         {0x05, 0x00, 0x0D, 0x00, 0x3A, 0x3A, 0x3A, 0x3A, 0x02, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x4B, 0x45,
          0x59}},
        {"order status X", reply, {0x05, 0x00, 0x06, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x58}},
        {"card check", card_reply, {0x09, 0x00, 0x08, 0x00, 0x03, 0x01, 0x00, 0x03, 0x00, 0x01, 0x56, 0x49}},
        {"empty answer", make_empty_answer(7), {0x07, 0x00, 0x02, 0x00, 0x20, 0x20}},
        {"no file server", make_no_file_server_answer(7), {0x07, 0x00, 0x02, 0x00, 0x00, 0x00}},
        {"link drop of 5",
         make_link_drop_notice(5),
         {0x01, 0x00, 0x0E, 0x00, 0x3A, 0x3A, 0x3A, 0x3A, 0x0C, 0x00, 0x06, 0x00, 0x62, 0x00, 0x03, 0x00,
          0x05, 0x00}},
        {"item file build",
         make_item_file_build_request(),
         {0x01, 0x00, 0x0C, 0x00, 0x3A, 0x3A, 0x3A, 0x3A, 0x0C, 0x00, 0x04, 0x00, 0x60, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_frame(c.msg), c.wire) << c.name;
    }
}

TEST(FrameBuilders, EmptyMessageGoesOutAsTwoBlanksNeverAsLengthZero) {
    CTermMsg m;
    m.m_addr = 6;
    blank_if_empty(m);
    EXPECT_EQ(encode_frame(m), (Bytes{0x06, 0x00, 0x02, 0x00, 0x20, 0x20}));
    CTermMsg one = msg_of(6, text("x"));
    blank_if_empty(one);
    EXPECT_EQ(one.m_length, 1);
}

TEST(FrameBuilders, LastTransactionBecomesFunction16InPlace) {
    Bytes body = transaction_body(1, 3, 134);
    // Marks the last byte, to show that the tail of the record comes through.
    body[133] = 'Z';
    CTermMsg m = msg_of(5, body);
    to_transaction_set_request(m, 5);

    Bytes expected(body);
    // Ten bytes are overwritten: irc, ntrn, leng and the first five bytes of the record. The inner
    // length word is 0x14, 20, while the frame keeps its 134 bytes; the last word is the terminal.
    const Bytes head = {0x3A, 0x3A, 0x3A, 0x3A, 0x10, 0x00, 0x14, 0x00, 0x05, 0x00};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(m.m_addr, 5);
    EXPECT_EQ(m.m_length, 134);
    EXPECT_EQ(Bytes(m.m_mesg, m.m_mesg + m.m_length), expected);
    EXPECT_EQ(classify(m), BodyKind::kType1);
}

TEST(FrameBuilders, CommandAnswer) {
    Bytes body(20, 'q');
    body[0] = ':';
    CTermMsg m = msg_of(5, body);
    // Lies beyond the 20 bytes of the body. The answer grows to 134 bytes, so this byte becomes
    // part of it and must come through unchanged.
    m.m_mesg[130] = 'r';
    to_command_answer(m, true);
    EXPECT_EQ(m.m_length, 134);
    EXPECT_EQ(m.m_mesg[0], 3);
    EXPECT_EQ(m.m_mesg[4], 'q');
    // With true, 120 bytes of text are blanked and byte 125 ends them with a zero; with false the
    // old text stays, as byte 10 shows below.
    for (int i = 5; i <= 124; ++i) ASSERT_EQ(m.m_mesg[i], ' ') << i;
    EXPECT_EQ(m.m_mesg[125], 0);
    EXPECT_EQ(m.m_mesg[130], 'r');

    CTermMsg keep = msg_of(5, body);
    to_command_answer(keep, false);
    EXPECT_EQ(keep.m_mesg[10], 'q');
}

TEST(FrameBuilders, SizeLimits) {
    CTermMsg m;
    // The body limit of 1032 leaves 1024 bytes after the request's 8-byte head and 1027 after the
    // reply's 5-byte head. One byte more is refused.
    EXPECT_TRUE(make_type1_request(m, 5, 2, Bytes(1024, 'a')));
    EXPECT_EQ(m.m_length, 1032);
    EXPECT_EQ(encode_frame(m).size(), 1036u);
    EXPECT_FALSE(make_type1_request(m, 5, 2, Bytes(1025, 'a')));
    EXPECT_TRUE(make_type1_reply(m, 5, 1, Bytes(1027, 'a')));
    EXPECT_FALSE(make_type1_reply(m, 5, 1, Bytes(1028, 'a')));
    EXPECT_FALSE(m.set_body(Bytes(1033, 'a')));
    // Set by hand, past what set_body allows: encode_frame checks the length itself and answers
    // with no bytes at all.
    m.m_length = 1033;
    EXPECT_TRUE(encode_frame(m).empty());
}

TEST(LogMsg, LineFormatWithTimeDirectionAndEscapes) {
    testsupport::PinnedClock pin(2004, 8, 10, 8, 45, 7);
    // The first eight bytes are shown in hex even when printable, as the colons are. After them
    // only unprintable bytes are: '~' stays, 0x7F does not.
    CTermMsg m = msg_of(5, Bytes{':', ':', ':', ':', 0x02, 0x00, 0x0D, 0x00, 'A', 'B', 0x01, '~', 0x7F});
    EXPECT_EQ(m.LogRead(read_direction(false, 5)),
              "[08:45:07]  R:(Term 05->TKV_TS)  Len:   13 m_mesg = "
              "|<3a><3a><3a><3a><02><00><0d><00>AB<01>~<7f>|");
    EXPECT_EQ(m.LogWrite(write_direction(true, 3)),
              "[08:45:07]  W:(TKV_TS->TKV_FS )  Len:   13 m_mesg = "
              "|<3a><3a><3a><3a><02><00><0d><00>AB<01>~<7f>|");
    EXPECT_EQ(read_direction(true, 3), "TKV_FS->TKV_TS ");
    EXPECT_EQ(write_direction(false, 7), "TKV_TS->Term 07");
    EXPECT_EQ(write_direction(false, 0xFFFF), "TKV_TS->Term -01");
}

TEST(LogMsg, CardNumbersAreMaskedEvenAcrossTheHexHead) {
    testsupport::PinnedClock pin(2004, 8, 10, 8, 45, 7);
    Bytes body = transaction_body(2, 1, 134, 134, ' ');
    const std::string pan = "4111111111111111";
    // Bytes 5 to 7 hold "411" and come out as <34><31><31>; the other 13 digits follow as text,
    // 111******1111. The number must therefore be found before the line is split into hex and
    // text, or neither part would look like a whole one.
    std::memcpy(body.data() + 5, pan.data(), pan.size());   // starts inside bytes 0 to 7
    std::memcpy(body.data() + 40, pan.data(), pan.size());  // wholly in the shown text
    std::string line = msg_of(5, body).LogRead("x");
    EXPECT_EQ(line.find("4111111111111111"), std::string::npos);
    // Masking leaves at most five ones in a row, so a run of ten means that middle digits got out.
    EXPECT_EQ(line.find("1111111111"), std::string::npos);
    EXPECT_NE(line.find("<34><31><31>111******1111"), std::string::npos) << line;
    EXPECT_NE(line.find("411111******1111"), std::string::npos) << line;
}

}  // namespace
}  // namespace pos::frames
