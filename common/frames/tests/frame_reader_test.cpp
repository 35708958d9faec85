// The per-connection reader: frames however the stream is cut, the learned address, the
// file-server mark, and the drain of a bad length.
#include "common/frames/frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::frames {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Wire bytes written out by hand: address, length, body.
Bytes wire(std::uint16_t addr, const std::string& body) {
    // Both header words go low byte first, so address 0x0105 starts with 05 01. The length counts
    // the body alone, without these four bytes.
    Bytes b(4 + body.size());
    b[0] = static_cast<std::uint8_t>(addr & 0xFF);
    b[1] = static_cast<std::uint8_t>(addr >> 8);
    b[2] = static_cast<std::uint8_t>(body.size() & 0xFF);
    b[3] = static_cast<std::uint8_t>(body.size() >> 8);
    std::copy(body.begin(), body.end(), b.begin() + 4);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Got {
    std::uint16_t addr;
    std::string body;
    bool operator==(const Got&) const = default;
};

// Takes every frame the reader holds; counts drains.
std::vector<Got> take_all(FrameReader& r, int* drains = nullptr) {
    std::vector<Got> out;
    CTermMsg m;
    // A drain does not end the loop: the reader is asked again, and only kNeedMore means that
    // nothing whole is left.
    for (;;) {
        auto res = r.next(m);
        if (res == FrameReader::Result::kNeedMore) break;
        if (res == FrameReader::Result::kDrained) {
            if (drains) ++*drains;
            continue;
        }
        // The body is copied by m_length, so zero bytes inside it survive, and reusing m for the
        // next frame cannot change an entry already taken.
        out.push_back({m.m_addr, std::string(reinterpret_cast<const char*>(m.m_mesg), m.m_length)});
    }
    return out;
}

void feed(FrameReader& r, const Bytes& b, std::size_t from = 0, std::size_t to = std::string::npos) {
    // The default `to` is npos, cut down here to the end of b. `from` must not lie beyond that
    // end, or to - from would wrap round to a huge size.
    to = std::min(to, b.size());
    r.feed(std::span<const std::uint8_t>(b.data() + from, to - from));
}

TEST(FrameReader, FramesComeOutWholeAndInOrderWhereverTheStreamIsCut) {
    const std::string big(1032, 'b');
    // The explicit 12 keeps the zero bytes, and the literal is split because \x00ab would be read
    // as a single hex escape.
    const std::string type1(
        "::::\x02\x00\x0c\x00\x01\x00"
        "ab",
        12);
    const Bytes stream = cat({wire(5, type1), wire(5, "  "), wire(5, big)});
    const std::vector<Got> expected = {{5, type1}, {5, "  "}, {5, big}};
    // Every cut into two reads, and every cut of the first read again (three reads in all).
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // The stream is 16 + 6 + 1036 = 1058 bytes. With cut2 equal to cut the middle feed is
        // empty; otherwise it ends halfway through the rest, at 529 for cut 0.
        for (std::size_t cut2 : {cut, (cut + stream.size()) / 2}) {
            FrameReader r;
            std::vector<Got> got;
            feed(r, stream, 0, cut);
            auto a = take_all(r);
            feed(r, stream, cut, cut2);
            auto b = take_all(r);
            feed(r, stream, cut2);
            auto c = take_all(r);
            got.insert(got.end(), a.begin(), a.end());
            got.insert(got.end(), b.begin(), b.end());
            got.insert(got.end(), c.begin(), c.end());
            ASSERT_EQ(got, expected) << "cut at " << cut << " and " << cut2;
            ASSERT_EQ(r.buffered(), 0u);
        }
    }
}

TEST(FrameReader, ByteByByteAPartialFrameWaitsWithoutLosingStep) {
    const Bytes stream = cat({wire(9, "first"), wire(9, "second")});
    FrameReader r;
    std::vector<Got> got;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        feed(r, stream, i, i + 1);
        auto part = take_all(r);
        got.insert(got.end(), part.begin(), part.end());
        // The first frame is 4 + 5 = 9 bytes, so nothing may come out before the ninth byte, at i
        // = 8.
        if (i + 1 < 4 + 5) {
            EXPECT_TRUE(got.empty()) << i;
        }
    }
    EXPECT_EQ(got, (std::vector<Got>{{9, "first"}, {9, "second"}}));
}

TEST(FrameReader, BodyBeyondTheLengthIsZero) {
    FrameReader r;
    // One m takes both frames, so bytes 3 to 39 would still hold the x's of the first if the
    // reader did not clear them.
    feed(r, cat({wire(5, std::string(40, 'x')), wire(5, "abc")}));
    CTermMsg m;
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_EQ(m.m_length, 3);
    for (std::size_t i = 3; i < kMaxBody; ++i) ASSERT_EQ(m.m_mesg[i], 0) << i;
}

