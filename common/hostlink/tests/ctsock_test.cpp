/*
 * Runs CTSock against a loopback peer and compares the exact bytes in both directions. A typical
 * test gives the peer a script that reads the request and answers it, makes the blocking call on
 * the test thread, and joins before it looks at what the script stored, since the script runs on
 * another thread. Frames carry address and length low byte first, then the body. Result and reply
 * areas are often filled with 0xEE beforehand, so that a byte the link should have left alone
 * shows up.
 */
#include "common/hostlink/ctsock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/hostlink/tests/link_peer.h"

namespace pos::shell {
namespace {

using testing::frame_bytes;
using testing::LinkPeer;
using Bytes = std::vector<std::uint8_t>;

class CTSockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Connect comes before accept although both run on this thread: the listening socket's
        // backlog completes the connection, while an accept made first would block.
        ASSERT_TRUE(link.Connect("127.0.0.1", peer.port()));
        peer.accept();
        link.set_address(4);
    }

    // A keyed read of "17004": mode 1 and the 22-character key.
    int read_17004(std::uint8_t* result, std::uint8_t* reply, int limit = 2000) {
        // Two bytes of mode, low byte first, and 22 of key padded with blanks. With the 4-byte
        // frame head and the 8-byte request head this makes the 36 bytes that the peer scripts
        // read.
        std::uint8_t request[24];
        std::memset(request, ' ', sizeof request);
        request[0] = 1;
        request[1] = 0;
        std::memcpy(request + 2, "17004", 5);
        return link.FSRequest1(2, sizeof request, request, result, reply, limit);
    }

    LinkPeer peer;
    CTSock link;
};

TEST_F(CTSockTest, AKeyedReadGoesOutAsTheThirtySixBytesOfItsFrame) {
    Bytes sent;
    peer.run([&](platform::TcpSocket& s) {
        sent = LinkPeer::read(s, 36);
        LinkPeer::send(s, frame_bytes(4, {3, 1, 0, 6, 0}));
    });
    std::uint8_t result[5] = {};
    std::uint8_t reply[2000];
    EXPECT_EQ(read_17004(result, reply), 5);
    peer.join();
    // Address 4, length 32; "::::", function 2, 32; mode 1; "17004" blank-padded to 22.
    Bytes expected = {0x04, 0x00, 0x20, 0x00, ':', ':', ':', ':', 0x02, 0x00, 0x20, 0x00, 0x01, 0x00,
                      '1',  '7',  '0',  '0',  '4', ' ', ' ', ' ', ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
                      ' ',  ' ',  ' ',  ' ',  ' ', ' ', ' ', ' '};
    EXPECT_EQ(sent, expected);
}

TEST_F(CTSockTest, ReplyHeadAndDataGoWhereTheyBelongByTheReplysLength) {
    // The expected return value depends on the body's length: up to five bytes it is that length
    // (0, 4 or 5), beyond that the number of data bytes copied after the 5-byte head.
    struct Case {
        const char* what;
        Bytes body;
        int expected;
        Bytes result;  // the 5-byte result record afterwards
        Bytes data;    // the first bytes of the reply area afterwards
    };
    const Bytes untouched = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::vector<Case> cases = {
        {"five bytes fill the result record", {3, 1, 0, 0, 0}, 5, {3, 1, 0, 0, 0}, {0xEE, 0xEE}},
        {"four bytes leave it untouched", {3, 1, 0, 0}, 4, untouched, {0xEE, 0xEE}},
        {"data after the head is copied", {3, 1, 0, 2, 0, 'O', 'K'}, 2, {3, 1, 0, 2, 0}, {'O', 'K'}},
        {"the limit cuts the data", {3, 1, 0, 3, 0, 'A', 'B', 'C'}, 2, {3, 1, 0, 3, 0}, {'A', 'B'}},
        {"an empty reply", {}, 0, untouched, {0xEE, 0xEE}},
    };
    // The cases share one connection, so each reply must be consumed to its end. A leftover, such
    // as the 'C' cut off by the limit, would be taken for the start of the next reply.
    for (const auto& c : cases) {
        peer.run([&](platform::TcpSocket& s) {
            LinkPeer::read(s, 36);
            LinkPeer::send(s, frame_bytes(4, c.body));
        });
        std::uint8_t result[5];
        std::memset(result, 0xEE, sizeof result);
        std::uint8_t reply[8];
        std::memset(reply, 0xEE, sizeof reply);
        // With limit 2 the data "ABC" gives 2, and the third byte of the reply area must still be
        // 0xEE.
        int limit = std::string(c.what) == "the limit cuts the data" ? 2 : 2000;
        EXPECT_EQ(read_17004(result, reply, limit), c.expected) << c.what;
        peer.join();
        EXPECT_EQ(Bytes(result, result + 5), c.result) << c.what;
        EXPECT_EQ(Bytes(reply, reply + 2), c.data) << c.what;
        EXPECT_EQ(reply[2], 0xEE) << c.what;
    }
}

