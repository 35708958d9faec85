#include "terminal/shell/bridge/pm_bios.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/shell/testsupport/shell_fakes.h"

namespace pos::shell {
namespace {

using testing::ManualLoop;
using testing::PinnedBridgeClock;
using testing::RecordingTrace;

class ScriptedHandler : public RequestHandler {
  public:
    DispatchOutcome dispatch(PostedRequest& r) override {
        seen.push_back(r.code);
        return on_request ? on_request(r) : DispatchOutcome{};
    }
    std::function<DispatchOutcome(PostedRequest&)> on_request;
    std::vector<RequestCode> seen;
};

class BridgeTest : public ::testing::Test {
  protected:
    ManualLoop loop;
    PinnedBridgeClock clock;
    ScriptedHandler handler;
    RecordingTrace trace;
    PmBios bios{loop, clock, handler, &trace};
};

// The posting and waits of every code, written out from the request table: a window side that
// never answers, so every posted request waits its whole time and answers 0, or, where it takes a
// key or the list's selection, that there was none.
TEST_F(BridgeTest, EveryCodeIsPostedOrNotAndWaitsItsTime) {
    constexpr std::int64_t kOperator = -1;
    struct Row {
        int first, last;
        bool posted;
        std::int64_t wait;  // ms; kOperator for a wait without end
    };
    // clang-format off
    const std::vector<Row> rows = {
        {0, 0, false, 0},          {1, 6, true, 10000},       {7, 8, true, kOperator},   {9, 9, true, 10000},
        {10, 10, true, 500},       {11, 11, true, 3000},      {12, 39, true, 10000},     {40, 47, true, kOperator},
        {48, 52, true, 10000},     {53, 53, true, kOperator}, {54, 55, true, 10000},     {56, 56, true, kOperator},
        {57, 57, true, 10},        {58, 60, true, kOperator}, {61, 63, true, 10000},     {64, 64, true, kOperator},
        {65, 68, true, 10000},     {69, 69, true, kOperator}, {70, 78, true, 10000},     {79, 79, false, 0},
        {80, 85, true, 10000},     {86, 86, false, 0},        {87, 87, true, 100000},    {88, 96, true, 10000},
        {97, 98, false, 0},        {99, 99, true, 10000},     {100, 399, false, 0},      {400, 407, true, kOperator},
        {408, 408, true, 10000},   {409, 409, true, kOperator}, {410, 411, false, 0},    {412, 412, true, 10000},
        {413, 414, true, 30000},   {415, 418, true, kOperator}, {419, 424, true, 10000}, {425, 426, true, kOperator},
        {427, 428, true, 10000},   {429, 429, false, 0},      {430, 439, true, kOperator}, {440, 499, false, 0},
        {500, 506, true, kOperator}, {507, 507, true, 10000}, {508, 509, true, kOperator},
        {510, 510, true, kOperator}, {511, 512, true, 10000}, {513, 513, true, kOperator}, {514, 519, true, 10000},
        {520, 520, true, kOperator}, {521, 528, true, 10000}, {529, 529, false, 0},      {530, 530, true, kOperator},
        {531, 533, true, 10000},   {534, 534, false, 0},      {535, 536, true, kOperator}, {537, 537, true, 10000},
        {538, 539, false, 0},
        {540, 541, true, kOperator}, {542, 542, true, 10000}, {543, 548, true, kOperator}, {549, 549, false, 0},
        {550, 550, true, kOperator}, {551, 551, true, 10000}, {552, 700, false, 0},
    };
    // clang-format on
    int checked = 0;
    for (const auto& row : rows) {
        for (int code = row.first; code <= row.last; ++code, ++checked) {
            loop.discard();
            clock.waits.clear();
            const std::int64_t before = clock.now_ms;
            const std::uint16_t none = code == REQ_GET_INPUT_BYTE ? 0xFF : code == REQ_GET_SELECTED_LINE ? 0xFFFF : 0;
            EXPECT_EQ(bios.bios_request(static_cast<RequestCode>(code), 0, 500), none) << code;
            EXPECT_EQ(loop.pending(), row.posted ? 1u : 0u) << code;
            if (!row.posted) {
                EXPECT_TRUE(clock.waits.empty()) << code;
                continue;
            }
            ASSERT_EQ(clock.waits.size(), 1u) << code;
            if (row.wait == kOperator) {
                EXPECT_FALSE(clock.waits[0].has_value()) << code << " waits for the operator";
            } else {
                EXPECT_EQ(clock.waits[0], row.wait) << code;
                EXPECT_EQ(clock.now_ms - before, row.wait) << code;
            }
        }
    }
    EXPECT_EQ(checked, 701);
    EXPECT_TRUE(handler.seen.empty());
}

TEST_F(BridgeTest, HostTransactionsWaitTenSecondsAndAnswerZeroWhenNotAnswered) {
    std::uint8_t header[8] = {};
    std::uint8_t reply[2000];
    std::uint8_t type2[8] = {0, 4, 12, 0, 0, 1, 0, 0};
    EXPECT_EQ(bios.bios_host_request(2, "x", 1, header, reply), kHostTimedOut);
    EXPECT_EQ(bios.bios_host_send_raw("x", 1, header, reply), kHostTimedOut);
    EXPECT_EQ(bios.bios_host_request8(type2, "x", 1, header, reply), kHostTimedOut);
    EXPECT_EQ(bios.bios_host_receive8(type2, nullptr, 0, header, reply), kHostTimedOut);
    EXPECT_EQ(loop.pending(), 4u);
    for (const auto& w : clock.waits) EXPECT_EQ(w, 10000);
}

TEST_F(BridgeTest, RegisteringTheBlockPostsNothing) {
    EXPECT_FALSE(bios.registered());
    EXPECT_EQ(bios.bios_request(REQ_REGISTER_BLOCK, 0x1234, 0x5678), 0);
    EXPECT_TRUE(bios.registered());
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(BridgeTest, AnAnsweredRequestReturnsItsResultAndBuffer) {
    handler.on_request = [](PostedRequest& r) {
        r.result = static_cast<std::uint16_t>(r.count + r.value);
        r.text.put("ANSWER", 6);
        return DispatchOutcome{};
    };
    clock.during_wait = [&] { loop.run_posted(); };
    bios.put_bridge_text("QUESTION", 8);
    EXPECT_EQ(bios.bios_request(REQ_FOCUS_BUTTON_VIEW, 3, 4), 7);
    char out[16] = {};
    EXPECT_EQ(bios.take_bridge_text(out, sizeof out), 6u);
    EXPECT_EQ(std::string(out), "ANSWER");
}

TEST_F(BridgeTest, ALateCompletionNeverAnswersTheNextRequest) {
    handler.on_request = [](PostedRequest& r) {
        r.result = r.code == REQ_FOCUS_BUTTON_VIEW ? 0x77 : 0x99;
        r.text.put("LATE", 4);
        return DispatchOutcome{};
    };
    bios.put_bridge_text("MINE", 4);
    // The first request's wait runs out before the window side gets to it.
    EXPECT_EQ(bios.bios_request(REQ_FOCUS_BUTTON_VIEW, 0, 0), 0);
    // The window side reaches both requests while the engine waits for the second, but only the
    // first one's completion arrives: the second request times out with 0, not the first's 0x77.
    clock.during_wait = [&] { loop.run_one(); };
    EXPECT_EQ(bios.bios_request(REQ_GET_TERMINAL_NUMBER, 0, 0), 0);
    char out[8] = {};
    bios.get_bridge_text(out, 4);
    EXPECT_EQ(std::string(out, 4), "MINE");
    // Its own completion answers it; the late one stays dropped.
    clock.during_wait = [&] { loop.run_posted(); };
    EXPECT_EQ(bios.bios_request(REQ_GET_TERMINAL_NUMBER, 0, 0), 0x99);
    EXPECT_TRUE(trace.contains("late completion"));
}

// The engine reads the answer of an expired request as what it asked for: the key byte 0 or the
// list's first line would be a key and a touch that never happened.
TEST_F(BridgeTest, AnExpiredKeyRequestLeavesTheQueuedByteInPlaceAndAnswersNothing) {
    std::deque<std::uint8_t> queue = {'K'};
    handler.on_request = [&](PostedRequest& r) {
        if (queue.empty()) {
            r.result = 0xFF;
        } else {
            r.result = queue.front();
            queue.pop_front();
        }
        return DispatchOutcome{};
    };
    EXPECT_EQ(bios.bios_request(REQ_GET_INPUT_BYTE, 0, 0), 0xFF);
    EXPECT_EQ(bios.bios_request(REQ_GET_SELECTED_LINE, 0, 0), 0xFFFF);
    loop.run_posted();
    EXPECT_TRUE(handler.seen.empty());
    ASSERT_EQ(queue.size(), 1u);
    clock.during_wait = [&] { loop.run_posted(); };
    EXPECT_EQ(bios.bios_request(REQ_GET_INPUT_BYTE, 0, 0), 'K');
    EXPECT_TRUE(clock.pauses.empty());
    // An empty queue: the engine pauses a moment before its next poll.
    EXPECT_EQ(bios.bios_request(REQ_GET_INPUT_BYTE, 0, 0), 0xFF);
    EXPECT_EQ(clock.pauses, std::vector<int>{PmBios::kEmptyQueuePauseMs});
}

TEST_F(BridgeTest, AHandlerThatRunsTheLoopNeverRunsASecondRequestInsideTheFirst) {
    std::vector<std::string> order;
    handler.on_request = [&](PostedRequest& r) {
        order.push_back("start " + std::to_string(r.code));
        if (r.code == REQ_MESSAGE_BOX) loop.run_posted();  // a modal dialog's own loop
        order.push_back("end " + std::to_string(r.code));
        return DispatchOutcome{};
    };
    // The message box waits for the operator; the engine gives up on it here (pinned clock) and
    // asks something else, which is queued behind it.
    EXPECT_EQ(bios.bios_request(REQ_MESSAGE_BOX, 0, 0), 0);
    EXPECT_EQ(bios.bios_request(REQ_FOCUS_BUTTON_VIEW, 0, 0), 0);
    loop.run_posted();
    EXPECT_EQ(order, (std::vector<std::string>{"start 47", "end 47", "start 30", "end 30"}));
}

TEST_F(BridgeTest, APauseRequestCompletesWhenItsTimeIsUp) {
    handler.on_request = [](PostedRequest& r) {
        return r.code == REQ_SLEEP_200 ? DispatchOutcome{200} : DispatchOutcome{};
    };
    clock.during_wait = [&] {
        loop.run_posted();
        ASSERT_EQ(loop.timers.size(), 1u);
        EXPECT_EQ(loop.timers[0].ms, 200);
        loop.fire_timers();
    };
    EXPECT_EQ(bios.bios_request(REQ_SLEEP_200, 0, 0), 0);
    EXPECT_FALSE(trace.contains("late completion"));
}

TEST_F(BridgeTest, HostReplyReachesTheEngineOnlyFromACompletionInTime) {
    handler.on_request = [](PostedRequest& r) {
        r.host.reply_header = {3, 1, 0, 2, 0};
        r.host.reply_data[0] = 'O';
        r.host.reply_data[1] = 'K';
        r.host.ok = true;
        return DispatchOutcome{};
    };
    std::uint8_t header[5];
    std::memset(header, ':', sizeof header);
    std::vector<std::uint8_t> reply(kHostReplyLimit, ':');
    // Not answered in time: the late reply does not land in the engine's areas.
    EXPECT_EQ(bios.bios_host_request(2, "17004", 5, header, reply.data()), kHostTimedOut);
    loop.run_posted();
    EXPECT_EQ(header[0], ':');
    EXPECT_EQ(reply[0], ':');
    clock.during_wait = [&] { loop.run_posted(); };
    EXPECT_EQ(bios.bios_host_request(2, "17004", 5, header, reply.data()), kHostDone);
    EXPECT_EQ(std::vector<std::uint8_t>(header, header + 5), (std::vector<std::uint8_t>{3, 1, 0, 2, 0}));
    EXPECT_EQ(reply[0], 'O');
    EXPECT_EQ(reply[1], 'K');
    // Beyond what a reply can reach the engine's area stays as it was.
    EXPECT_EQ(reply[1500], ':');
    // A transaction the window side could not carry out.
    handler.on_request = [](PostedRequest&) { return DispatchOutcome{}; };
    EXPECT_EQ(bios.bios_host_request(2, "17004", 5, header, reply.data()), kHostNotDone);
    std::uint8_t header8[8] = {0, 4, 20, 52, 0, 1, 0, 0};
    EXPECT_EQ(bios.bios_host_request8(header8, "x", 1, header8, reply.data()), kHost8NotDone);
}

// The engine thread at close: woken from a wait without end, it leaves through engine_abort and
// the thread is joined; the end-of-engine call (which closes the program) is not made then.
TEST(BridgeEngineThread, CloseAbortsTheEngineAtItsRequestAndJoinsItsThread) {
    ManualLoop loop;
    SteadyBridgeClock clock;
    ScriptedHandler handler;
    PmBios bios(loop, clock, handler);
    std::atomic<bool> aborted{false};
    std::atomic<bool> ended_by_itself{false};
    std::atomic<int> requests{0};
    bios.StartEngine(
        [&](EngineBridge& b) {
            try {
                ++requests;
                b.bios_request(REQ_MESSAGE_BOX, 0, 0);  // waits for the operator
            } catch (const engine_abort&) {
                aborted = true;
                throw;
            }
        },
        [&] { ended_by_itself = true; });
    while (loop.pending() == 0) std::this_thread::yield();
    bios.StopEngine();
    EXPECT_FALSE(bios.engine_running());
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(ended_by_itself);
    EXPECT_TRUE(bios.registered());
    EXPECT_EQ(requests, 1);
}

TEST(BridgeEngineThread, TheEngineRunsBelowTheWindowThread) {
    ManualLoop loop;
    SteadyBridgeClock clock;
    ScriptedHandler handler;
    PmBios bios(loop, clock, handler);
    const int window = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    std::atomic<int> engine{-100};
    std::atomic<bool> ended{false};
    bios.StartEngine([&](EngineBridge&) { engine = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); },
                     [&] { ended = true; });
    while (!ended) std::this_thread::yield();
    EXPECT_EQ(engine, std::min(19, window + PmBios::kEngineNiceSteps));
}

TEST(BridgeEngineThread, AnEngineThatReturnsAsksTheProgramToClose) {
    ManualLoop loop;
    SteadyBridgeClock clock;
    ScriptedHandler handler;
    std::atomic<bool> ended{false};
    {
        PmBios bios(loop, clock, handler);
        bios.StartEngine([](EngineBridge&) {}, [&] { ended = true; });
        while (!ended) std::this_thread::yield();
    }
    EXPECT_TRUE(ended);
}

TEST(BridgeEngineThread, RequestNinetyNineWakesTheEngineWithAnAbort) {
    ManualLoop loop;
    SteadyBridgeClock clock;
    ScriptedHandler handler;
    PmBios bios(loop, clock, handler);
    handler.on_request = [&](PostedRequest& r) {
        if (r.code == REQ_ABORT) bios.RequestAbort();
        return DispatchOutcome{};
    };
    std::atomic<bool> ended{false};
    std::atomic<bool> aborted{false};
    bios.StartEngine(
        [&](EngineBridge& b) {
            try {
                b.bios_request(REQ_ABORT, 0, 0);
            } catch (const engine_abort&) {
                aborted = true;
                throw;
            }
        },
        [&] { ended = true; });
    while (!ended) loop.run_posted();
    EXPECT_TRUE(aborted);
}

}  // namespace
}  // namespace pos::shell
