// The file server's frames go only to the connection whose request they answer: a terminal that
// connected again after a stall never gets the answers meant for its old connection, and its new
// requests reach the file server only behind a barrier that the late answers come before.
#include <gtest/gtest.h>

#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;

class ReplyRoutingTest : public DocTest {
  protected:
    // The barrier as the file server gets it: address 1, four colons, function 8, mslng 8.
    static void expect_barrier(const CTermMsg& m) {
        EXPECT_EQ(m.m_addr, 1);
        EXPECT_EQ(body_of(m), bytes({':', ':', ':', ':', 8, 0, 8, 0}));
    }
    // The file server's answer to a server's function 8.
    static CTermMsg barrier_answer() { return raw_frame(1, std::string("\0\0", 2)); }
    static CTermMsg record_read(std::uint16_t addr, const std::string& key) {
        return t1req(addr, LCODE_SEND_SBASE, words({1}) + key + std::string(22 - key.size(), ' '));
    }
    static CTermMsg number_reply(std::uint16_t addr, const std::string& digits) {
        return raw_frame(addr, bytes({3, 1, 0, 6, 0}) + digits);
    }
    // Pumps until the terminal server has nothing left to do for now; true when `p` got nothing.
    bool nothing_for(Peer& p) {
        for (int i = 0; i < 20; ++i) doc->ServeIo(1);
        CTermMsg m;
        return !p.poll_frame(m);
    }
    // The terminal's connection closes; it goes at once, and the file server hears of it.
    void close_and_wait(Peer& fs, Peer& p, std::uint16_t port) {
        p.close();
        EXPECT_TRUE(pump_until([&] { return accepted(port) == nullptr; }));
        EXPECT_EQ(body_of(expect_frame(fs)), std::string("::::") + words({12, 6, 98, 3, 5}));
    }
};

TEST_F(ReplyRoutingTest, ALateReplyNeverReachesTheTerminalsNewConnection) {
    auto fs = file_server();
    auto old5 = terminal(5);
    const std::uint16_t old_port = old5->socket().local_port();
    old5->send(record_read(5, "18101"));
    EXPECT_EQ(expect_frame(*fs).m_addr, 5);
    // The terminal gives up on the stalled connection and connects again.
    close_and_wait(*fs, *old5, old_port);
    auto new5 = terminal(5);
    const CTermMsg number = t1req(5, LCODE_ASSIGN_ORDER_NUMBER, "");
    new5->send(number);
    expect_barrier(expect_frame(*fs));
    EXPECT_TRUE(nothing_for(*fs));  // the new request waits behind the barrier
    EXPECT_EQ(doc->barriers(), std::deque<std::uint8_t>{5});

    // The late answer comes first and goes nowhere.
    fs->send(raw_frame(5, "\x02 late record for the old connection"));
    EXPECT_TRUE(
        pump_until([&] { return host.traced("Term 5 late reply for a closed connection, Msg Discarded"); }));
    fs->send(barrier_answer());
    CTermMsg forwarded = expect_frame(*fs);
    EXPECT_EQ(forwarded.m_addr, 5);
    EXPECT_EQ(body_of(forwarded), body_of(number));
    EXPECT_TRUE(doc->barriers().empty());
    fs->send(number_reply(5, "001234"));
    EXPECT_EQ(body_of(expect_frame(*new5)), bytes({3, 1, 0, 6, 0}) + "001234");
    // Further requests of the new connection need no barrier.
    new5->send(record_read(5, "18102"));
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(record_read(5, "18102")));
}