TEST_F(CTSockTest, AReplyAnnouncingTooMuchFailsAndTheNextRequestFailsOnceWhileTheLinkDrains) {
    peer.run([&](platform::TcpSocket& s) {
        LinkPeer::read(s, 36);
        // The announced length is true, all 2000 bytes do follow, so the link is left with a body
        // it has refused but that still arrives.
        LinkPeer::send(s, frame_bytes(4, Bytes(2000, 'x'), 2000));
    });
    std::uint8_t result[5];
    std::memset(result, 0xEE, sizeof result);
    std::uint8_t reply[2000];
    EXPECT_EQ(read_17004(result, reply), -1);
    peer.join();
    EXPECT_EQ(result[0], 0xEE);
    // The unread body is drained: this request is not sent.
    EXPECT_EQ(read_17004(result, reply), -1);
    EXPECT_EQ(result[0], 0xEE);
    Bytes next;
    peer.run([&](platform::TcpSocket& s) {
        next = LinkPeer::read(s, 36);
        LinkPeer::send(s, frame_bytes(4, {3, 1, 0, 0, 0}));
    });
    // With the leftover gone the link stands at a frame boundary again, and the same request
    // succeeds without a new connection.
    EXPECT_EQ(read_17004(result, reply), 5);
    peer.join();
    ASSERT_EQ(next.size(), 36u);
    EXPECT_EQ(next[4], ':');
}

TEST_F(CTSockTest, LimitZeroSendsAndReturnsWithoutAwaitingAReply) {
    std::uint8_t journal[4] = {'J', 'R', 'N', 'L'};
    std::uint8_t result[5];
    std::uint8_t reply[8];
    // No script runs and nobody answers, so the 0 cannot come from a reply. The length is 12: the
    // 8-byte head and the four data bytes.
    EXPECT_EQ(link.FSRequest1(25, sizeof journal, journal, result, reply, 0), 0);
    Bytes sent = LinkPeer::read(peer.connection(), 16);
    EXPECT_EQ(sent, (Bytes{4, 0, 12, 0, ':', ':', ':', ':', 25, 0, 12, 0, 'J', 'R', 'N', 'L'}));
}

