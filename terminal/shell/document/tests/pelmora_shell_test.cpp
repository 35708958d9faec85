#include "terminal/shell/document/pelmora_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <mutex>
#include <thread>

#include "platform/clock.h"

#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/document/tests/document_fixture.h"
#include "terminal/shell/document/tests/shell_fixture.h"
#include "terminal/shell/document/tests/scripted_server.h"

namespace pos::shell {
namespace {

using testing::DocumentTest;
using testing::Host;
using testing::ManualLoop;

class ShellTest : public testing::ShellFixture {
  protected:
    // An engine that enables the order-queue task, idles its key reader (then `idle` is set) and
    // waits for keys that never come (a question the window side answers would end the engine,
    // and with it the program, while the test runs).
    ShellParts idle_engine(std::atomic<bool>& idle) {
        return parts([&idle](EngineBridge& b, RecordTable&) {
            b.bios_request(REQ_ENABLE_ORDER_QUEUE_TASK, 0, 0);
            b.bios_request(REQ_GET_SELECTED_LINE, 500, 0);
            idle = true;
            for (;;) b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
        });
    }
    // Runs what the engine posts until `done` holds.
    bool serve_until(const std::function<bool()>& done) {
        const auto give_up = platform::monotonic_ms() + 60000;
        while (!done()) {
            if (platform::monotonic_ms() > give_up) return false;
            if (manual.run_posted() == 0) std::this_thread::yield();
        }
        return true;
    }