// Two machines on one terminal address (a new connection from the same machine takes the place
// of the older ones).
TEST_F(ReplyRoutingTest, EachOfTwoLiveConnectionsGetsItsOwnAnswers) {
    auto fs = file_server();
    auto a = terminal(5);
    auto b = terminal(5, "127.0.0.2");
    a->send(record_read(5, "A1"));
    expect_frame(*fs);
    b->send(record_read(5, "B1"));
    expect_barrier(expect_frame(*fs));
    fs->send(raw_frame(5, "\x02 answer A1"));
    EXPECT_EQ(body_of(expect_frame(*a)), "\x02 answer A1");
    fs->send(barrier_answer());
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(record_read(5, "B1")));
    fs->send(raw_frame(5, "\x02 answer B1"));
    EXPECT_EQ(body_of(expect_frame(*b)), "\x02 answer B1");
    // Back to the first connection: another barrier, the same way.
    a->send(record_read(5, "A2"));
    expect_barrier(expect_frame(*fs));
    fs->send(barrier_answer());
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(record_read(5, "A2")));
    fs->send(raw_frame(5, "\x02 answer A2"));
    EXPECT_EQ(body_of(expect_frame(*a)), "\x02 answer A2");
    EXPECT_TRUE(nothing_for(*b));
}

TEST_F(ReplyRoutingTest, ABarrierHoldsBackOnlyItsOwnAddress) {
    auto fs = file_server();
    auto old5 = terminal(5);
    auto t6 = terminal(6);
    old5->send(record_read(5, "OLD"));
    expect_frame(*fs);
    auto new5 = terminal(5, "127.0.0.2");
    new5->send(record_read(5, "NEW"));
    expect_barrier(expect_frame(*fs));
    // Terminal 6 is served while 5 waits, and its two requests need no barrier of their own.
    t6->send(record_read(6, "SIX1"));
    t6->send(record_read(6, "SIX2"));
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(record_read(6, "SIX1")));
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(record_read(6, "SIX2")));
    fs->send(raw_frame(6, "\x02 six"));
    EXPECT_EQ(body_of(expect_frame(*t6)), "\x02 six");
    fs->send(barrier_answer());
    EXPECT_EQ(body_of(expect_frame(*fs)), body_of(record_read(5, "NEW")));
}

TEST_F(ReplyRoutingTest, AnOrderHandedOverBehindABarrierIsSpooledAndSentOnce) {
    auto fs = file_server();
    auto old5 = terminal(5);
    const std::uint16_t old_port = old5->socket().local_port();
    old5->send(record_read(5, "OLD"));
    expect_frame(*fs);
    close_and_wait(*fs, *old5, old_port);
    auto new5 = terminal(5);
    std::string header(128, 'h');
    header.replace(99, 3, "001");
    new5->send(t1req(5, LCODE_START_ORDER, header));
    EXPECT_EQ(body_of(expect_frame(*new5)), "  ");
    new5->send(raw_frame(5, bytes({1, 1, 0, 0x86, 0}) + std::string(128, 'L') + "#"));
    expect_barrier(expect_frame(*fs));
    // The hand-over waits through several retries without being spooled again.
    for (int i = 0; i < 5; ++i) {
        clock_ms += kBarrierRetryMs;
        EXPECT_TRUE(nothing_for(*fs));
    }
    fs->send(barrier_answer());
    CTermMsg handed = expect_frame(*fs);
    EXPECT_EQ(handed.m_addr, 5);
    EXPECT_EQ(body_of(handed).substr(0, 10), std::string("::::") + words({16, 20, 5}));
    EXPECT_EQ(site.read("C/TDrive/trans05"), header + std::string(128, 'L'));
    expect_nothing_before_echo(*fs, 3);
}

TEST_F(ReplyRoutingTest, ALostFileServerLinkReleasesWhatWaitedBehindItsBarrier) {
    auto fs = file_server();
    auto old5 = terminal(5);
    old5->send(record_read(5, "OLD"));
    expect_frame(*fs);
    auto new5 = terminal(5, "127.0.0.2");
    new5->send(record_read(5, "NEW"));
    expect_barrier(expect_frame(*fs));
    fs->close();
    // The link goes as it closes: nothing sent on it will be answered.
    EXPECT_TRUE(pump_until([&] { return doc->file_server_link() == nullptr; }));
    EXPECT_TRUE(doc->barriers().empty());
    EXPECT_EQ(body_of(expect_frame(*new5)), std::string("\0\0", 2));
    // A new link starts without owners: the file server's frames go by address again.
    auto fs2 = file_server();
    fs2->send(raw_frame(5, "\x02 news"));
    EXPECT_EQ(body_of(expect_frame(*old5)), "\x02 news");
}

}  // namespace
}  // namespace pos::ts
