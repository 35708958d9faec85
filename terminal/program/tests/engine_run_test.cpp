// The engine as the program runs it on its engine thread: program load on the program's shared
// record tables, then the main loop, which reads keys until the window side closes.
#include "terminal/program/engine_run.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstring>
#include <string>

#include "terminal/engine/core/working_tables.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/testsupport/scripted_bridge.h"

namespace pos::shell {
namespace {

TEST(TerminalEngine, LoadsOnTheProgramsTablesThenRunsTheMainLoopUntilTheWindowSideCloses) {
    engine::testing::ScriptedBridge bridge;
    engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    RecordTable tables;
    bridge.answer_always(REQ_GET_TERMINAL_NUMBER, 5);
    // Without a server every record is missing; the operator goes on past each box.
    bridge.answer_always(REQ_ASK_OK_CANCEL, 1);
    // Keys for the main loop: a key it ignores, then nothing until the windows close. (The load
    // polls keys too, for CLEAR while a document read fails.)
    bridge.on_request = [](engine::testing::ScriptedBridge& b, const engine::testing::BridgeCall& call) {
        if (call.code == REQ_RELEASE_CONCURRENCY) {
            b.type(std::string(1, '\x1b'));
            b.stop_after_empty_reads(5);
        }
    };
    EXPECT_THROW(run_terminal_engine(bridge, tables, clock), engine_abort);

    // Program load ran to its end, and the main loop read the keys after it.
    int released = -1;
    int first_key_after = -1;
    const auto& calls = bridge.calls();
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        if (calls[static_cast<std::size_t>(i)].code == REQ_RELEASE_CONCURRENCY) released = i;
        if (released >= 0 && first_key_after < 0 &&
            calls[static_cast<std::size_t>(i)].code == REQ_GET_INPUT_BYTE)
            first_key_after = i;
    }
    ASSERT_GE(released, 0);
    EXPECT_GT(first_key_after, released);
    EXPECT_EQ(bridge.keys_left(), 0u);
    // The loop's prompt went to line 1 after the load.
    EXPECT_GT(bridge.count(REQ_TOP_FIELD_TEXT_1), 0);

    // The messages the load stored are in the program's tables, where the window side reads them.
    char message[20] = {};
    access_record_table(tables, kTableRead, 79, kMessageTable, message);
    EXPECT_EQ(std::string(message, 18), "Trns Limit--Tender");
}

// The window side reads the engine's own stores (the loyalty panel its discount definitions) while
// the engine waits on a request: the engine's tables are there from its start to its end only.
TEST(TerminalEngine, PublishesItsWorkingTablesWhileItRuns) {
    engine::testing::ScriptedBridge bridge;
    RecordTable tables;
    bridge.answer_always(REQ_GET_TERMINAL_NUMBER, 5);
    bridge.answer_always(REQ_ASK_OK_CANCEL, 1);
    std::atomic<engine::WorkingTables*> published{nullptr};
    engine::WorkingTables* seen = nullptr;
    std::string definition;
    bridge.on_request = [&](engine::testing::ScriptedBridge& b, const engine::testing::BridgeCall& call) {
        if (call.code != REQ_RELEASE_CONCURRENCY) return;
        seen = published.load();
        if (seen) {
            char record[128];
            std::memset(record, ' ', sizeof record);
            std::memcpy(record + 3, "07", 2);
            seen->write(engine::Role::kDiscountDefinitions, 99, record);
            char back[128] = {};
            seen->read(engine::Role::kDiscountDefinitions, 99, back);
            definition.assign(back + 3, 2);
        }
        b.stop_after_empty_reads(5);
    };
    EXPECT_THROW(run_terminal_engine(bridge, tables, published), engine_abort);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(definition, "07");
    EXPECT_EQ(published.load(), nullptr);
}

// A terminal idles most of the day: its key polls leave nothing behind. The engine as the program
// builds it keeps only the latest calls of its seams (the key reader asks two on every poll), so
// fifty thousand idle polls hold the heap where the first thousand left it.
TEST(TerminalEngine, IdleKeyPollsDoNotGrowTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no count that mallinfo2 reports";
#endif
    engine::testing::ScriptedBridge bridge;
    engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    RecordTable tables;
    bridge.answer_always(REQ_GET_TERMINAL_NUMBER, 5);
    bridge.answer_always(REQ_ASK_OK_CANCEL, 1);
    constexpr int kPolls = 50000;
    int polls = 0;
    std::size_t heap_at_1000 = 0;
    std::size_t heap_at_end = 0;
    bridge.on_request = [&](engine::testing::ScriptedBridge& b, const engine::testing::BridgeCall& call) {
        if (call.code == REQ_RELEASE_CONCURRENCY) {
            // The load is done: from here on the bridge keeps nothing of its own.
            b.set_recording(false);
            b.stop_after_empty_reads(kPolls);
            polls = 0;
        }
        if (call.code != REQ_GET_INPUT_BYTE) return;
        ++polls;
        if (polls == 1000) heap_at_1000 = mallinfo2().uordblks;
        if (polls == kPolls - 1) heap_at_end = mallinfo2().uordblks;
    };
    EXPECT_THROW(run_terminal_engine(bridge, tables, clock), engine_abort);
    ASSERT_GT(heap_at_1000, 0u);
    ASSERT_GT(heap_at_end, 0u);
    // Kept calls cost about 150 bytes each: 98 000 of them would be near 15 MB.
    EXPECT_LT(heap_at_end, heap_at_1000 + 256 * 1024) << "the heap grew by " << (heap_at_end - heap_at_1000)
                                                      << " bytes over " << kPolls - 1000 << " idle polls";
}

}  // namespace
}  // namespace pos::shell
