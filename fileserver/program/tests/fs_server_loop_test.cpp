// The run ends, as the terminate event ends it, when the terminal server has been unreachable for
// the limit or the program that started the file server has ended.
#include "fileserver/service/document/fs_server_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "fileserver/program/tests/fs_harness.h"

namespace pos::fs::testing {

namespace {

struct LoopWithClock {
    explicit LoopWithClock(Harness& h) : loop(*h.doc) {
        loop.set_clock([this] { return now; });
    }
    // Runs timer 100 at `at` (ms on the loop's clock).
    int tick_at(std::int64_t at) {
        now = at;
        return loop.on_state_timer();
    }
    std::int64_t now = 0;
    FsServerLoop loop;
};

TEST(FsLinkDown, TheRunEndsOnceTheTerminalServerIsUnreachableForTheLimit) {
    struct Case {
        const char* name;
        std::int64_t limit;  // 0: the default
        std::int64_t ends_at;
    } cases[] = {
        {"default", 0, FsServerLoop::kLinkDownLimitMs},
        {"settable", 2500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.link->ShutdownSocket();
        h.link->accept_connect = false;
        LoopWithClock l(h);
        if (c.limit) l.loop.set_link_down_limit_ms(c.limit);
        // The first failed connect starts the count.
        for (std::int64_t t = 1000; t < 1000 + c.ends_at; t += 500) {
            EXPECT_EQ(l.tick_at(t), 1000);
            EXPECT_FALSE(l.loop.stopping()) << t;
        }
        l.tick_at(1000 + c.ends_at);
        EXPECT_TRUE(l.loop.stopping());
        EXPECT_EQ(l.loop.state(), LINK_CONNECT);
    }
}

TEST(FsLinkDown, AConnectThatWorksStartsTheCountAfresh) {
    Harness h;
    h.link->ShutdownSocket();
    h.link->accept_connect = false;
    LoopWithClock l(h);
    l.tick_at(0);
    l.tick_at(7000);
    h.link->accept_connect = true;
    l.tick_at(7500);
    EXPECT_EQ(l.loop.state(), LINK_REGISTER);
    // Lost again: counted from the next failed connect.
    h.link->ShutdownSocket();
    h.link->accept_connect = false;
    l.tick_at(9000);
    l.tick_at(9000 + FsServerLoop::kLinkDownLimitMs - 1);
    EXPECT_FALSE(l.loop.stopping());
    l.tick_at(9000 + FsServerLoop::kLinkDownLimitMs);
    EXPECT_TRUE(l.loop.stopping());
}

TEST(FsParent, TheRunEndsWhenTheProgramThatStartedItHasEnded) {
    Harness h;
    FsServerLoop loop(*h.doc);
    loop.watch_parent(::getppid());
    loop.on_terminate_timer();
    EXPECT_FALSE(loop.stopping());
    // A parent that is not ours any more: it has ended and this process was handed on.
    loop.watch_parent(::getpid());
    loop.on_terminate_timer();
    EXPECT_TRUE(loop.stopping());
}

}  // namespace
}  // namespace pos::fs::testing
