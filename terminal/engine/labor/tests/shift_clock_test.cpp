// The order-screen clock-in and clock-out of operator 1045 on a pinned clock (Friday 1 March
// 2024, 10:00): the time record "191045" as the file server stores it after the clock action, the
// operator record "191045            0002" written back, the checkout slips on the tape, and the
// write that is read back and written again when another terminal changed the record in between.
#include "terminal/engine/labor/shift_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/labor/tests/time_record_checks.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

const std::string kTimeKey = "191045";
const std::string kSalesKey = "191045            0002";

// The peer, with a hook after each write of the time record (another terminal's write between
// this terminal's write and its read-back).
class ClockPeer : public testing::OrderPeer {
  public:
    std::function<void(int write)> after_time_write;
    int time_writes = 0;
    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override {
        const std::uint16_t result = OrderPeer::request1(function, data, length, head, reply);
        const auto* bytes = static_cast<const char*>(data);
        if (function == 9 && length >= 258 && std::string(bytes, 22) == padded(kTimeKey)) {
            ++time_writes;
            if (after_time_write) after_time_write(time_writes);
        }
        return result;
    }
};

void put16(std::string& data, int at, int value) {
    data[static_cast<std::size_t>(at - 22)] = static_cast<char>(value & 0xFF);
    data[static_cast<std::size_t>(at - 21)] = static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& data, int at, std::int32_t value) {
    for (int i = 0; i < 4; ++i) data[static_cast<std::size_t>(at - 22 + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class ShiftClockTest : public EngineTest {
  protected:
    ShiftClockTest() {
        bridge.set_host(&peer);
        time_data.assign(234, '\0');
        time_data.replace(0, 24, "SMITH JOHN              ");
        time_data.replace(24, 12, "SMITH       ");
        put16(time_data, 70, 2);       // primary job
        put16(time_data, 74, 1);       // class
        put16(time_data, 82, 1);       // off shift
        put32(time_data, 86, 1250);    // primary rate
        put16(time_data, 238, 3000);   // week hours 30:00
        put16(time_data, 240, 800);    // day hours 08:00
        put16(time_data, 244, 900);    // in 09:00 on 29 February
        put16(time_data, 246, 1700);   // out 17:00
        put16(time_data, 248, 229);
        put16(time_data, 250, 229);
        put16(time_data, 252, 1);      // that day ended
        sales_data.assign(234, '\0');
        sales_data.replace(24, 6, "SMITH ");
        put16(sales_data, 74, 1);
        put16(sales_data, 84, 0);      // not clocked in
        put32(sales_data, 146, 12345); // sales
        put16(sales_data, 152, -12);   // a closed order of the day
    }

    void store() {
        peer.put(kTimeKey, time_data, 4);
        peer.put(kSalesKey, sales_data, 5);
        std::memcpy(engine.state.orders.employee, peer.record(kSalesKey).data(), 258);
    }
    std::int16_t time_word(int at) const { return platform::get_i16(peer.record(kTimeKey).data() + at); }
    std::int32_t time_long(int at) const { return platform::get_i32(peer.record(kTimeKey).data() + at); }
    std::int16_t sales_word(int at) const { return platform::get_i16(peer.record(kSalesKey).data() + at); }

    std::int16_t run(std::int16_t kind) {
        store();
        std::int16_t result = -1;
        run_tip_declaration_run(engine, kind, result);
        return result;
    }
    // A clock-in on the pinned Friday from the shift of 29 February, answered OK.
    std::int16_t clock_in() {
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
        return run(1);
    }
    // A clock-out at 10:00 of a shift that began at 09:00 today.
    std::int16_t clock_out(bool ends_day) {
        put16(time_data, 82, 0);
        put16(time_data, 84, 5);
        put16(time_data, 244, 900);
        put16(time_data, 248, 301);
        put16(time_data, 246, 0);
        put16(time_data, 250, 0);
        put16(sales_data, 84, 1);
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
        bridge.answer(shell::REQ_ASK_YES_NO, ends_day ? 6 : 7);
        return run(2);
    }
    int slips() const {
        const std::string tape = print_tape(bridge);
        int n = 0;
        for (std::size_t at = tape.find(" 1045 SMITH"); at != std::string::npos; at = tape.find(" 1045 SMITH", at + 1)) ++n;
        return n;
    }

    ClockPeer peer;
    std::string time_data;
    std::string sales_data;
};

TEST_F(ShiftClockTest, AClockInStartsTheShiftAndClocksTheOperatorIn) {
    ASSERT_EQ(clock_in(), 1);
    testing::expect_clocked_in(peer.record(kTimeKey).data(), 1000, 301, 5);  // Friday
    EXPECT_EQ(time_word(214), 2);     // the primary job worked
    EXPECT_EQ(time_long(210), 1250);  // at the primary rate
    // Another day of the same week: the day starts at 0, the week keeps its hours.
    EXPECT_EQ(time_word(240), 0);
    EXPECT_EQ(time_word(238), 3000);
    // The last working day had ended: the operator record's day fields start again.
    EXPECT_EQ(sales_word(84), 1);
    EXPECT_EQ(sales_word(152), 0);
    EXPECT_EQ(platform::get_i32(peer.record(kSalesKey).data() + 146), 12345);  // kept: its zero word is 0
}

TEST_F(ShiftClockTest, TheDayAndWeekHoursStartAgainByDateAndWeek) {
    struct Case {
        int date_in;
        bool day_kept;
        bool week_kept;
    } const cases[] = {
        {301, true, true},    // already in today
        {229, false, true},   // Thursday of this week
        {226, false, true},   // Monday of this week
        {225, false, false},  // the Sunday before
        {223, false, false},  // a week ago on the same weekday
        {1231, false, false}, // the year before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date_in);
        put16(time_data, 248, c.date_in);
        put16(time_data, 250, c.date_in);
        bridge.clear_calls();
        ASSERT_EQ(clock_in(), 1);
        EXPECT_EQ(time_word(240), c.day_kept ? 800 : 0);
        EXPECT_EQ(time_word(238), c.week_kept ? 3000 : 0);
    }
}

TEST_F(ShiftClockTest, AJobTypedAtClockInIsWorkedAtItsRate) {
    put16(time_data, 186, 5);  // job 5, rate 0
    put16(time_data, 188, 0);
    put16(time_data, 190, 7);  // job 7, rate 150 (tenths)
    put16(time_data, 192, 150);
    struct Case {
        const char* typed;
        int job;
        std::int32_t rate;
    } const cases[] = {{"7\r", 7, 1500}, {"5\r", 5, 1250}, {"9\r", 2, 1250}, {"\r", 2, 1250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bridge.type(c.typed);
        ASSERT_EQ(clock_in(), 1);
        EXPECT_EQ(time_word(214), c.job);
        EXPECT_EQ(time_long(210), c.rate);
    }
}

TEST_F(ShiftClockTest, NothingIsWrittenWhenTheClockActionIsRefused) {
    // Cancel at "Time In".
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    EXPECT_EQ(run(1), 2);
    EXPECT_EQ(peer.time_writes, 0);
    EXPECT_EQ(sales_word(84), 0);

    // No time record: "NO Employee time rcd".
    peer.put(kSalesKey, sales_data, 5);
    std::memcpy(engine.state.orders.employee, peer.record(kSalesKey).data(), 258);
    testing::OrderPeer bare;
    bare.put(kSalesKey, sales_data, 5);
    bridge.set_host(&bare);
    std::int16_t result = -1;
    run_tip_declaration_run(engine, 1, result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(bare.writes, 0);

    // Open orders at clock-out without the allowance: "ORDERS   Remain open", nothing done.
    bridge.set_host(&peer);
    put16(sales_data, 152, 12);
    bridge.clear_calls();
    EXPECT_EQ(run(2), 0);
    EXPECT_EQ(peer.time_writes, 0);
    EXPECT_EQ(bridge.calls_of(shell::REQ_MESSAGE_BOX).size(), 1u);
}

TEST_F(ShiftClockTest, ABreakPrintsOneSlipAndKeepsTheDayFieldsAtTheNextClockIn) {
    ASSERT_EQ(clock_out(false), 1);
    EXPECT_EQ(time_word(82), 1);
    EXPECT_EQ(time_word(246), 1000);
    EXPECT_EQ(time_word(250), 301);
    EXPECT_EQ(time_word(252), 0);
    EXPECT_EQ(time_word(242), 100);   // 09:00 to 10:00
    EXPECT_EQ(time_word(240), 900);   // 08:00 + 01:00, once
    EXPECT_EQ(time_word(238), 3100);
    EXPECT_EQ(time_long(206), 12345); // the sales at clock-out
    EXPECT_EQ(sales_word(84), 0);
    EXPECT_EQ(slips(), 1);
    EXPECT_NE(print_tape(bridge).find("-Temp Time slip for BREAK-"), std::string::npos);

    // Back from the break: the day fields of the operator record stay.
    time_data.assign(reinterpret_cast<const char*>(peer.record(kTimeKey).data()) + 22, 234);
    sales_data.assign(reinterpret_cast<const char*>(peer.record(kSalesKey).data()) + 22, 234);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    ASSERT_EQ(run(1), 1);
    EXPECT_EQ(sales_word(152), -12);
    EXPECT_EQ(sales_word(84), 1);
}

TEST_F(ShiftClockTest, TheEndOfTheDayPrintsAsManySlipsAsTheAccountabilityCodeSays) {
    struct Case {
        int code;
        int slips;
    } const cases[] = {{2, 2}, {3, 1}, {0, 0}, {1, 1}, {6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        put16(sales_data, 90, c.code);
        bridge.clear_calls();
        ASSERT_EQ(clock_out(true), 1);
        EXPECT_EQ(time_word(252), 1);
        EXPECT_EQ(slips(), c.slips);
    }
}

TEST_F(ShiftClockTest, AnotherTerminalsChangeIsKeptAndTheShiftCountsOnce) {
    // The other terminal wrote its copy (on shift, a new Monday schedule) over the clock-out: the
    // clock-out is applied again to it and written a second time.
    peer.after_time_write = [this](int write) {
        if (write != 1) return;
        std::string theirs = time_data;
        put16(theirs, 96, 700);
        put16(theirs, 98, 1500);
        peer.put(kTimeKey, theirs, 4);
    };
    ASSERT_EQ(clock_out(false), 1);
    EXPECT_EQ(peer.time_writes, 2);
    EXPECT_EQ(time_word(96), 700);
    EXPECT_EQ(time_word(98), 1500);
    EXPECT_EQ(time_word(246), 1000);
    EXPECT_EQ(time_word(240), 900);
    EXPECT_EQ(time_word(238), 3100);
}

TEST_F(ShiftClockTest, ARecordThatHoldsTheClockOutIsNotWrittenAgain) {
    // The other terminal changed only the schedule of the record that holds the clock-out.
    peer.after_time_write = [this](int write) {
        if (write != 1) return;
        std::string now(reinterpret_cast<const char*>(peer.record(kTimeKey).data()) + 22, 234);
        put16(now, 96, 700);
        peer.put(kTimeKey, now, 4);
    };
    ASSERT_EQ(clock_out(false), 1);
    EXPECT_EQ(peer.time_writes, 1);
    EXPECT_EQ(time_word(96), 700);
    EXPECT_EQ(time_word(240), 900);
}

TEST_F(ShiftClockTest, ARecordThatNeverReadsBackHoldingTheClockOutSendsTheOperatorToTheSupervisor) {
    set_message(730, "SEE SUPERVISOR to time OUT");
    peer.after_time_write = [this](int) { peer.put(kTimeKey, time_data, 4); };
    EXPECT_EQ(clock_out(false), 2);
    EXPECT_EQ(peer.time_writes, 3);
    EXPECT_NE(texts_of(shell::REQ_MESSAGE_BOX).find("SEE SUPERVISOR"), std::string::npos);
    EXPECT_EQ(sales_word(84), 1);  // the operator stays clocked in
}

// The order-open screen as the program runs it: an operator off the clock is clocked in at his
// sign-on and signs on again to reach the orders; '!' at the order number clocks him out.
TEST_F(ShiftClockTest, TheOrderOpenScreenClocksInAtSignOnAndOutOnTheTipKey) {
    bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
    };
    check_seams(engine).stop_requested = [this](Engine&) { return bridge.keys_left() == 0; };
    store();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.type(
        "10451045"
        "12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(engine.seams.log.count("run_tip_declaration"), 1);
    EXPECT_EQ(time_word(82), 0);
    EXPECT_EQ(time_word(244), 1000);
    EXPECT_EQ(sales_word(84), 1);
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");  // the second sign-on opened 12

    // Clocked in: '!' at the order number prompt clocks him out (a break).
    engine.seams.log.clear();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.answer(shell::REQ_ASK_YES_NO, 7);
    bridge.type("1045!");
    stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(engine.seams.log.count("run_tip_declaration"), 1);
    for (const auto& call : engine.seams.log.calls()) {
        if (call.name == "run_tip_declaration") {
            EXPECT_EQ(call.args, std::vector<long>{2});
        }
    }
    EXPECT_EQ(time_word(82), 1);
    EXPECT_EQ(time_word(246), 1000);
    EXPECT_EQ(sales_word(84), 0);
    EXPECT_NE(print_tape(bridge).find("-Temp Time slip for BREAK-"), std::string::npos);
}

// "Time Out" on line 1 names the clock-out while it runs: once 1045 has clocked out at the
// order prompt ('!'), ended his day and signed off, the manager (on the clock) who signs on next
// through the sign-on dialog does not find it over his own screens.
TEST_F(ShiftClockTest, TheClockOutsLineOneTextEndsWithTheClockOut) {
    set_message(173, "Time Out");
    std::string manager(234, '\0');
    manager.replace(24, 12, "MANAGER     ");
    put16(manager, 74, 9);
    put16(manager, 84, 1);  // clocked in
    peer.put("199999            0002", manager, 6);
    engine.state.orders.settings.sign_on_dialog = 1;
    const std::vector<std::string> answers = {"1045", "9999"};
    std::size_t answered = 0;
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_SIGN_ON_RESULT && answered < answers.size()) {
            b.put_bridge_text(answers[answered].data(), answers[answered].size());
            ++answered;
        }
        if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
    };
    check_seams(engine).stop_requested = [&](Engine&) {
        return bridge.keys_left() == 0 && answered == answers.size();
    };
    put16(time_data, 82, 0);
    put16(time_data, 84, 5);
    put16(time_data, 246, 0);
    put16(time_data, 250, 0);
    put16(sales_data, 84, 1);
    store();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    bridge.answer(shell::REQ_ASK_YES_NO, 6);
    bridge.type("!");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(time_word(82), 1);  // 1045 clocked out
    ASSERT_EQ(std::string(engine.state.order.employee_number, 4), "9999");
    EXPECT_EQ(std::string(engine.state.display.line1, 30).find("Time Out"), std::string::npos)
        << std::string(engine.state.display.line1, 30);
}

}  // namespace
}  // namespace pos::engine
