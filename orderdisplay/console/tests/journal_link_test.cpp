/*
 * Runs the journal link source against a peer on the local machine, checking the exact bytes a
 * request puts on the wire and the count and data handed back. The peer's side runs as a callback
 * that reads the request and sends a scripted reply, while the test body makes the blocking call.
 * The link must be connected, accepted and given its address before the request is made. Two
 * further tests cover a peer that closes early and a link never connected, both of which must give
 * a negative result.
 */
#include "orderdisplay/console/journal_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/hostlink/tests/link_peer.h"

namespace pos::od {
namespace {

using shell::testing::frame_bytes;
using shell::testing::LinkPeer;
using Bytes = std::vector<std::uint8_t>;

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 128 bytes that differ at every offset, so a record shifted or cut shows.
Bytes RecordBytes(std::size_t count) {
    // Starting at 0x80, 128 bytes end at 0xFF; a larger count would wrap to 0 and, past 256,
    // repeat values.
    Bytes r;
    for (std::size_t i = 0; i < count; ++i) r.push_back(static_cast<std::uint8_t>(0x80 + i));
    return r;
}

enum class Ask { kLength, kRecord };

struct Case {
    const char* what;
    std::uint16_t address;
    Ask ask;
    std::uint32_t value;
    Bytes expected_sent;  // the whole frame: address, length, header, 4 data bytes
    Bytes reply_body;
    int expected_count;
    Bytes expected_data;
};

// The last header byte of the reply decides the count: 4 gives 4 and 60 gives 60. A 0 there means
// whatever follows the header, so 128 bytes after it count as 128 and none count as 0.
TEST(JournalLinkSourceTest, RequestsGoOutAsTypeTwoFramesAndAnswerTheReplysDataCount) {
    const Bytes record = RecordBytes(128);
    const Bytes short_record = RecordBytes(60);
    const std::vector<Case> cases = {
        {"length at position 7",
         6,
         Ask::kLength,
         7,
         {6, 0, 12, 0, 0, 6, 20, 52, 0, 0, 0, 0, 7, 0, 0, 0},
         {6, 0, 20, 52, 0, 0, 0, 4, 0x2A, 0x01, 0, 0},
         4,
         {0x2A, 0x01, 0, 0}},
        {"record 3",
         6,
         Ask::kRecord,
         3,
         {6, 0, 12, 0, 0, 6, 20, 50, 0, 0, 0, 0, 3, 0, 0, 0},
         Concat({6, 0, 20, 50, 0, 0, 0, 0}, record),
         128,
         record},
        {"record 3 answered with 60 bytes",
         6,
         Ask::kRecord,
         3,
         {6, 0, 12, 0, 0, 6, 20, 50, 0, 0, 0, 0, 3, 0, 0, 0},
         Concat({6, 0, 20, 50, 0, 0, 0, 60}, short_record),
         60,
         short_record},
        // Frame address 262: the whole address heads the frame, only its low byte is the source.
        {"length from address 262, position in four bytes, header-only reply",
         262,
         Ask::kLength,
         0x01020304,
         {6, 1, 12, 0, 0, 6, 20, 52, 0, 0, 0, 0, 4, 3, 2, 1},
         {6, 0, 20, 52, 0, 0, 0, 0},
         0,
         {}},
        {"length answered with two zero bytes",
         6,
         Ask::kLength,
         0,
         {6, 0, 12, 0, 0, 6, 20, 52, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkPeer peer;
        shell::CTSock link;
        ASSERT_TRUE(link.Connect("127.0.0.1", peer.port()));
        peer.accept();
        link.set_address(c.address);
        Bytes sent;
        peer.run([&](platform::TcpSocket& s) {
            // Reads as many bytes as the case expects, so a shorter request leaves the peer
            // waiting for the rest.
            sent = LinkPeer::read(s, c.expected_sent.size());
            LinkPeer::send(s, frame_bytes(c.address, c.reply_body));
        });
        JournalLinkSource source(link);
        std::uint8_t reply[520];
        // The filler makes bytes that were never written show up in the data comparison.
        for (auto& b : reply) b = 0xEE;
        int n = c.ask == Ask::kLength ? source.RequestLength(c.value, reply, sizeof reply)
                                      : source.RequestRecord(c.value, reply, sizeof reply);
        // Join comes before the checks because the peer's callback fills sent.
        peer.join();
        EXPECT_EQ(sent, c.expected_sent);
        EXPECT_EQ(n, c.expected_count);
        EXPECT_EQ(Bytes(reply, reply + std::max(n, 0)), c.expected_data);
    }
}

TEST(JournalLinkSourceTest, APeerThatClosesWithoutAnsweringIsAFailure) {
    LinkPeer peer;
    shell::CTSock link;
    ASSERT_TRUE(link.Connect("127.0.0.1", peer.port()));
    peer.accept();
    link.set_address(6);
    peer.run([&](platform::TcpSocket& s) {
        // Taking the whole 16-byte request first makes the missing reply the cause of the failure,
        // not the sending.
        LinkPeer::read(s, 16);
        s.close();
    });
    JournalLinkSource source(link);
    std::uint8_t reply[520];
    EXPECT_LT(source.RequestRecord(3, reply, sizeof reply), 0);
    peer.join();
}

TEST(JournalLinkSourceTest, WithoutAConnectionNothingIsAsked) {
    shell::CTSock link;
    JournalLinkSource source(link);
    std::uint8_t reply[520];
    EXPECT_LT(source.RequestLength(0, reply, sizeof reply), 0);
}

}  // namespace
}  // namespace pos::od
