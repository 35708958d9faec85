// The file server's relay socket over a real loopback connection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fileserver/service/document/fs_link.h"
#include "common/services/text_feed_socket.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace pos::fs {

using namespace pos::shared;

namespace {

struct Peer {
    Peer() {
        EXPECT_TRUE(listener.listen(0, 5, "127.0.0.1"));
        port = listener.local_port();
    }
    void accept() { EXPECT_TRUE(listener.accept(&conn)); }
    platform::TcpSocket listener;
    platform::TcpSocket conn;
    std::uint16_t port = 0;
};

// Reads the link until `done` holds or `limit_ms` has passed; the frames that came whole go to
// `out`, and each bad frame flushed (or the link lost) adds a mark to `trace_lines`.
bool read_until(CTerminalSocket& link, const std::function<bool()>& done, std::vector<frames::CTermMsg>& out,
                std::vector<std::string>* trace_lines, int limit_ms) {
    const std::int64_t deadline = platform::monotonic_ms() + limit_ms;
    while (!done()) {
        if (platform::monotonic_ms() >= deadline) return false;
        link.WaitReadable(50);
        frames::CTermMsg m;
        bool complete = false;
        int r = link.ReceiveMsg(m, &complete);
        if (r >= 0 && complete) out.push_back(m);
        if (r < 0 && trace_lines) trace_lines->push_back("bad");
    }
    return true;
}

// A wait for what must come: the bound only stops a broken build from hanging.
constexpr int kEventLimitMs = 60000;

// Takes frames until `n` have come, or for `limit_ms` where none must come.
std::vector<frames::CTermMsg> take(CTerminalSocket& link, std::size_t n, std::vector<std::string>* trace_lines = nullptr,
                                   int limit_ms = kEventLimitMs) {
    std::vector<frames::CTermMsg> out;
    read_until(link, [&] { return out.size() >= n; }, out, trace_lines, limit_ms);
    return out;
}

// The bytes the peer receives until `n` have come.
std::vector<std::uint8_t> peer_receives(Peer& peer, std::size_t n) {
    std::vector<std::uint8_t> got;
    std::uint8_t buf[8192];
    const std::int64_t deadline = platform::monotonic_ms() + kEventLimitMs;
    while (got.size() < n && platform::monotonic_ms() < deadline) {
        bool r = false, w = false;
        peer.conn.wait(&r, &w, 50);
        long k = peer.conn.recv(buf, sizeof buf);
        if (k > 0) got.insert(got.end(), buf, buf + k);
    }
    return got;
}

TEST(FsLinkSocket, FramesCutAnywhereComeOutWholeAndBadAddressesAreFlushed) {
    Peer peer;
    std::vector<std::string> lines;
    CTerminalSocket link("127.0.0.1", peer.port, 3, [&](std::string_view l) { lines.emplace_back(l); });
    ASSERT_TRUE(link.ConnectTerminalSocket());
    peer.accept();
    // Frame 1 from terminal 5 sent in three pieces, then a frame from address 201.
    const std::uint8_t f1[] = {5, 0, 6, 0, ':', ':', ':', ':', 10, 0};
    ASSERT_TRUE(peer.conn.send_all(f1, 3));
    EXPECT_TRUE(take(link, 1, nullptr, 200).empty());
    ASSERT_TRUE(peer.conn.send_all(f1 + 3, 4));
    ASSERT_TRUE(peer.conn.send_all(f1 + 7, 3));
    auto got = take(link, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].m_addr, 5);
    EXPECT_EQ(got[0].m_length, 6);

    const std::uint8_t bad[] = {201, 0, 2, 0, 0, 0};
    ASSERT_TRUE(peer.conn.send_all(bad, sizeof bad));
    std::vector<std::string> marks;
    std::vector<frames::CTermMsg> after_bad;
    EXPECT_TRUE(read_until(link, [&] { return !marks.empty(); }, after_bad, &marks, kEventLimitMs));
    EXPECT_TRUE(after_bad.empty());
    bool flushed = false;
    for (auto& l : lines) flushed |= l == "[CTerminalSocket::ReceiveMsg] Flushed 6 bytes";
    EXPECT_TRUE(flushed);

    // What the server sends goes out as one frame.
    frames::CTermMsg reply;
    reply.m_addr = 5;
    reply.set_body(std::string("\x03\x01\x00\x01\x00G", 6));
    EXPECT_EQ(link.SendMsg(reply), 10);
    EXPECT_EQ(peer_receives(peer, 10), (std::vector<std::uint8_t>{5, 0, 6, 0, 3, 1, 0, 1, 0, 'G'}));

    // The peer closes: the link is found lost once.
    peer.conn.close();
    std::vector<frames::CTermMsg> after_close;
    EXPECT_TRUE(read_until(link, [&] { return !link.connected(); }, after_close, nullptr, kEventLimitMs));
    EXPECT_TRUE(after_close.empty());
    EXPECT_TRUE(link.TakeLost());
    EXPECT_FALSE(link.TakeLost());
}

// Answers sent together leave as the same bytes as one by one: each frame its address and length
// (low byte first) and its body, in order, however many there are.
TEST(FsLinkSocket, FramesSentTogetherArriveInOrderEachWhole) {
    Peer peer;
    std::vector<std::string> lines;
    CTerminalSocket link("127.0.0.1", peer.port, 3, [&](std::string_view l) { lines.emplace_back(l); });
    ASSERT_TRUE(link.ConnectTerminalSocket());
    peer.accept();
    std::vector<frames::CTermMsg> msgs;
    std::vector<std::uint8_t> expected;
    // 3000 frames of 40 bytes: more than one write's worth.
    for (int i = 0; i < 3000; ++i) {
        frames::CTermMsg m;
        m.m_addr = static_cast<std::uint16_t>(4 + i % 28);
        std::string body(40, static_cast<char>('A' + i % 26));
        if (i == 1) body = std::string("\0\0", 2);
        m.set_body(body);
        msgs.push_back(m);
        expected.insert(expected.end(),
                        {static_cast<std::uint8_t>(m.m_addr), 0, static_cast<std::uint8_t>(body.size()), 0});
        expected.insert(expected.end(), body.begin(), body.end());
    }
    ASSERT_TRUE(link.SendMsgs(msgs));
    EXPECT_EQ(peer_receives(peer, expected.size()), expected);
    int sent_lines = 0;
    for (const auto& l : lines) sent_lines += l.rfind("[CTerminalSocket::SendMsg] Sent Addr: ", 0) == 0;
    EXPECT_EQ(sent_lines, 3000);
    EXPECT_EQ(lines[1], "[CTerminalSocket::SendMsg] Sent Addr: 5, Length: 2");
}

TEST(FsTextFeed, NothingMovesBeforeTheAddressAndTextsAreCutTo128) {
    Peer peer;
    CTSocket2 feed(nullptr);
    ASSERT_TRUE(feed.Connect("127.0.0.1", peer.port));
    peer.accept();
    std::string text(200, 't');
    EXPECT_EQ(feed.SendText(text.c_str()), 0);
    char buf[8];
    EXPECT_EQ(feed.Receive(buf, sizeof buf), 0);
    feed.set_address(3);
    EXPECT_EQ(feed.SendText(text.c_str()), 128);
    EXPECT_EQ(feed.SendText("short\0ignored"), 5);
}

}  // namespace
}  // namespace pos::fs
