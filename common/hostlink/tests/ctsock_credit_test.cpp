// The credit program's link: every request awaits its reply, a reset ends the program, a peer
// that closes only disconnects, and the connection bookkeeping the program spaces its attempts by.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <vector>

#include "platform/testsupport/loopback_port.h"
#include "common/hostlink/ctsock.h"
#include "common/hostlink/tests/link_peer.h"

namespace pos::shell {
namespace {

using testing::frame_bytes;
using testing::LinkPeer;
using Bytes = std::vector<std::uint8_t>;

// Closing with a zero linger time sends a reset instead of an orderly close.
void reset_connection(platform::TcpSocket& s) {
    linger l{1, 0};
    ::setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    s.close();
}

// A link built with host, port and address 2, which connects through ConnectToServer. Clock and
// handlers are set before that call, so the first attempt is noted at 100 seconds. The peer
// accepts only afterwards, on the same thread: the listening socket's backlog completes the
// connection meanwhile.
class CreditLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link.set_seconds_clock([this] { return seconds; });
        link.set_reset_handler([this](CTSock&) { ++resets; });
        link.set_close_handler([this](CTSock&) { ++closes; });
        ASSERT_EQ(link.ConnectToServer(), 1);
        peer.accept();
    }

    // Function 9 with no reply area and limit 0. Even so this link waits for a reply: 0 means that
    // a reply frame, here an empty one, was consumed, and -1 that the exchange failed.
    int write_image(const Bytes& image) {
        std::uint8_t result[5] = {};
        return link.FSRequest1(9, static_cast<std::uint16_t>(image.size()), image.data(), result, nullptr, 0);
    }

    // Declared before the link, whose initializer needs the peer's port; members are initialized
    // in order of declaration.
    LinkPeer peer;
    std::int64_t seconds = 100;
    CTSock link{"127.0.0.1", peer.port(), 2};
    int resets = 0;
    int closes = 0;
};

TEST_F(CreditLinkTest, AWriteAwaitsItsReplySoTheNextRequestFindsNoStaleInput) {
    Bytes image(258, 0);
    std::memcpy(image.data(), "21000004", 8);
    std::vector<Bytes> frames;
    peer.run([&](platform::TcpSocket& s) {
        for (int i = 0; i < 2; ++i) {
            // The 4-byte frame head, the 8-byte request head and the 258-byte image, 270 bytes in
            // all.
            frames.push_back(LinkPeer::read(s, 4 + 8 + 258));
            LinkPeer::send(s, frame_bytes(2, {}));
        }
    });
    EXPECT_EQ(write_image(image), 0);
    EXPECT_EQ(write_image(image), 0);
    peer.join();
    ASSERT_EQ(frames.size(), 2u);
    // Address 2, length 266 (0x010A); "::::", function 9, 266; the image.
    Bytes expected = {0x02, 0x00, 0x0A, 0x01, ':', ':', ':', ':', 0x09, 0x00, 0x0A, 0x01};
    expected.insert(expected.end(), image.begin(), image.end());
    EXPECT_EQ(frames[0], expected);
    EXPECT_EQ(frames[1], expected);
    EXPECT_EQ(resets, 0);
}

TEST_F(CreditLinkTest, APayloadPastTheFrameIsCutTo1024Bytes) {
    Bytes payload(1100);
    // The values repeat only every 256 bytes, so a payload that starts a few bytes off does not
    // compare equal.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
    Bytes sent;
    peer.run([&](platform::TcpSocket& s) {
        // The 1032 bytes after the frame head are the 8-byte request head and 1024 bytes of
        // payload; the other 76 of the 1100 are dropped.
        sent = LinkPeer::read(s, 4 + 1032);
        LinkPeer::send(s, frame_bytes(2, {}));
    });
    EXPECT_EQ(write_image(payload), 0);
    peer.join();
    ASSERT_EQ(sent.size(), 1036u);
    // Frame length and length word 1032 (0x0408), then the first 1024 payload bytes.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 12),
              (Bytes{0x02, 0x00, 0x08, 0x04, ':', ':', ':', ':', 0x09, 0x00, 0x08, 0x04}));
    EXPECT_EQ(Bytes(sent.begin() + 12, sent.end()), Bytes(payload.begin(), payload.begin() + 1024));
}