TEST(FrameReader, FirstFrameDecidesTheAddressLaterClaimsDoNotChangeIt) {
    FrameReader r;
    EXPECT_EQ(r.terminal_address(), 0);
    feed(r, cat({wire(0x0105, "one"), wire(9, "two")}));
    CTermMsg m;
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_EQ(r.terminal_address(), 5);  // the low byte
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_EQ(m.m_addr, 9);  // the frame as it came
    EXPECT_EQ(r.terminal_address(), 5);
    // The learned address wins over the 9 that the frame itself carries.
    EXPECT_EQ(served_address(r, m), 5);
    EXPECT_FALSE(r.claimed_file_server());
}

TEST(FrameReader, AddressZeroLeavesTheAddressToTheNextFrame) {
    FrameReader r;
    // Zero does not count as a learned address, so the reader stays open for the 7 that follows.
    feed(r, cat({wire(0, "one"), wire(7, "two")}));
    CTermMsg m;
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_EQ(r.terminal_address(), 0);
    EXPECT_EQ(served_address(r, m), 0);
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_EQ(r.terminal_address(), 7);
}

TEST(FrameReader, AddressThreeOnAnyFrameMarksTheFileServerLink) {
    FrameReader r;
    // The mark and the learned address are separate: the 3 in the second frame sets the mark,
    // while the address stays at the 6 of the first.
    feed(r, cat({wire(6, "one"), wire(3, "two")}));
    CTermMsg m;
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_FALSE(r.claimed_file_server());
    ASSERT_EQ(r.next(m), FrameReader::Result::kFrame);
    EXPECT_TRUE(r.claimed_file_server());
    EXPECT_EQ(r.terminal_address(), 6);
}

TEST(FrameReader, Length1032IsValidAnd1033DrainsEverythingThatHasArrived) {
    struct Case {
        std::uint16_t length;
        bool drains;
    };
    // 1033 is the smallest length refused, and 0xFFFF the largest the field can hold, which a
    // signed reading would turn into -1.
    for (Case c : {Case{1032, false}, Case{1033, true}, Case{0xFFFF, true}}) {
        FrameReader r;
        Bytes bad = {5, 0, static_cast<std::uint8_t>(c.length & 0xFF),
                     static_cast<std::uint8_t>(c.length >> 8)};
        // The bad frame's "body" and a good frame that arrived with it.
        Bytes first = cat({bad, Bytes(1032, 'z'), wire(5, "lost")});
        // One feed of 4 + 1032 + 8 = 1044 bytes. Once the length is bad, nothing tells where the
        // next frame starts, so the good frame at the end is thrown away too.
        feed(r, first);
        int drains = 0;
        auto got = take_all(r, &drains);
        if (!c.drains) {
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[0].body, std::string(1032, 'z'));
            continue;
        }
        EXPECT_EQ(drains, 1) << c.length;
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(r.buffered(), 0u);
        EXPECT_EQ(r.drained_length(), c.length);
        EXPECT_EQ(r.drained_bytes(), first.size());
        // The next frame is read from whatever arrives after the drain.
        feed(r, wire(5, "next"));
        EXPECT_EQ(take_all(r), (std::vector<Got>{{5, "next"}}));
    }
}

TEST(FrameReader, BadLengthSeenAloneDrainsOnlyItsHeader) {
    FrameReader r;
    // The four header bytes are enough for the verdict; the reader does not wait for a body. It
    // drops only what it holds, so the bytes that come next are taken as a new header.
    feed(r, Bytes{5, 0, 0x09, 0x04});  // 1033
    CTermMsg m;
    EXPECT_EQ(r.next(m), FrameReader::Result::kDrained);
    EXPECT_EQ(r.drained_bytes(), 4u);
    feed(r, wire(5, "ok"));
    EXPECT_EQ(take_all(r), (std::vector<Got>{{5, "ok"}}));
}

TEST(FrameReader, CloseBetweenAddressAndLengthYieldsNoFrame) {
    FrameReader r;
    // Only the address is here. The two bytes stay buffered, since a frame needs its length before
    // anything can be decided.
    feed(r, Bytes{5, 0});
    CTermMsg m;
    EXPECT_EQ(r.next(m), FrameReader::Result::kNeedMore);
    EXPECT_EQ(r.buffered(), 2u);
    // An incomplete frame decides nothing.
    EXPECT_EQ(r.terminal_address(), 0);
}

TEST(FrameReader, ZeroLengthFrameIsAFrame) {
    FrameReader r;
    // The header alone completes the first frame, so the reader must step on by four bytes and not
    // wait for a body.
    feed(r, cat({wire(5, ""), wire(5, "x")}));
    EXPECT_EQ(take_all(r), (std::vector<Got>{{5, ""}, {5, "x"}}));
}

TEST(FrameReader, LongLivedStreamKeepsNoConsumedBytes) {
    FrameReader r;
    const Bytes f = wire(5, std::string(1000, 'q'));
    for (int i = 0; i < 200; ++i) {
        // The 1004-byte frame is cut into 600 and 404, so the reader holds a partial frame in the
        // middle of each round. Bytes left behind by a finished frame would add up over the 200
        // rounds and show in buffered().
        feed(r, f, 0, 600);
        take_all(r);
        feed(r, f, 600);
        ASSERT_EQ(take_all(r).size(), 1u);
    }
    EXPECT_EQ(r.buffered(), 0u);
}

}  // namespace
}  // namespace pos::frames
