// The manager's clock changes on terminal 4 against the demo site's real TKV_TS and TKV_FS, the
// engine on a scripted bridge and a clock pinned at Friday 1 March 2024, 10:00: manager 9999 clocks
// server 1004 on at 08:30 (choice 12), then off at 10:00 (choice 11), and edits his week (choice
// 3). The file server then holds the time record clocked out, ORDER.QUE one checkout record (kind
// '7') and one shift record (kind '2'); the schedule's write adds no shift.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/labor/time_clock_actions.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

class ManagerClockE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site()); }
};

TEST_F(ManagerClockE2E, TheManagerClocksAServerOnAndOffAndEditsHisWeek) {
    ASSERT_NO_FATAL_FAILURE(sign_on_manager_9999());
    ASSERT_NO_FATAL_FAILURE(clock_off_if_on("1004"));
    const std::size_t shifts = queued_records('2').size();
    const std::size_t checkouts = queued_records('7').size();

    run_manager_clock(12,
                      "1004"
                      "0830"
                      "0301"
                      "\x14");
    std::string time = stored_record("191004");
    EXPECT_EQ(record_word(time, 244), 830);
    EXPECT_EQ(record_word(time, 248), 301);
    EXPECT_EQ(record_word(time, 82), 0);
    EXPECT_EQ(record_word(time, 84), 5);
    EXPECT_EQ(record_word(stored_record("191004            0002"), 84), 5);

    bridge.clear_calls();
    run_manager_clock(11,
                      "1004"
                      "1000"
                      "0301"
                      "\x14");
    time = stored_record("191004");
    EXPECT_EQ(record_word(time, 246), 1000);
    EXPECT_EQ(record_word(time, 250), 301);
    EXPECT_EQ(record_word(time, 82), 1);
    EXPECT_EQ(record_word(time, 242), 130);  // 08:30 to 10:00
    EXPECT_EQ(record_word(stored_record("191004            0002"), 84), 0);
    EXPECT_EQ(queued_records('2').size(), shifts + 1);
    ASSERT_EQ(queued_records('7').size(), checkouts + 1);
    EXPECT_EQ(queued_records('7').back().substr(17, 4), "1004");
    // The employee's checkout slip went to the printer.
    EXPECT_NE(decode_tape(print_tape(bridge)).find("1004"), std::string::npos);
    // The manager's own record is back in the operator record area.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 6), "199999");

    // Monday 09:00-17:00, then '!' ends the week: only the schedule changes, no shift is added.
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.type(
        "1004"
        "0900"
        "1700"
        "!"
        "\x14");
    run_time_and_attendance(engine, 3);
    const std::string edited = stored_record("191004");
    EXPECT_EQ(record_word(edited, 96), 900);
    EXPECT_EQ(record_word(edited, 98), 1700);
    EXPECT_EQ(record_word(edited, 82), 1);
    EXPECT_EQ(edited.substr(100, 156), time.substr(100, 156));
    EXPECT_EQ(queued_records('2').size(), shifts + 1);

    // Choice 4 for Monday: the employee report lists the employees from the lowest number; the
    // first with a usable number (1001) gets 10:00-18:00 by key 6, CLEAR goes back to the day
    // prompt and CLEAR leaves.
    bridge.type(
        "1"
        "\n\n\n\n\n\n"
        "\x06"
        "1000"
        "1800"
        "\x14"
        "\x14");
    // The file server names the report file by its own day: the engine reads the clock's.
    clock = testing::FakeEngineClock::now();
    run_time_and_attendance(engine, 4);
    EXPECT_EQ(bridge.keys_left(), 0u);
    const std::string first = stored_record("191001");
    EXPECT_EQ(record_word(first, 96), 1000);
    EXPECT_EQ(record_word(first, 98), 1800);
    EXPECT_EQ(record_word(stored_record("191002"), 96), 0);
    EXPECT_EQ(queued_records('2').size(), shifts + 1);
}

}  // namespace
}  // namespace pos::engine
