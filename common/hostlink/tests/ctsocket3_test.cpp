/*
 * Checks the text link against a loopback peer, with plain bytes and no framing in either
 * direction. The fixture leaves the address at 0, so a test that expects traffic sets one first.
 * The peer sends from the test thread, as these few bytes fit in the socket buffers.
 */
#include "common/hostlink/ctsocket3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hostlink/socket_wait.h"
#include "common/hostlink/tests/link_peer.h"

namespace pos::shell {
namespace {

using testing::LinkPeer;

class CTSocket3Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(link.Connect("127.0.0.1", peer.port()));
        peer.accept();
    }
    LinkPeer peer;
    CTSocket3 link;
};

TEST_F(CTSocket3Test, NothingIsSentOrReceivedBeforeTheLinkHasAnAddress) {
    EXPECT_EQ(link.SendString("HELLO"), 0);
    // Thirty bytes are above the threshold of 20, so the 0 comes from the missing address and not
    // from a short reply.
    LinkPeer::send(peer.connection(), std::vector<std::uint8_t>(30, 'r'));
    char buf[64];
    EXPECT_EQ(link.Receive(buf, sizeof buf), 0);
}

TEST_F(CTSocket3Test, AStringOfThreeHundredCharactersSendsItsFirst128) {
    link.set_address(4);
    std::string text(300, 'a');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(link.SendString(text.c_str()), 128);
    // Shows that nothing of the other 172 characters follows the first 128.
    EXPECT_EQ(link.SendString("END"), 3);
    auto got = LinkPeer::read(peer.connection(), 131);
    EXPECT_EQ(std::string(got.begin(), got.end()), text.substr(0, 128) + "END");
}

TEST_F(CTSocket3Test, AShortReplyIsReadOnceTheWaitEnds) {
    link.set_address(4);
    // Ten bytes never pass the threshold, so the wait runs to its end.
    link.set_receive_wait_ms(50);
    LinkPeer::send(peer.connection(), std::vector<std::uint8_t>(10, 'r'));
    char buf[200];
    EXPECT_EQ(link.Receive(buf, sizeof buf), 10);
}

TEST_F(CTSocket3Test, AReplyOfMoreThanTwentyBytesIsReadWhole) {
    link.set_address(4);
    std::string reply = "ACCOUNT 0042 BALANCE 17.50";
    LinkPeer::send(peer.connection(), std::vector<std::uint8_t>(reply.begin(), reply.end()));
    char buf[200];
    // The default wait: the reply is taken as soon as it has arrived.
    long n = link.Receive(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max(n, 0L))), reply);
}

TEST_F(CTSocket3Test, FlushDropsWhatWaits) {
    link.set_address(4);
    LinkPeer::send(peer.connection(), std::vector<std::uint8_t>(40, 's'));
    // All 40 bytes must be there first, or the second flush could find late ones.
    ASSERT_EQ(wait_for_pending(link.fd(), 40, 10000), PendingWait::kReady);
    EXPECT_EQ(link.FlushSocket(), 1);
    EXPECT_EQ(link.FlushSocket(), 0);
}

}  // namespace
}  // namespace pos::shell
