/*
 * Checks the text that the receive trace makes of a frame: its address, its length, then a kind
 * line and a dump line from trace_body, or one line for a drain. Messages are built by hand and
 * the lines compared whole, so any change of wording, sign or dump range shows up here.
 */
#include "common/frames/receive_trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace pos::frames {

namespace {

const std::string kP = "[CTerminalSocket::ReceiveMsg] ";

// Takes a string and not a literal's pointer, so bodies with zero bytes are built with an explicit
// length, as in std::string("...", 8).
CTermMsg msg_of(std::uint16_t addr, const std::string& body) {
    CTermMsg m;
    m.m_addr = addr;
    m.set_body(body);
    return m;
}

// The address is held unsigned but printed signed, so 0xFFFF must read -1.
TEST(ReceiveTrace, AddressAndLengthLinesAreSignedShorts) {
    CTermMsg m = msg_of(0xFFFF, "abc");
    EXPECT_EQ(trace_term_addr(m), kP + "Term Addr: -1");
    EXPECT_EQ(trace_length(m), kP + "Length: 3");
    EXPECT_EQ(trace_term_addr(msg_of(5, "")), kP + "Term Addr: 5");
}

TEST(ReceiveTrace, KindLineAndTheBytesEachKindShows) {
    struct Case {
        const char* name;
        CTermMsg msg;
        std::string kind;
        std::string dump;
    };
    // Type 1 of 20 bytes: the dump runs from byte 8 to byte 11 (length - 9).
    CTermMsg t1 = msg_of(5, std::string("::::\x02\x00\x14\x00", 8) + "ABCDEFGHIJKL");
    // Transaction: from byte 5 to byte 128 (length - 6): the record's first 124 bytes.
    std::string rec(128, 'r');
    rec[0] = 'S';
    rec[123] = 'E';
    CTermMsg tr = msg_of(5, std::string("\x02\x01\x00\x86\x00", 5) + rec + "Z");
    // Type 2: from byte 8 to msg_length + 7.
    CTermMsg t2 = msg_of(5, std::string("\x05\x01\x0c\x00\x00\x01\x02\x04", 8) +
                                "A\x01"
                                "B tail");
    // An answer is shown as Type 2 too; its fields are whatever the buffer holds.
    CTermMsg ack = msg_of(5, "  ");

    // For the answer, the bytes after its two blanks are zero, so msg_length is 0 and the dump
    // would run from byte 8 to byte 7: it is empty.
    const Case cases[] = {
        {"type 1", t1, kP + "Type1 - lcode: 2, mslng: 20", kP + "mesg: |ABCD"},
        {"transaction", tr, kP + "Transaction - irc: 2, ntrn: 1, leng: 134",
         kP + "mesg: |S" + std::string(122, 'r') + "E"},
        {"type 2", t2,
         kP + "Type2 - dest: 5, source: 1, fun: 12, subfun: 0, flag: 0, rec_no: 513, msg_length: 4",
         kP + "mesg: |A<01>B "},
        {"ack", ack,
         kP + "Type2 - dest: 32, source: 32, fun: 0, subfun: 0, flag: 0, rec_no: 0, msg_length: 0",
         kP + "mesg: |"},
    };
    for (const auto& c : cases) {
        auto lines = trace_body(c.msg);
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], c.kind) << c.name;
        EXPECT_EQ(lines[1], c.dump) << c.name;
    }
}

TEST(ReceiveTrace, DumpMasksCardNumbers) {
    // msg_length 0x14 is 20: 16 digits, the 0x01 and "123". The "xx" lies past it and is not
    // shown.
    std::string body = std::string("\x05\x01\x1e\x00\x00\x01\x00\x14", 8) +
                       "4111111111111111\x01"
                       "123" +
                       "xx";
    auto lines = trace_body(msg_of(5, body));
    EXPECT_EQ(lines[1], kP + "mesg: |411111******1111<01>123");
}

TEST(ReceiveTrace, Drain) {
    // The refused length comes first, then the number of bytes thrown away.
    EXPECT_EQ(trace_drain(1033, 40), kP + "Bad Length: 1033, 40 bytes discarded");
}

}  // namespace
}  // namespace pos::frames
