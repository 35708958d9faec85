// Server 1004's day on the clock of terminal 4 against the demo site's real TKV_TS and TKV_FS, the
// engine on a scripted bridge and a clock pinned at Friday 1 March 2024, 10:00: he clocks in, then
// out at the end of the day with 5.00 of tips declared. The file server then holds his time record
// clocked out and his operator record with the declaration, and ORDER.QUE one checkout record
// (kind '7') and one shift record (kind '2').
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/labor/shift_clock.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

class TimeClockE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site()); }
};

TEST_F(TimeClockE2E, AServersDayEndsWithOneCheckoutAndOneShiftInTheQueue) {
    const std::string sales = stored_record("191004            0002");
    ASSERT_EQ(sales.size(), 258u);
    std::memcpy(engine.state.orders.employee, sales.data(), sales.size());
    std::memcpy(engine.state.order.employee_number, "1004", 4);

    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);  // "Time In"
    std::int16_t result = 0;
    run_tip_declaration_run(engine, 1, result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(record_word(stored_record("191004"), 82), 0);
    EXPECT_EQ(record_word(stored_record("191004"), 244), 1000);
    EXPECT_EQ(record_word(stored_record("191004            0002"), 84), 1);

    // The day's sales as the orders left them: 456.78.
    platform::put_i32(engine.state.orders.employee + 146, 45678);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);  // "Time Out"
    bridge.answer(shell::REQ_ASK_YES_NO, 6);     // the day ends
    bridge.type("5.00\r!");
    clock.advance_ms(90 * 60 * 1000);
    run_tip_declaration_run(engine, 2, result);
    ASSERT_EQ(result, 1);

    const std::string time = stored_record("191004");
    EXPECT_EQ(record_word(time, 82), 1);
    EXPECT_EQ(record_word(time, 246), 1130);
    EXPECT_EQ(record_word(time, 250), 301);
    EXPECT_EQ(record_word(time, 242), 130);  // 10:00 to 11:30
    EXPECT_EQ(record_word(time, 252), 1);
    EXPECT_EQ(platform::get_i32(reinterpret_cast<const std::uint8_t*>(time.data()) + 230), 500);
    const std::string op = stored_record("191004            0002");
    EXPECT_EQ(record_word(op, 84), 0);
    EXPECT_EQ(platform::get_i32(reinterpret_cast<const std::uint8_t*>(op.data()) + 98), 500);

    const auto checkouts = queued_records('7');
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_EQ(checkouts[0].substr(4, 4), "1130");
    EXPECT_EQ(checkouts[0].substr(17, 4), "1004");
    EXPECT_EQ(checkouts[0].substr(32, 6), "GREEN ");
    EXPECT_EQ(checkouts[0].substr(40 + 7 * 11, 7), " 456.78");  // the sales, the twelfth amount
    EXPECT_EQ(checkouts[0].substr(126, 2), "\r\n");
    EXPECT_EQ(queued_records('2').size(), 1u);
}

}  // namespace
}  // namespace pos::engine