    // Fires the order-queue timer until the first full fetch is over; the timer's periods meanwhile
    // (none: it never ended).
    std::optional<std::vector<int>> fetch_in_steps(const OrderQueueTransfer& queue) {
        std::vector<int> periods;
        const auto give_up = platform::monotonic_ms() + 60000;
        manual.fire_timers();
        while (!queue.files_fetched()) {
            if (platform::monotonic_ms() > give_up || manual.timers.size() != 1) return std::nullopt;
            periods.push_back(manual.timers[0].ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(PelmoraShell::kCatchUpOrderQueueMs));
            manual.fire_timers();
        }
        return periods;
    }

};

TEST_F(ShellTest, TheBridgeComesTwoSecondsAfterTheStartAndTheProgramClosesWhenTheEngineEnds) {
    Host server("127.0.0.1", port);
    std::atomic<int> key{0};
    PelmoraShell shell(parts([&](EngineBridge& b, RecordTable&) {
        std::uint16_t k;
        while ((k = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0)) == 0xFF) {
        }
        key = k;
    }));
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    EXPECT_EQ(shell.bridge(), nullptr);
    ASSERT_EQ(manual.timers.size(), 1u);
    EXPECT_EQ(manual.timers[0].ms, 2000);
    shell.doc().PutKey('Q');
    manual.fire_timers();  // the key view's timer 0
    ASSERT_NE(shell.bridge(), nullptr);
    EXPECT_EQ(window.last("set_main_window_title")->text, "PELMORA");
    ASSERT_TRUE(serve_until([&] { return shell.closed(); }));
    EXPECT_EQ(key, 'Q');
    EXPECT_EQ(shell.bridge(), nullptr);
}

TEST_F(ShellTest, ASecondCopyDoesNotStart) {
    Host server("127.0.0.1", port);
    PelmoraShell first(parts(nullptr));
    ASSERT_TRUE(first.InitInstance("127.0.0.1 4"));
    PelmoraShell second(parts(nullptr));
    EXPECT_FALSE(second.InitInstance("127.0.0.1 5"));
    EXPECT_EQ(messages().back(), "PELMORA is already Running");
    // Its document never started: there is nothing of it to close.
    EXPECT_TRUE(second.closed());
    EXPECT_FALSE(first.closed());
}

// The program leaves its event loop when the shell has closed, once, and only after the engine
// and the document are done.
TEST_F(ShellTest, TheProgramHearsOfTheCloseOnceItIsDone) {
    Host server("127.0.0.1", port);
    int heard = 0;
    bool done_before = false;
    PelmoraShell* shell_seen = nullptr;
    ShellParts p = parts([](EngineBridge& b, RecordTable&) { b.bios_request(REQ_LIST_REDRAW, 0, 0); });
    p.on_closed = [&] {
        ++heard;
        done_before = shell_seen && shell_seen->bridge() == nullptr && shell_seen->doc().main_link() == nullptr;
    };
    PelmoraShell shell(std::move(p));
    shell_seen = &shell;
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    manual.fire_timers();
    ASSERT_TRUE(serve_until([&] { return shell.closed(); }));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(done_before);
    shell.Close();
    EXPECT_EQ(heard, 1);
}

// At close the engine may sit in a request that waits for the operator: it is woken with an
// abort, its thread joined, and only then are the tables it uses freed.
TEST_F(ShellTest, CloseWakesTheEngineAndFreesItsTablesOnlyAfterItsThreadEnded) {
    Host server("127.0.0.1", port);
    std::atomic<bool> waiting{false};
    std::atomic<bool> aborted{false};
    PelmoraShell shell(parts([&](EngineBridge& b, RecordTable& tables) {
        struct WritesOnTheWayOut {
            RecordTable& t;
            ~WritesOnTheWayOut() {
                std::uint8_t rec[128] = {'E'};
                access_record_table(t, kTableWrite, 1, 6, rec);
            }
        } guard{tables};
        std::uint8_t rec[128] = {'S'};
        access_record_table(tables, kTableWrite, 1, 6, rec);
        waiting = true;
        try {
            b.bios_request(REQ_ASK_YES_NO, 0, 0);
        } catch (const engine_abort&) {
            aborted = true;
            throw;
        }
    }));
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    shell.CreateBridge();
    while (!waiting || manual.pending() == 0) std::this_thread::yield();
    shell.Close();
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(shell.closed());
    EXPECT_FALSE(shell.tables().allocated());
    EXPECT_EQ(shell.doc().main_link(), nullptr);
    // What the window side still had queued finds the bridge gone.
    manual.run_posted();
}

TEST_F(ShellTest, TheOrderQueueTimerRunsTheTaskOnlyAfterRequest408) {
    Host server("127.0.0.1", port);
    std::atomic<bool> enabled{false};
    PelmoraShell shell(parts([&](EngineBridge& b, RecordTable&) {
        b.bios_request(REQ_ENABLE_ORDER_QUEUE_TASK, 0, 0);
        enabled = true;
        b.bios_request(REQ_ASK_YES_NO, 0, 0);
    }));
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    // The task's first run asks the server (which stays silent here) for its record count.
    shell.doc().main_link()->set_reply_wait_ms(50);
    const OrderQueueTransfer& queue = shell.doc().files().order_queue();
    manual.fire_timers();  // timer 0: the bridge
    ASSERT_EQ(manual.timers.size(), 1u);
    EXPECT_EQ(manual.timers[0].ms, 5000);
    // The engine's request 408 has not been carried out yet.
    manual.fire_timers();
    EXPECT_FALSE(queue.transfer_active());
    ASSERT_EQ(manual.timers.size(), 1u);
    EXPECT_EQ(manual.timers[0].ms, 6000);
    // One request at a time: the engine's next request (and its end, which closes the program)
    // stays queued.
    const auto give_up = platform::monotonic_ms() + 60000;
    while (!enabled.load() && platform::monotonic_ms() < give_up) {
        if (!manual.run_one()) std::this_thread::yield();
    }
    ASSERT_TRUE(enabled.load());
    manual.fire_timers();
    EXPECT_TRUE(queue.transfer_active());
    EXPECT_EQ(queue.position(), 0);
    shell.Close();
}

// A backlog on the server is copied in slices from the window's timer, the next slice a moment
// after the last so that the window takes its touches in between; once caught up the timer is
// back to its six seconds.
TEST_F(ShellTest, ABackloggedOrderQueueFollowsInSlicesBetweenTheWindowsEvents) {
    Host host("127.0.0.1", port);
    std::atomic<bool> idle{false};
    PelmoraShell shell(idle_engine(idle));
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(host.accept());
    std::mutex m;
    std::uint32_t count = 0;
    int records_asked = 0;
    testing::ScriptedServer server(std::move(host.last()), [&](const frames::CTermMsg& msg)
                                                               -> std::optional<std::vector<std::uint8_t>> {
        std::lock_guard lock(m);
        if (testing::is_type1(msg, 12)) return testing::short_reply();
        std::vector<std::uint8_t> data(4);
        if (testing::is_type2(msg, 20, 52)) {
            platform::put_u32(data.data(), count);
            return testing::type2_reply(msg, data);
        }
        if (!testing::is_type2(msg, 20, 50)) return std::nullopt;
        ++records_asked;
        const std::uint32_t n = platform::get_u32(msg.m_mesg + 8);
        std::vector<std::uint8_t> record(128, 0x1A);
        if (n >= 1 && n <= count) {
            char digits[12];
            std::snprintf(digits, sizeof digits, "%05u", n);
            std::memset(record.data(), ' ', record.size());
            std::memcpy(record.data(), digits + 1, 4);
            record[15] = static_cast<std::uint8_t>(digits[0]);
        }
        return testing::type2_reply(msg, record);
    });
    shell.doc().files().PrepareFolders();
    for (const char* f : {"C/Pos/Orderw.Que", "C/Pos/ORDERQ.Seq", "C/Pos/POS-B", "C/Pos/POS-B.XXX", "C/Pos/SKU-B",
                          "C/Pos/SKU-B.XXX"})
        site.write(f, std::string(128, 'x'));
    manual.fire_timers();  // the bridge
    ASSERT_TRUE(serve_until([&] { return idle.load(); }));
    const OrderQueueTransfer& queue = shell.doc().files().order_queue();
    {
        std::lock_guard lock(m);
        count = 1;
    }
    manual.fire_timers();  // the first run: the place from the server's count
    ASSERT_TRUE(queue.transfer_active());
    // The first transfer: the full fetch, in steps while the server's copies are looked at.
    ASSERT_TRUE(fetch_in_steps(queue).has_value());
    manual.fire_timers();  // the place taken again after the full fetch
    const int backlog = 3 * OrderQueueTransfer::kRecordsPerSlice + 4;
    {
        std::lock_guard lock(m);
        count = 1 + backlog;
    }
    // Slices a moment apart while behind (at most kRecordsPerSlice records each), then the six
    // seconds again.
    std::vector<int> asked;
    int next_ms = 0;
    do {
        manual.fire_timers();
        ASSERT_EQ(manual.timers.size(), 1u);
        next_ms = manual.timers[0].ms;
        std::lock_guard lock(m);
        asked.push_back(records_asked);
    } while (next_ms == PelmoraShell::kCatchUpOrderQueueMs && asked.size() < 100);
    EXPECT_EQ(next_ms, PelmoraShell::kNextOrderQueueMs);
    EXPECT_GE(asked.size(), 4u);
    for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_LE(asked[i] - (i ? asked[i - 1] : 0), OrderQueueTransfer::kRecordsPerSlice) << i;
    EXPECT_EQ(asked.back(), backlog + 1);  // records 1 (the count when the place was taken) to 1 + backlog
    shell.Close();
}

// The first transfer's full fetch waits for the server's copies on the timer's runs: the timer
// comes back a moment later while the fetch waits (the window takes its touches in between),
// and is back to its six seconds once the copies are in.
TEST_F(ShellTest, TheFirstFetchWaitsForTheServersCopiesOnTheTimersRunsAMomentApart) {
    Host host("127.0.0.1", port);
    std::atomic<bool> idle{false};
    PelmoraShell shell(idle_engine(idle));
    ASSERT_TRUE(shell.InitInstance("127.0.0.1 4"));
    ASSERT_TRUE(host.accept());
    std::atomic<int> services{0};
    testing::ScriptedServer server(std::move(host.last()), [&](const frames::CTermMsg& msg)
                                                               -> std::optional<std::vector<std::uint8_t>> {
        if (testing::is_type1(msg, 12)) {
            ++services;
            return testing::short_reply();
        }
        if (testing::is_type2(msg, 20, 52)) return testing::type2_reply(msg, std::vector<std::uint8_t>(4, 0));
        return std::nullopt;
    });
    shell.doc().files().PrepareFolders();
    for (const char* f : {"C/Pos/Orderw.Que", "C/Pos/ORDERQ.Seq", "C/Pos/POS-B", "C/Pos/POS-B.XXX", "C/Pos/SKU-B",
                          "C/Pos/SKU-B.XXX"})
        site.write(f, std::string(128, 'x'));
    manual.fire_timers();  // the bridge
    ASSERT_TRUE(serve_until([&] { return idle.load(); }));
    const OrderQueueTransfer& queue = shell.doc().files().order_queue();
    manual.fire_timers();  // the first run
    ASSERT_TRUE(queue.transfer_active());
    const auto periods = fetch_in_steps(queue);
    ASSERT_TRUE(periods.has_value());
    // Each copy is stable only across a pause of its own: the fetch took several runs, each
    // followed by the short period.
    EXPECT_GE(periods->size(), 3u);
    for (std::size_t i = 0; i < periods->size(); ++i) EXPECT_EQ((*periods)[i], PelmoraShell::kCatchUpOrderQueueMs) << i;
    EXPECT_EQ(services.load(), 3);
    EXPECT_EQ(site.read("C/RunDir/SKU-R"), std::string(128, 'x'));
    ASSERT_EQ(manual.timers.size(), 1u);
    EXPECT_EQ(manual.timers[0].ms, PelmoraShell::kNextOrderQueueMs);
    shell.Close();
}

}  // namespace
}  // namespace pos::shell
