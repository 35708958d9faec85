// The manager's clock actions on a pinned clock (Friday 1 March 2024, 10:00): `*Tim` through the
// items' seam as the special-function key reaches it, and the time-and-attendance screen's
// choices 3, 10, 11 and 12 for employee 1045, with manager 1001 signed on. The time record
// "191045" and the sales record "191045            0002" are read back as the file server
// stores them.
#include "terminal/engine/labor/time_clock_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/labor/tests/time_record_checks.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/testsupport/time_queue_peer.h"

namespace pos::engine {
namespace {
namespace clock_actions_test {

const std::string kTimeKey = "191045";
const std::string kSalesKey = "191045            0002";
const std::string kManagerKey = "191001            0002";

void set16(std::string& data, int at, int value) {
    data[static_cast<std::size_t>(at - 22)] = static_cast<char>(value & 0xFF);
    data[static_cast<std::size_t>(at - 21)] = static_cast<char>((value >> 8) & 0xFF);
}
void set32(std::string& data, int at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        data[static_cast<std::size_t>(at - 22 + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class ManagerClockTest : public EngineTest {
  protected:
    ManagerClockTest() {
        bridge.set_host(&peer);
        bridge.stop_after_empty_reads(200);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        time_data.assign(234, '\0');
        time_data.replace(0, 24, "SMITH JOHN              ");
        time_data.replace(24, 12, "SMITH       ");
        set16(time_data, 70, 2);  // primary job
        set16(time_data, 72, 7);  // the rest of the job block
        set16(time_data, 74, 1);  // class
        set16(time_data, 80, 33);
        set32(time_data, 86, 1250);  // primary rate
        set16(time_data, 100, 800);  // Tuesday 08:00-16:00
        set16(time_data, 102, 1600);
        set32(time_data, 230, 500);   // declared tips
        set32(time_data, 234, 300);   // allocated tips
        set16(time_data, 238, 3000);  // week hours 30:00
        set16(time_data, 240, 200);   // day hours 02:00
        sales_data.assign(234, '\0');
        sales_data.replace(0, 24, "SMITH JOHN              ");
        sales_data.replace(24, 12, "SMITH       ");
        set16(sales_data, 74, 1);
        set32(sales_data, 98, 700);     // tips reported
        set32(sales_data, 146, 12345);  // sales
        set16(sales_data, 152, -12);    // a closed order of the day
        set16(sales_data, 86, 4);
        manager_data.assign(234, '\0');
        manager_data.replace(0, 24, "BOSS                    ");
        set16(manager_data, 74, 9);
        manager_data[62 - 22] = '9';
    }
    // On shift since 09:00 today.
    void on_shift() {
        set16(time_data, 82, 0);
        set16(time_data, 246, 0);
        set16(time_data, 250, 0);
        set16(time_data, 84, 5);
        set16(time_data, 244, 900);
        set16(time_data, 248, 301);
    }
    // Off shift since 29 February 09:00-17:00.
    void off_shift() {
        set16(time_data, 82, 1);
        set16(time_data, 244, 900);
        set16(time_data, 246, 1700);
        set16(time_data, 248, 229);
        set16(time_data, 250, 229);
        set16(time_data, 242, 800);
    }
    void store(const std::string& operator_key) {
        peer.put(kTimeKey, time_data, 4);
        peer.put(kSalesKey, sales_data, 5);
        peer.put(kManagerKey, manager_data, 6);
        std::memcpy(engine.state.orders.employee, peer.record(operator_key).data(), 258);
        engine.state.order.employee_level = operator_key == kManagerKey ? 9 : 0;
        std::memset(saved_area, 0x5A, sizeof saved_area);
        engine.state.tables.write_bytes(Role::kManagerSignInSave, 0, 258, saved_area);
        writes_before = peer.writes;
    }
    void run_choice(std::int16_t choice, const std::string& keys) {
        store(kManagerKey);
        bridge.type(keys);
        run_time_and_attendance(engine, choice);
    }
    int writes() const { return peer.writes - writes_before; }
    std::int16_t time_word(int at) const { return platform::get_i16(peer.record(kTimeKey).data() + at); }
    std::int32_t time_long(int at) const { return platform::get_i32(peer.record(kTimeKey).data() + at); }
    std::int16_t sales_word(int at) const { return platform::get_i16(peer.record(kSalesKey).data() + at); }
    std::int32_t sales_long(int at) const { return platform::get_i32(peer.record(kSalesKey).data() + at); }
    std::string time_bytes(int from, int to) const {
        const auto& r = peer.record(kTimeKey);
        return std::string(reinterpret_cast<const char*>(r.data()) + from,
                           static_cast<std::size_t>(to - from));
    }
    bool boxed(const std::string& text) const {
        return texts_of(shell::REQ_MESSAGE_BOX).find(text) != std::string::npos;
    }

    testing::TimeQueuePeer peer;
    std::string time_data;
    std::string sales_data;
    std::string manager_data;
    std::uint8_t saved_area[258];
    int writes_before = 0;
};

// ---- *Tim ----

TEST_F(ManagerClockTest, TimWithoutAManagerLeavesBeforeTheRecordIsRead) {
    off_shift();
    store(kSalesKey);
    peer.requests_by_function.clear();
    bridge.type("\x14");  // CLEAR at the manager's card prompt
    clock_in_out(engine);
    EXPECT_TRUE(peer.requests_by_function.empty());
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0);
}

TEST_F(ManagerClockTest, TimClocksTheOperatorInAndOutUnderAManagersApproval) {
    // Clock-in: a new shift from now; the hours stay as they were.
    off_shift();
    store(kSalesKey);
    engine.state.orders.manager_mode = 9;  // *Mgr signed a manager in
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    clock_in_out(engine);
    EXPECT_EQ(texts_of(shell::REQ_ASK_OK_CANCEL).substr(0, 21), "[Now OFF->ON  Allowed");
    ASSERT_EQ(writes(), 1);
    testing::expect_clocked_in(peer.record(kTimeKey).data(), 1000, 301, 5);  // Friday
    EXPECT_EQ(time_word(242), 0);
    EXPECT_EQ(time_long(230), 0);
    EXPECT_EQ(time_long(234), 0);
    EXPECT_EQ(time_word(240), 200);
    EXPECT_EQ(time_word(238), 3000);
    EXPECT_EQ(time_bytes(214, 226), time_bytes(70, 82));
    EXPECT_EQ(engine.state.orders.manager_mode, 0);  // the approval ends with the action

    // Clock-out at 10:00 of the shift begun at 09:00: one hour, added once to the day and week.
    on_shift();
    store(kSalesKey);
    engine.state.orders.manager_mode = 9;
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    clock_in_out(engine);
    ASSERT_EQ(writes(), 1);
    EXPECT_EQ(time_word(246), 1000);
    EXPECT_EQ(time_word(250), 301);
    EXPECT_EQ(time_word(82), 1);
    EXPECT_EQ(time_word(84), 0);
    EXPECT_EQ(time_word(242), 100);
    EXPECT_EQ(time_word(240), 300);
    EXPECT_EQ(time_word(238), 3100);
    EXPECT_EQ(time_bytes(214, 226), time_bytes(70, 82));

    // Cancel writes nothing.
    on_shift();
    store(kSalesKey);
    engine.state.orders.manager_mode = 9;
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    clock_in_out(engine);
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(time_word(246), 0);
}

TEST_F(ManagerClockTest, TheTimKeyClocksTheOperatorInThroughTheSpecialFunctions) {
    off_shift();
    store(kSalesKey);
    engine.state.orders.manager_mode = 9;
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    std::memcpy(engine.state.item.digits + 6, "*Tim    ", 8);
    double amount_out = -1;
    std::int16_t result = -1;
    dispatch_special_function(engine, 5, 0, amount_out, result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(writes(), 1);
    EXPECT_EQ(time_word(244), 1000);
    EXPECT_EQ(time_word(82), 0);
}

TEST_F(ManagerClockTest, TimWithoutATimeRecordTellsAndLeaves) {
    store(kManagerKey);  // the manager himself: no "191001" record
    clock_in_out(engine);
    EXPECT_TRUE(boxed("NO Employee time rcd"));
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0);
}

// ---- choices 10, 11, 12 ----

TEST_F(ManagerClockTest, ChoicesRefuseAnEmployeeInTheWrongState) {
    struct Case {
        std::int16_t choice;
        bool on;
        const char* box;
    } cases[] = {
        {10, false, "Change IN only if IN"},
        {11, false, "Employee NOW --OFF--"},
        {12, true, "Employee NOW --ON-- "},
    };
    for (const auto& c : cases) {
        if (c.on)
            on_shift();
        else
            off_shift();
        bridge.clear_calls();
        run_choice(c.choice, "1045\x14");
        EXPECT_TRUE(boxed(c.box)) << c.choice;
        EXPECT_EQ(writes(), 0) << c.choice;
        EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0) << c.choice;
        EXPECT_EQ(bridge.keys_left(), 0u) << c.choice;
    }
}

TEST_F(ManagerClockTest, ChoiceElevenClocksTheEmployeeOffAndPrintsTheCheckoutSlip) {
    on_shift();
    peer.assigned = "000123";
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    // Time out 17:00 on 1 March, then CLEAR leaves the screen that starts again.
    run_choice(11,
               "1045"
               "1700"
               "0301"
               "\x14");
    EXPECT_TRUE(boxed("Now ON->OFF  Allowed"));
    EXPECT_EQ(texts_of(shell::REQ_ASK_OK_CANCEL).substr(0, 21), "[OK  To VERIFY Choice");
    EXPECT_EQ(time_word(246), 1700);
    EXPECT_EQ(time_word(250), 301);
    EXPECT_EQ(time_word(82), 1);
    EXPECT_EQ(time_word(84), 0);
    // 09:00-17:00: eight hours, counted once.
    EXPECT_EQ(time_word(242), 800);
    EXPECT_EQ(time_word(240), 1000);
    EXPECT_EQ(time_word(238), 3800);
    EXPECT_EQ(time_bytes(214, 226), time_bytes(70, 82));
    // The sales record: no longer clocked in, its day fields kept.
    EXPECT_EQ(sales_word(84), 0);
    EXPECT_EQ(sales_long(146), 12345);
    // The checkout took an order number and opened its order; the slip printed for the employee.
    EXPECT_EQ(std::count(peer.functions.begin(), peer.functions.end(), 8), 1);
    EXPECT_TRUE(std::any_of(peer.opens.begin(), peer.opens.end(),
                            [](const std::string& o) { return o.rfind("000123", 0) == 0; }));
    EXPECT_NE(decode_tape(print_tape(bridge)).find("1045"), std::string::npos);
    // The manager's own record stands in the operator record area and the sign-in save again.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 6), "191001");
    std::uint8_t area[258];
    engine.state.tables.read_bytes(Role::kManagerSignInSave, 0, 258, area);
    EXPECT_EQ(std::memcmp(area, saved_area, 258), 0);
}

TEST_F(ManagerClockTest, ChoiceTwelveClocksTheEmployeeOnAndStartsTheSalesDay) {
    off_shift();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    run_choice(12,
               "1045"
               "0830"
               "0301"
               "\x14");
    EXPECT_TRUE(boxed("Now OFF->ON  Allowed"));
    testing::expect_clocked_in(peer.record(kTimeKey).data(), 830, 301, 5);
    EXPECT_EQ(time_word(242), 0);
    EXPECT_EQ(time_long(230), 0);
    EXPECT_EQ(time_long(234), 0);
    EXPECT_EQ(time_word(240), 200);  // the hours stay
    EXPECT_EQ(time_word(238), 3000);
    EXPECT_EQ(sales_word(84), 5);
    EXPECT_EQ(sales_long(146), 0);
    EXPECT_EQ(sales_long(98), 0);
    EXPECT_EQ(sales_word(152), 0);
    EXPECT_EQ(sales_word(86), 0);
    EXPECT_EQ(sales_word(88), 0);
    EXPECT_EQ(print_tape(bridge), "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine.state.orders.employee), 6), "191001");
}

TEST_F(ManagerClockTest, ChoiceTenChangesTheTimeInOnlyAndKeepsTheSalesDay) {
    on_shift();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    run_choice(10,
               "1045"
               "0845"
               "0301"
               "\x14");
    EXPECT_TRUE(boxed("Time IN Change Made?"));
    EXPECT_EQ(time_word(244), 845);
    EXPECT_EQ(time_word(248), 301);
    EXPECT_EQ(time_word(246), 0);
    EXPECT_EQ(time_word(82), 0);
    EXPECT_EQ(time_word(84), 5);
    EXPECT_EQ(sales_word(84), 5);
    EXPECT_EQ(sales_long(146), 12345);
    EXPECT_EQ(sales_word(152), -12);
}

TEST_F(ManagerClockTest, CancelOrClearWritesNothing) {
    // Cancel at the confirmation: the screen starts again, CLEAR then leaves it.
    on_shift();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    run_choice(11,
               "1045"
               "1700"
               "0301"
               "\x14");
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(bridge.keys_left(), 0u);
    // CLEAR at the time leaves the screen at once.
    run_choice(11,
               "1045"
               "\x14");
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 1);
    // An employee without a time record.
    bridge.clear_calls();
    run_choice(12,
               "2222"
               "\x14");
    EXPECT_TRUE(boxed("NO Employee time rcd"));
    EXPECT_EQ(writes(), 0);
}

TEST_F(ManagerClockTest, DownArrowStepsThePromptToTheTimeQueueFiles) {
    struct Case {
        const char* keys;
        std::int16_t terminal_mode;
        const char* file;  // nullptr: the employee prompt
    } cases[] = {
        {"\n", 0, "TIME.QUE   "},
        {"\n\n", 0, "TIMEQ.QUE  "},
        {"\n", 1, "TIMEQ.QUE  "},  // the terminal mode keeps TIME.QUE out
        {"\n\n\n", 0, nullptr},
    };
    engine.state.terminal.number = 4;
    for (const auto& c : cases) {
        peer.requests.clear();
        engine.state.labor.settings.terminal_mode = c.terminal_mode;
        off_shift();
        run_choice(11, std::string(c.keys) + "1045\x14");
        const auto reads = peer.requests_of(23);
        if (c.file == nullptr) {
            EXPECT_TRUE(reads.empty()) << c.keys;
            EXPECT_TRUE(boxed("Employee NOW --OFF--")) << c.keys;
            continue;
        }
        // The file holds none of 1045's records: one read, for record 1 with the employee's number.
        ASSERT_EQ(reads.size(), 1u) << c.keys;
        EXPECT_EQ(reads[0].header, std::string("\x00\x04\x17\x15\x04\x01\x00\x00", 8)) << c.keys;
        EXPECT_EQ(reads[0].data, std::string(c.file) + std::string(1, '\0')) << c.keys;
    }
}

// ---- choice 3 ----

TEST_F(ManagerClockTest, ChoiceThreeWritesTheEditedWeekOnly) {
    off_shift();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    // Monday 09:00-17:30, Tuesday kept (Enter), Wednesday 22:00-06:00, then '!' ends the week.
    run_choice(3,
               "1045"
               "0900"
               "1730"
               "\r"
               "2200"
               "0600"
               "!"
               "\x14");
    const auto& r = peer.record(kTimeKey);
    ASSERT_EQ(writes(), 1);
    EXPECT_EQ(time_word(96), 900);
    EXPECT_EQ(time_word(98), 1730);
    EXPECT_EQ(time_word(100), 800);
    EXPECT_EQ(time_word(102), 1600);
    EXPECT_EQ(time_word(104), 2200);
    EXPECT_EQ(time_word(106), 600);
    // The rest of the record stands as it was read: the off-shift flag stays.
    std::string expected = time_data;
    set16(expected, 96, 900);
    set16(expected, 98, 1730);
    set16(expected, 104, 2200);
    set16(expected, 106, 600);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 22, 234), expected);
    // The total of the changed days: 08:30 + 08:00.
    EXPECT_NE(texts_of(shell::REQ_LIST_ADD_LINE).find("[16:30]"), std::string::npos);
}

TEST_F(ManagerClockTest, ChoiceThreeCancelledWritesNothing) {
    off_shift();
    // CLEAR at Tuesday's start cancels the week.
    run_choice(3,
               "1045"
               "0900"
               "1730"
               "\x14"
               "\x14");
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 0);
    // Cancel at the confirmation.
    off_shift();
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
    run_choice(3,
               "1045"
               "0900"
               "1730"
               "!"
               "\x14");
    EXPECT_EQ(writes(), 0);
}

}  // namespace clock_actions_test
}  // namespace
}  // namespace pos::engine
