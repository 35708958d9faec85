// What one connection may have at the file server: a terminal sending without pause has at most
// 64 frames queued, counting those sent on that the file server has not served yet, whether it
// answers them or not. The file server says what it has served by answering the terminal server's
// own request (address 1, function 18) that follows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "termserver/server/tests/ts_doc_fixture.h"

namespace pos::ts {

namespace {

using namespace pos::ts::testing;

class FileServerShareTest : public DocTest {
  protected:
    static CTermMsg record_read(std::uint16_t addr, int n) {
        char key[8];
        std::snprintf(key, sizeof key, "R%03d", n);
        return t1req(addr, LCODE_SEND_SBASE, words({1}) + key + std::string(22 - 4, ' '));
    }
    static bool is_settling_request(const CTermMsg& m) {
        return m.m_addr == 1 && body_of(m).substr(0, 6) == bytes({':', ':', ':', ':', 18, 0});
    }
    // The file server's answer to a server's function 8.
    static CTermMsg settled() { return raw_frame(1, std::string("\0\0", 2)); }

    // What reached the file server's link, by sender.
    struct Seen {
        int terminal5 = 0;
        int terminal6 = 0;
        int settling = 0;
    };
    // Takes the link's frames until `done`.
    bool take(Peer& fs, Seen& seen, const std::function<bool(const CTermMsg&)>& done) {
        for (;;) {
            CTermMsg m;
            if (!receive(fs, m)) return false;
            if (is_settling_request(m)) {
                ++seen.settling;
            } else if (m.m_addr == 5) {
                ++seen.terminal5;
            } else if (m.m_addr == 6) {
                ++seen.terminal6;
            }
            if (done(m)) return true;
        }
    }
    // Takes the link's frames until terminal 6's read `probe` has come: terminal 6 is never held
    // up, and what terminal 5 had to go went before it in the same round or earlier.
    void take_until_probe(Peer& fs, Peer& t6, int probe, Seen& seen) {
        t6.send(record_read(6, probe));
        ASSERT_TRUE(take(fs, seen, [&](const CTermMsg& m) { return body_of(m) == body_of(record_read(6, probe)); }))
            << "terminal 6's read never reached the file server";
    }
    // Terminal 5 has sent `count` frames and has 64 of them at the file server.
    void fill_share(Peer& fs, Peer& t5, Peer& t6, int count, Seen& seen) {
        for (int i = 0; i < count; ++i) t5.send(record_read(5, i));
        ASSERT_TRUE(take(fs, seen, [&](const CTermMsg&) { return seen.terminal5 >= 64; }))
            << seen.terminal5 << " of terminal 5's frames reached the file server";
        take_until_probe(fs, t6, 1, seen);
    }
};

TEST_F(FileServerShareTest, ATerminalHasAtMost64FramesAtTheFileServerUntilItHasServedThem) {
    auto fs = file_server();
    auto t5 = terminal(5);
    auto t6 = terminal(6);
    constexpr int kSent = 200;
    Seen seen;
    // Terminal 5's first 64 go on, each 16 of them followed by a settling request.
    ASSERT_NO_FATAL_FAILURE(fill_share(*fs, *t5, *t6, kSent, seen));
    EXPECT_EQ(seen.terminal5, 64);
    EXPECT_EQ(seen.settling, 4);

    // The file server has served the first 16 (it answered none of them): 16 more go, and a
    // settling request after them.
    fs->send(settled());
    ASSERT_TRUE(take(*fs, seen, [&](const CTermMsg&) { return seen.settling == 5; })) << seen.terminal5;
    ASSERT_NO_FATAL_FAILURE(take_until_probe(*fs, *t6, 2, seen));
    EXPECT_EQ(seen.terminal5, 80);
    EXPECT_EQ(seen.settling, 5);

    // Each settling answered, terminal 5's frames go on to the last: a count of frames that the
    // file server never answers does not lock the terminal out.
    int answered = 1;
    while (answered < seen.settling) {
        fs->send(settled());
        ++answered;
        if (seen.terminal5 < kSent) {
            ASSERT_TRUE(take(*fs, seen, [&](const CTermMsg& m) { return is_settling_request(m) || seen.terminal5 == kSent; }))
                << seen.terminal5 << " of terminal 5's frames reached the file server";
        }
    }
    EXPECT_EQ(seen.terminal5, kSent);
}

TEST_F(FileServerShareTest, FramesAtAFileServerThatHasGoneNoLongerCount) {
    auto fs = file_server();
    auto t5 = terminal(5);
    auto t6 = terminal(6);
    constexpr int kSent = 100;
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(fill_share(*fs, *t5, *t6, kSent, seen));
    ASSERT_EQ(seen.terminal5, 64);
    // The file server ends without a word: the frames it had will never be answered, and
    // terminal 5's others are answered at once as no file server's (two NUL bytes each).
    fs->close();
    int nul_answers = 0;
    ASSERT_TRUE(pump_until([&] {
        CTermMsg m;
        while (t5->poll_frame(m)) {
            if (body_of(m) == std::string("\0\0", 2)) ++nul_answers;
        }
        return nul_answers >= kSent - 64;
    })) << nul_answers;
    // The started file server links again and terminal 5's next frame goes to it.
    auto again = file_server();
    t5->send(record_read(5, kSent));
    CTermMsg m = expect_frame(*again);
    EXPECT_EQ(body_of(m), body_of(record_read(5, kSent)));
}

}  // namespace
}  // namespace pos::ts
