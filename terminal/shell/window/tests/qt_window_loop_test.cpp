// Qt's event loop as the shell's window loop.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "terminal/shell/bridge/pm_bios.h"
#include "terminal/shell/window/qt_window_loop.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::process_until;

// Base classes are constructed before members, so what QtApplicationFirst sets up is in place
// before the loop is constructed.
class QtWindowLoopTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    QtWindowLoop loop;
};

TEST_F(QtWindowLoopTest, PostedTasksRunOnTheWindowThreadInOrder) {
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    loop.post([&] { ran.push_back(1); });
    std::thread other([&] {
        // The task copies i because it runs after this iteration has ended. The vectors need no
        // lock as long as the tasks run on the window thread alone.
        for (int i = 2; i <= 4; ++i) loop.post([&, i] {
            ran.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    });
    // Joining before any events are processed means all four tasks are queued first, and that post
    // does not wait for its task to run.
    other.join();
    EXPECT_TRUE(process_until([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(QtWindowLoopTest, TimersFireOnceUnlessStopped) {
    int a = 0;
    int b = 0;
    const int ta = loop.start_timer(10, [&] { ++a; });
    const int tb = loop.start_timer(10, [&] { ++b; });
    EXPECT_EQ(loop.running_timers(), (std::map<int, int>{{ta, 10}, {tb, 10}}));
    // Stopped before the loop has had a chance to run, so b cannot have fired yet.
    loop.stop_timer(tb);
    EXPECT_TRUE(process_until([&] { return a == 1; }));
    // Three more intervals of 10 ms: a repeating timer would raise a above 1.
    loop.keep_running_for(30);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(loop.running_timers().empty());
}

TEST_F(QtWindowLoopTest, KeepRunningForServesWhatIsPostedMeanwhile) {
    bool served = false;
    loop.post([&] { served = true; });
    loop.keep_running_for(20);
    EXPECT_TRUE(served);
}

// A watch reports the events asked for (a peer's hang-up here) and may end itself.
TEST_F(QtWindowLoopTest, WatchedSocketsReportTheirPollEvents) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    int hangups = 0;
    int id = 0;
    // id is declared beforehand and captured by reference, so the callback sees the value that
    // watch returned and can end its own watch from within.
    id = loop.watch(fds[0], POLLRDHUP, [&](short events) {
        if (events & POLLRDHUP) ++hangups;
        loop.unwatch(id);
    });
    // Data waiting to be read is no hang-up.
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop.keep_running_for(3 * QtWindowLoop::kWatchPollMs);
    EXPECT_EQ(hangups, 0);
    ::close(fds[1]);
    EXPECT_TRUE(process_until([&] { return hangups == 1; }));
    // A closed peer stays hung up for poll, so a count that remains 1 shows that the unwatch took
    // effect.
    loop.keep_running_for(3 * QtWindowLoop::kWatchPollMs);
    EXPECT_EQ(hangups, 1);
    ::close(fds[0]);
}

class EchoHandler : public RequestHandler {
  public:
    DispatchOutcome dispatch(PostedRequest& r) override {
        threads.push_back(std::this_thread::get_id());
        // Answering count + 1 lets the test see both directions: 41 goes in and 42 must come back.
        r.result = static_cast<std::uint16_t>(r.count + 1);
        return {};
    }
    std::vector<std::thread::id> threads;
};

// The engine's requests, made on its own thread, are carried out on the window thread.
TEST_F(QtWindowLoopTest, TheBridgeRunsOverIt) {
    EchoHandler handler;
    SteadyBridgeClock clock;
    // Declared after the clock and the handler, so it is destroyed before them.
    PmBios bridge(loop, clock, handler);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    bridge.StartEngine(
        [&](EngineBridge& b) {
            answer = b.bios_request(REQ_LIST_REDRAW, 41, 0);
            done = true;
        },
        [] {});
    // This thread has to keep processing events, since the engine's request is answered here. done
    // is set after answer, so answer is final once the wait ends.
    EXPECT_TRUE(process_until([&] { return done.load(); }));
    bridge.StopEngine();
    EXPECT_EQ(answer, 42);
    ASSERT_EQ(handler.threads.size(), 1u);
    EXPECT_EQ(handler.threads[0], std::this_thread::get_id());
}

}  // namespace
}  // namespace pos::shell