TEST_F(CTSockTest, TypeTwoReplyHeaderCarriesTheFrameLengthInItsFirstWord) {
    Bytes sent;
    peer.run([&](platform::TcpSocket& s) {
        sent = LinkPeer::read(s, 4 + 8 + 3);
        // dest 4, source 0, fun 12, subfun 0, flag 2, rec_no 7, msg_length 3, then "abc".
        LinkPeer::send(s, frame_bytes(4, {4, 0, 12, 0, 2, 7, 0, 3, 'a', 'b', 'c'}));
    });
    // The header goes out as given: its last two bytes stay 0 although three data bytes follow.
    // Only the frame length, 8 + 3 = 11, tells the size.
    std::uint8_t header[8] = {0, 4, 12, 0, 0, 7, 0, 0};
    std::uint8_t reply_header[8] = {};
    std::uint8_t reply[16] = {};
    EXPECT_EQ(link.FSRequest2(header, "F.D", 3, reply_header, reply, 10000), 3);
    peer.join();
    EXPECT_EQ(sent, (Bytes{4, 0, 11, 0, 0, 4, 12, 0, 0, 7, 0, 0, 'F', '.', 'D'}));
    // The reply arrived with 4, 0 in front; the link puts the frame length 11 there, low byte
    // first. The return value 3 is that length less the 8-byte header.
    EXPECT_EQ(Bytes(reply_header, reply_header + 8), (Bytes{11, 0, 12, 0, 2, 7, 0, 3}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "abc");
}

TEST_F(CTSockTest, ReceiveEightTakesTheFiveByteHeadAndTheDataAfterIt) {
    // Sent ahead from the test thread, because Receive8 makes no request of its own and the few
    // bytes wait in the socket.
    LinkPeer::send(peer.connection(), frame_bytes(4, {3, 9, 8, 7, 6, 'd', 'a', 't', 'a'}));
    std::uint8_t reply_header[8];
    std::memset(reply_header, 0xEE, sizeof reply_header);
    std::uint8_t reply[16] = {};
    EXPECT_EQ(link.Receive8(reply_header, reply, 10000), 4);
    // The head fills five of the eight header bytes; the other three keep their filling.
    EXPECT_EQ(Bytes(reply_header, reply_header + 8), (Bytes{3, 9, 8, 7, 6, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 4), "data");
}

TEST_F(CTSockTest, ABodyThatArrivesInPiecesIsWaitedForWhole) {
    peer.run([&](platform::TcpSocket& s) {
        LinkPeer::read(s, 36);
        Bytes reply = frame_bytes(4, {3, 1, 0, 3, 0, 'x', 'y', 'z'});
        // Six bytes are the frame head and two of the eight body bytes, so the link knows the
        // length but has not even the whole reply head when the pause begins.
        LinkPeer::send(s, Bytes(reply.begin(), reply.begin() + 6));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        LinkPeer::send(s, Bytes(reply.begin() + 6, reply.end()));
    });
    std::uint8_t result[5];
    std::uint8_t reply[8] = {};
    EXPECT_EQ(read_17004(result, reply), 3);
    peer.join();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "xyz");
}

TEST_F(CTSockTest, AfterThePeerClosesNoExchangeIsReportedDone) {
    // After a peer's close the local system may still accept a send, so a send that succeeds
    // proves no exchange; each call has to notice the missing reply.
    peer.connection().close();
    std::uint8_t header[8] = {0, 4, 20, 52, 0, 1, 0, 0};
    std::uint8_t reply_header[8] = {};
    std::uint8_t reply[16] = {};
    std::uint8_t result[5] = {};
    std::uint32_t next = 1;
    EXPECT_EQ(link.FSRequest2(header, &next, sizeof next, reply_header, reply, 10000), -1);
    EXPECT_EQ(link.Receive8(reply_header, reply, 10000), -1);
    EXPECT_EQ(read_17004(result, reply), -1);
    EXPECT_EQ(link.SendRaw("x", 1, 0), -1);
}

TEST_F(CTSockTest, ABodyCutShortByTheClosingPeerIsAFailure) {
    peer.run([&](platform::TcpSocket& s) {
        LinkPeer::read(s, 36);
        // Ten bytes are announced and three sent before the close. The part that came must not
        // reach the result record.
        LinkPeer::send(s, frame_bytes(4, {3, 1, 0}, 10));
        s.close();
    });
    std::uint8_t result[5];
    std::memset(result, 0xEE, sizeof result);
    std::uint8_t reply[16];
    EXPECT_EQ(read_17004(result, reply), -1);
    peer.join();
    EXPECT_EQ(result[0], 0xEE);
}

TEST_F(CTSockTest, SendRawConsumesOneReplyAndAnswersTheLimitAtMost) {
    Bytes sent;
    peer.run([&](platform::TcpSocket& s) {
        sent = LinkPeer::read(s, 4 + 3);
        LinkPeer::send(s, frame_bytes(4, {' ', ' '}));
    });
    // The bytes go out right behind the frame head, without the "::::" request head. The length is
    // passed apart from the text, so the 0 byte counts too. The two reply bytes are consumed, but
    // limit 0 makes the answer 0.
    EXPECT_EQ(link.SendRaw("\x02\x01\x00", 3, 0), 0);
    peer.join();
    EXPECT_EQ(sent, (Bytes{4, 0, 3, 0, 2, 1, 0}));
}

TEST_F(CTSockTest, NoReplyInTimeIsAFailure) {
    // Nothing but the end of the wait can finish this read, so the wait is made short.
    link.set_reply_wait_ms(20);
    std::uint8_t result[5];
    std::uint8_t reply[8];
    EXPECT_EQ(read_17004(result, reply), -1);
}

}  // namespace
}  // namespace pos::shell