TEST_F(CreditLinkTest, AResetWhileTheReplyIsAwaitedRunsTheResetHandler) {
    peer.run([&](platform::TcpSocket& s) {
        // All 15 bytes of the request are taken first, so that the reset meets the link while it
        // waits for the reply and not while it sends.
        LinkPeer::read(s, 4 + 8 + 3);
        reset_connection(s);
    });
    EXPECT_EQ(write_image({'a', 'b', 'c'}), -1);
    peer.join();
    EXPECT_EQ(resets, 1);
}

TEST_F(CreditLinkTest, APeerThatClosesNormallyOnlyDisconnectsTheLink) {
    peer.run([&](platform::TcpSocket& s) {
        // The request must be read to its end here: closing a TCP socket that still holds unread
        // input can send a reset, and the test would then see the other case.
        LinkPeer::read(s, 4 + 8 + 3);
        s.close();
    });
    EXPECT_EQ(write_image({'a', 'b', 'c'}), -1);
    peer.join();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(link.IsConnected(), 0);
    // Nothing more goes out on a disconnected link.
    EXPECT_EQ(write_image({'a'}), -1);
}

TEST_F(CreditLinkTest, AJournalFrameThatCannotBeSentGivesZeroAndAShutdownLinkEndsTheProgram) {
    // With the sending side shut down the next send fails at once, so no peer script is needed.
    // This link answers 0 and runs the reset handler, where the link in TerminalLinkTest answers
    // -1 and does not.
    link.ShutdownSend();
    std::uint8_t header[8] = {0, 2, 25, 20, 0, 0, 0, 3};
    std::uint8_t reply_header[8] = {};
    std::uint8_t reply[8] = {};
    EXPECT_EQ(link.FSRequest2(header, "abc", 3, reply_header, reply, sizeof reply), 0);
    EXPECT_EQ(resets, 1);
}

TEST_F(CreditLinkTest, ConnectToServerNotesEachAttemptAndLeavesAConnectedLinkAsItIs) {
    EXPECT_EQ(link.IsConnected(), 1);
    EXPECT_EQ(link.last_attempt(), 100);
    // A new attempt would now be noted as 130, so the 100 below shows that the connected link made
    // none.
    seconds = 130;
    EXPECT_EQ(link.ConnectToServer(), 1);
    EXPECT_EQ(link.last_attempt(), 100);

    link.Disconnect();
    EXPECT_EQ(link.IsConnected(), 0);

    // A host where nothing listens: the attempt is noted, the link stays down.
    CTSock nowhere("127.0.0.1", testsupport::free_loopback_port(), 2);
    // Before its first attempt a link reports 1.
    EXPECT_EQ(nowhere.last_attempt(), 1);
    nowhere.set_seconds_clock([] { return std::int64_t{500}; });
    EXPECT_EQ(nowhere.ConnectToServer(), 0);
    EXPECT_EQ(nowhere.last_attempt(), 500);
    EXPECT_EQ(nowhere.IsConnected(), 0);
    EXPECT_EQ(nowhere.connected(), false);
}

// The link here is default-constructed and joined with Connect, not built with a server's host and
// port; that is the difference from the journal test above.
TEST(TerminalLinkTest, AFrameThatCannotBeSentStaysAFailureAndNoResetHandlerRuns) {
    LinkPeer peer;
    CTSock link;
    int resets = 0;
    link.set_reset_handler([&](CTSock&) { ++resets; });
    ASSERT_TRUE(link.Connect("127.0.0.1", peer.port()));
    peer.accept();
    link.ShutdownSend();
    std::uint8_t header[8] = {0, 4, 25, 20, 0, 0, 0, 3};
    std::uint8_t reply_header[8] = {};
    std::uint8_t reply[8] = {};
    EXPECT_EQ(link.FSRequest2(header, "abc", 3, reply_header, reply, sizeof reply), -1);
    EXPECT_EQ(resets, 0);
}

}  // namespace
}  // namespace pos::shell
