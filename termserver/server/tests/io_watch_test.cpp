// The terminal server's wait set: what a round names is what is waited on, a round that wants what
// the last one wanted costs no change of the set, and a descriptor that a new socket has taken
// over is waited on for the new socket.
#include "termserver/server/io_watch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace pos::ts {
namespace {

// A connected pair of sockets: `mine` is waited on, `peer` writes to it.
struct Pair {
    int mine = -1, peer = -1;
    Pair() {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0) {
            mine = sv[0];
            peer = sv[1];
        }
    }
    ~Pair() {
        if (mine >= 0) ::close(mine);
        if (peer >= 0) ::close(peer);
    }
    void send() const { ASSERT_EQ(::write(peer, "x", 1), 1); }
};

std::vector<std::uint64_t> readable(IoWatch& w) {
    std::vector<IoWatch::Ready> ready;
    EXPECT_TRUE(w.wait(0, ready));
    std::vector<std::uint64_t> serials;
    for (const auto& r : ready)
        if (r.readable) serials.push_back(r.serial);
    std::sort(serials.begin(), serials.end());
    return serials;
}

TEST(IoWatchTest, WaitsOnWhatTheRoundNamesAndChangesTheSetOnlyWhenTheWantsChange) {
    IoWatch w;
    Pair a, b;
    a.send();
    b.send();
    w.watch(a.mine, 1, true, false);
    w.watch(b.mine, 2, true, false);
    EXPECT_EQ(readable(w), (std::vector<std::uint64_t>{1, 2}));
    const auto changes = w.changes();
    // The same wants again: the set is left as it is, and both are still readable.
    for (int round = 0; round < 3; ++round) {
        w.watch(a.mine, 1, true, false);
        w.watch(b.mine, 2, true, false);
        EXPECT_EQ(readable(w), (std::vector<std::uint64_t>{1, 2}));
    }
    EXPECT_EQ(w.changes(), changes);
    // Named with no events (a connection that has its share queued): not waited on.
    w.watch(a.mine, 1, false, false);
    w.watch(b.mine, 2, true, false);
    EXPECT_EQ(readable(w), (std::vector<std::uint64_t>{2}));
    // Not named at all (a connection gone): not waited on either.
    w.watch(a.mine, 1, true, false);
    EXPECT_EQ(readable(w), (std::vector<std::uint64_t>{1}));
    // Writable only when asked.
    w.watch(a.mine, 1, false, true);
    std::vector<IoWatch::Ready> ready;
    ASSERT_TRUE(w.wait(0, ready));
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_TRUE(ready[0].writable);
    EXPECT_FALSE(ready[0].readable);
}

TEST(IoWatchTest, ADescriptorTakenOverByANewSocketIsWaitedOnForIt) {
    IoWatch w;
    Pair old_socket;
    w.watch(old_socket.mine, 7, true, false);
    EXPECT_TRUE(readable(w).empty());
    // The old socket closes (which takes it out of the kernel's set) and a new one gets its
    // descriptor number before the next round.
    const int fd = old_socket.mine;
    ::close(old_socket.mine);
    Pair fresh;
    if (fresh.mine != fd) {
        ASSERT_EQ(::dup2(fresh.mine, fd), fd);
        ::close(fresh.mine);
        fresh.mine = fd;
    }
    old_socket.mine = -1;
    fresh.send();
    w.watch(fd, 8, true, false);
    EXPECT_EQ(readable(w), (std::vector<std::uint64_t>{8}));
}

TEST(IoWatchTest, AHangUpIsReportedAsReadable) {
    IoWatch w;
    Pair a;
    ::close(a.peer);
    a.peer = -1;
    w.watch(a.mine, 3, true, false);
    EXPECT_EQ(readable(w), (std::vector<std::uint64_t>{3}));
}

}  // namespace
}  // namespace pos::ts
