// The engine's wait on an empty input queue: it ends when a byte arrives, an idle reader's polls
// stay on the engine's side until something comes for it, and the pause after 100 empty reads is
// still carried out by the window side.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "terminal/shell/bridge/key_arrival.h"
#include "terminal/shell/bridge/pm_bios.h"
#include "terminal/shell/document/input_queue.h"
#include "terminal/shell/document/pelmora_shell.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/document/tests/document_fixture.h"
#include "terminal/shell/document/tests/shell_fixture.h"
#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell {
namespace {

using testing::ManualLoop;
using testing::PinnedBridgeClock;
using testing::RecordingTrace;

TEST(KeyArrival, AWaitEndsOnAByteFromAnotherThreadOrAtOnceWhenOneCameBefore) {
    KeyArrival keys;
    const std::uint64_t seen = keys.arrivals();
    // Nothing comes: the wait runs its length and says so.
    EXPECT_FALSE(keys.wait_after(seen, 1));
    // A byte put between the engine's look at the queue and its wait is not slept through.
    keys.notify();
    EXPECT_TRUE(keys.wait_after(seen, 60000));
    // A byte put while the engine waits ends a wait that would otherwise outlast the test.
    const std::uint64_t now = keys.arrivals();
    std::atomic<bool> woken{false};
    std::thread engine([&] { woken = keys.wait_after(now, 600000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    keys.notify();
    engine.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(keys.arrivals(), now + 1);
}

// The queue signals every byte it takes in, by whatever road, but not a key its rules drop.
TEST(KeyArrival, TheInputQueueSignalsTheBytesItTakes) {
    InputQueue q;
    const std::uint64_t before = q.arrival().arrivals();
    q.PutKey('7');
    q.PushInput(96);
    EXPECT_EQ(q.arrival().arrivals(), before + 2);
    // A scanner sequence while acceptance is off reaches nothing, and wakes nothing.
    for (std::uint8_t b : {kSequenceStart, std::uint8_t{'1'}, kCarriageReturn}) q.PutKey(b);
    EXPECT_EQ(q.arrival().arrivals(), before + 2);
    q.PutKey('8');
    EXPECT_EQ(q.arrival().arrivals(), before + 3);
}

// A clock that records the engine's waits on the queue as well as its pauses.
class WaitRecordingClock : public PinnedBridgeClock {
  public:
    void wait_for_key(const KeyArrival&, std::uint64_t, int ms) override { key_waits.push_back(ms); }
    std::vector<int> key_waits;
};

class KeyWaitTest : public ::testing::Test {
  protected:
    KeyWaitTest() {
        handler.on_request = [this](PostedRequest& r) {
            seen.push_back(r.code);
            if (r.code == REQ_GET_INPUT_BYTE) r.result = queue.GetKey();
            if (r.code == REQ_GET_SELECTED_LINE) {
                r.result = selected < 0 ? 0xFFFF : static_cast<std::uint16_t>(selected);
                selected = -1;
            }
            return DispatchOutcome{};
        };
        clock.during_wait = [this] { loop.run_posted(); };
        bios.set_key_arrival(&queue.arrival());
    }
    // The key reader's idle poll: request 1, and request 32 with its count when nothing came.
    std::uint16_t poll(std::uint16_t idle_count) {
        const std::uint16_t key = bios.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
        if (key == 0xFF) bios.bios_request(REQ_GET_SELECTED_LINE, idle_count, 0);
        return key;
    }
    std::size_t window_polls() const {
        std::size_t n = 0;
        for (RequestCode c : seen)
            if (c == REQ_GET_INPUT_BYTE) ++n;
        return n;
    }

    class Handler : public RequestHandler {
      public:
        DispatchOutcome dispatch(PostedRequest& r) override { return on_request(r); }
        std::function<DispatchOutcome(PostedRequest&)> on_request;
    };
    ManualLoop loop;
    WaitRecordingClock clock;
    Handler handler;
    RecordingTrace trace;
    PmBios bios{loop, clock, handler, &trace};
    InputQueue queue;
    int selected = -1;
    std::vector<RequestCode> seen;
};

TEST_F(KeyWaitTest, IdlePollsStayOnTheEnginesSideUntilAByteOrALineComes) {
    EXPECT_EQ(poll(1), 0xFF);
    ASSERT_EQ(seen, (std::vector<RequestCode>{REQ_GET_INPUT_BYTE, REQ_GET_SELECTED_LINE}));
    // Nothing came since the window side found the queue empty and no line selected: the next
    // polls are answered so without it, but it looks again every kQuietAnswersBetweenLooks.
    const int polls = 3 * (PmBios::kQuietAnswersBetweenLooks + 1);
    for (int i = 2; i <= polls + 1; ++i) EXPECT_EQ(poll(static_cast<std::uint16_t>(i)), 0xFF);
    EXPECT_EQ(window_polls(), 1u + 3u);
    EXPECT_EQ(bios.idle_polls(), polls + 1);  // the count of request 32 even when not posted
    // A key goes to the window side at the very next poll.
    queue.PutKey('5');
    seen.clear();
    EXPECT_EQ(poll(1), '5');
    EXPECT_EQ(seen, std::vector<RequestCode>{REQ_GET_INPUT_BYTE});
    // A line selected on the list is handed over at the next poll too.
    EXPECT_EQ(poll(1), 0xFF);
    for (int i = 0; i < 5; ++i) poll(1);
    selected = 3;
    queue.arrival().notify();  // as the document does when a line is selected
    seen.clear();
    EXPECT_EQ(poll(1), 0xFF);
    EXPECT_EQ(seen, (std::vector<RequestCode>{REQ_GET_INPUT_BYTE, REQ_GET_SELECTED_LINE}));
    EXPECT_EQ(selected, -1);
}

// The engine waits on the queue, briefly while keys come or a host request was the last thing it
// did, longer once its reader reported that it idles; the pause after 100 empty reads still goes
// to the window side and waits its 10 ms there.
TEST_F(KeyWaitTest, TheWaitIsShortAfterWorkLongerWhileIdleAndTheTenMsPauseStays) {
    queue.PutKey('1');
    EXPECT_EQ(bios.bios_request(REQ_GET_INPUT_BYTE, 0, 0), '1');
    EXPECT_TRUE(clock.key_waits.empty());
    EXPECT_EQ(bios.bios_request(REQ_GET_INPUT_BYTE, 0, 0), 0xFF);  // the first empty poll after a key
    EXPECT_EQ(clock.key_waits, std::vector<int>{PmBios::kEmptyQueuePauseMs});
    bios.bios_request(REQ_GET_SELECTED_LINE, 1, 0);
    clock.key_waits.clear();
    for (int i = 0; i < 100; ++i) poll(static_cast<std::uint16_t>(i + 2));
    EXPECT_EQ(clock.key_waits, std::vector<int>(100, PmBios::kIdleQueueWaitMs));
    seen.clear();
    clock.waits.clear();
    bios.bios_request(REQ_SLEEP_10, 10, 0);
    EXPECT_EQ(seen, std::vector<RequestCode>{REQ_SLEEP_10});
    // A host request is work: the polls after it wait the short time again.
    std::uint8_t header[8] = {};
    std::uint8_t reply[2000];
    bios.bios_host_request(2, "x", 1, header, reply);
    clock.key_waits.clear();
    poll(1);
    EXPECT_EQ(clock.key_waits, std::vector<int>{PmBios::kEmptyQueuePauseMs});
    EXPECT_TRUE(clock.pauses.empty());  // every wait was on the queue
}

// As the program builds it: the engine's idle polls do not reach the window thread one by one,
// and a key put there still reaches the engine.
class ShellKeyWaitTest : public testing::ShellFixture {};

TEST_F(ShellKeyWaitTest, AnIdleEnginesPollsStayOffTheWindowThreadAndAKeyStillReachesIt) {
    testing::Host server("127.0.0.1", port);
    std::atomic<int> polls{0};
    std::atomic<int> key{0};
    PelmoraShell shell(parts([&](EngineBridge& b, RecordTable&) {
        std::uint16_t k;
        std::uint16_t count = 0;
        while ((k = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0)) == 0xFF) {
            ++polls;
            b.bios_request(REQ_GET_SELECTED_LINE, ++count, 0);
        }
        key = k;
    }));
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    manual.fire_timers();  // the bridge
    ASSERT_NE(shell.bridge(), nullptr);
    int window_requests = 0;
    const auto give_up = platform::monotonic_ms() + 120000;
    // Until the engine has reported 200 polls without a key with request 32.
    while (shell.bridge()->idle_polls() < 200 && platform::monotonic_ms() < give_up) {
        const int ran = manual.run_posted();
        window_requests += ran;
        if (ran == 0) std::this_thread::yield();
    }
    ASSERT_GE(shell.bridge()->idle_polls(), 200);
    // Two requests a poll would be 400; the window side is asked only every few dozen polls.
    EXPECT_LT(window_requests, 40) << "of " << polls.load() << " polls";
    shell.doc().PutKey('Q');
    while (!shell.closed() && platform::monotonic_ms() < give_up) {
        if (manual.run_posted() == 0) std::this_thread::yield();
    }
    ASSERT_TRUE(shell.closed());
    EXPECT_EQ(key, 'Q');
}

// The link lost while the engine idles at the sign-on: the document's byte 96 reaches the engine
// at its next poll although its idle polls were answered on its side, and after the reconnection
// the four digits of a sign-on come after it, in order, none lost and none doubled.
TEST_F(ShellKeyWaitTest, AfterALinkLossTheLossKeyAndThenFourDigitsReachAnIdleEngine) {
    testing::Host server("127.0.0.1", port);
    testing::Host second("127.0.0.3", port);
    host_list_on_share("127.0.0.1", "127.0.0.3\r\n");
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    KeyViewState key_view;
    BridgeState state;
    ServiceContext service;
    RequestDispatcher dispatcher(DispatchContext{*doc, window, key_view, state, clock, service, trace, [] {}});
    SteadyBridgeClock steady;
    PmBios bios(loop, steady, dispatcher, &trace);
    bios.set_key_arrival(&doc->input().arrival());
    std::mutex m;
    std::vector<int> keys;
    std::atomic<int> polls{0};
    bios.StartEngine(
        [&](EngineBridge& b) {
            std::uint16_t count = 0;
            for (;;) {
                const std::uint16_t k = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
                if (k == 0xFF) {
                    ++polls;
                    b.bios_request(REQ_GET_SELECTED_LINE, ++count, 0);
                    continue;
                }
                count = 0;
                std::lock_guard lock(m);
                keys.push_back(k);
            }
        },
        [] {});
    auto run_until = [&](const std::function<bool()>& done) {
        const auto give_up = platform::monotonic_ms() + 60000;
        while (!done() && platform::monotonic_ms() < give_up) loop.run_once(5);
        return done();
    };
    auto seen = [&] {
        std::lock_guard lock(m);
        return keys;
    };
    // Idle long enough that its polls stay on its side.
    ASSERT_TRUE(run_until([&] { return polls > 3 * PmBios::kQuietAnswersBetweenLooks; }));
    server.last().close();
    server.stop_listening();
    ASSERT_TRUE(run_until([&] { return doc->server_name() == "127.0.0.3" && !seen().empty(); }));
    EXPECT_EQ(seen(), std::vector<int>{96});
    ASSERT_TRUE(second.accept());
    const int polls_before = polls;
    ASSERT_TRUE(run_until([&] { return polls > polls_before + 3 * PmBios::kQuietAnswersBetweenLooks; }));
    for (std::uint8_t d : {'1', '0', '0', '1'}) doc->PutKey(d);
    ASSERT_TRUE(run_until([&] { return seen().size() >= 5; }));
    loop.run_for(50);
    EXPECT_EQ(seen(), (std::vector<int>{96, '1', '0', '0', '1'}));
    bios.StopEngine();
}

}  // namespace
}  // namespace pos::shell
