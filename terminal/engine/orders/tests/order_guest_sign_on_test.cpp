// The guest count and number of checks at an order's opening, the sign-on list and dialog, and
// clearing the order state.
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

class GuestCountTest : public EngineTest {
  protected:
    GuestCountTest() {
        bridge.set_host(&peer);
        std::memset(engine.state.order.header, ' ', 128);
        std::memcpy(engine.state.order.header + 99, "004000004", 9);
        engine.state.order.header[26] = '2';
        engine.state.orders.order_class = 1;
        engine.state.orders.settings.check_mode = 2;  // no checks asked unless a test says so
        set_message(64, "Enter Guests & Chks ");
        set_message(612, "GUESTS              ");
        set_message(613, "CHECKS              ");
    }
    testing::OrderPeer peer;
};

TEST_F(GuestCountTest, TheCountGoesToTheHeaderAndTheServerHoldsTheOrder) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::uint16_t> answers;  // to "Excessive guestCOUNT"
        const char* guests;
    };
    const std::vector<Case> cases = {
        {"four guests", "4\r", {}, " 4"},
        {"twelve after Yes", "12", {6}, "12"},  // a full field needs no Enter
        {"twelve refused, then three", "123\r", {7}, " 3"},
        {"nothing entered", "\r", {}, " 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.functions.clear();
        std::memcpy(engine.state.order.header + 27, "  ", 2);
        bridge.type(c.keys);
        for (auto a : c.answers) bridge.answer(shell::REQ_ASK_YES_NO, a);
        enter_guest_count(engine);
        EXPECT_EQ(std::string(engine.state.order.header + 27, 2), c.guests);
        // One header-only function 4: held ('R') and announcing no lines ("000"), so the
        // terminal server hands it on; the header itself keeps its counts and no hold.
        ASSERT_EQ(peer.functions.size(), 1u);
        EXPECT_EQ(peer.functions[0], 4);
        EXPECT_EQ(peer.last_header[121], 'R');
        EXPECT_EQ(peer.last_header.substr(99, 3), "000");
        EXPECT_EQ(std::string(engine.state.order.header + 99, 3), "004");
        EXPECT_EQ(engine.state.order.header[121], ' ');
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

TEST_F(GuestCountTest, OnlyAManagerLowersTheChecks) {
    engine.state.orders.settings.check_mode = 0;
    engine.seams.choose_digit_option = [](Engine&, char* digit) { *digit = '1'; };
    bridge.type("2\r");
    enter_guest_count(engine);
    EXPECT_EQ(engine.state.order.header[26], '2');
    engine.state.orders.order_class = 9;
    bridge.type("2\r");
    enter_guest_count(engine);
    EXPECT_EQ(engine.state.order.header[26], '1');
}

TEST_F(GuestCountTest, SplitChecksAndStreamClassFiveAskNothing) {
    engine.state.orders.split_mode = 1;
    enter_guest_count(engine);
    EXPECT_TRUE(peer.functions.empty());
    engine.state.orders.split_mode = 0;
    engine.state.facility.order_stream_option = 1;
    engine.state.orders.order_class = 5;
    enter_guest_count(engine);
    EXPECT_EQ(std::string(engine.state.order.header + 27, 2), "01");
    EXPECT_TRUE(peer.functions.empty());
}

class SignOnListTest : public EngineTest {
  protected:
    SignOnListTest() {
        bridge.set_host(&peer);
        engine.state.orders.settings.sign_on_dialog = 1;
    }
    std::string list() const {
        return peer.has("009999")
                   ? std::string(reinterpret_cast<const char*>(peer.record("009999").data()) + 22, 200)
                   : "";
    }
    void sign_on(const char* number, const char* name) {
        std::memcpy(engine.state.order.employee_number, number, 4);
        std::memset(engine.state.orders.employee, 0, sizeof engine.state.orders.employee);
        std::memcpy(engine.state.orders.employee + 46, name, 12);
        std::int16_t out = 0;
        sign_on_server(engine, 1, out);
    }
    testing::OrderPeer peer;
};

TEST_F(SignOnListTest, TheDialogTakesNumbersFrom1000To9999AndSwipes) {
    struct Case {
        const char* answer;
        std::int16_t out;
    };
    for (const Case& c :
         std::vector<Case>{{"0999", 0}, {"1000", 1}, {"9999", 1}, {"12ab", 0}, {";9991001=25", 2}}) {
        SCOPED_TRACE(c.answer);
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code == shell::REQ_GET_SIGN_ON_RESULT)
                b.put_bridge_text(c.answer, std::strlen(c.answer));
        };
        std::int16_t out = -1;
        sign_on_server(engine, 0, out);
        EXPECT_EQ(out, c.out);
        if (c.out == 1) {
            EXPECT_EQ(std::string(engine.state.order.employee_number, 4), c.answer);
        }
        if (c.out == 2) {
            EXPECT_EQ(engine.state.keys.card_text_count, 40);
        }
    }
}

// The change of the last sale held on line 1 stays while the dialog waits; the dialog's answer
// signs on all the same, and line 1 lets the change go.
TEST_F(SignOnListTest, TheDialogsAnswerSignsOnWhileLineOneHoldsTheChangeAndTheChangeGoes) {
    hold_line1_until_next_key(engine, "Cash CHANGE    32.55", 20);
    bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code == shell::REQ_GET_SIGN_ON_RESULT) b.put_bridge_text("1001", 4);
    };
    std::int16_t out = -1;
    sign_on_server(engine, 0, out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(std::string(engine.state.order.employee_number, 4), "1001");
    const auto line1 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1);
    ASSERT_FALSE(line1.empty());
    EXPECT_EQ(line1.back().raw.substr(0, 30), std::string(30, ' '));
    EXPECT_EQ(engine.state.display.kept_line1_flag, 0);
}

TEST_F(SignOnListTest, TenOperatorsFillTheListAndLeavingMovesTheOthersUp) {
    for (int i = 0; i < 11; ++i) {
        char number[5];
        std::snprintf(number, sizeof number, "%04d", 1001 + i);
        sign_on(number, "NAME        ");
    }
    std::string l = list();
    ASSERT_EQ(l.size(), 200u);
    EXPECT_EQ(l.substr(0, 16), "1001NAME        ");  // number and name, then the date
    EXPECT_EQ(l.substr(180, 4), "1010");
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(l.substr(20 * static_cast<std::size_t>(i), 4), "1011");  // the eleventh is not recorded
    // 1003 signs on again: same entry; then leaves.
    sign_on("1003", "NAME        ");
    std::memcpy(engine.state.order.employee_number, "1003", 4);
    std::int16_t out = 0;
    sign_on_server(engine, 3, out);
    l = list();
    EXPECT_EQ(l.substr(40, 4), "1004");
    EXPECT_EQ(l.substr(180, 20), std::string(20, ' '));
    EXPECT_EQ(texts_of(shell::REQ_SET_SIGN_ON_LIST).size() > 0, true);
    // Without the dialog nothing is done.
    engine.state.orders.settings.sign_on_dialog = 0;
    peer.functions.clear();
    sign_on("1012", "NAME        ");
    EXPECT_TRUE(peer.functions.empty());
}

// The list's rows sign anyone on with one touch: a manager (class 9, or the level digit '9') is
// never put on it, and a manager's entry left from before comes off at the next sign-on; servers
// keep theirs, in their order. The window side gets the list without the manager.
TEST_F(SignOnListTest, AManagerIsNeverOnTheList) {
    sign_on("1001", "SMITH JOHN  ");
    struct Case {
        const char* what;
        std::int16_t employee_class;
        char level;
        bool listed;
    } cases[] = {
        {"a manager by class", 9, ' ', false},
        {"a manager by level", 1, '9', false},
        {"a server", 1, ' ', true},
        {"a server of level 2", 1, '2', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(engine.state.order.employee_number, "9999", 4);
        std::memset(engine.state.orders.employee, 0, sizeof engine.state.orders.employee);
        std::memcpy(engine.state.orders.employee + 46, "MANAGER     ", 12);
        platform::put_u16(engine.state.orders.employee + 74, static_cast<std::uint16_t>(c.employee_class));
        engine.state.orders.employee[62] = static_cast<std::uint8_t>(c.level);
        bridge.clear_calls();
        std::int16_t out = 0;
        sign_on_server(engine, 1, out);
        const std::string l = list();
        EXPECT_EQ(l.substr(0, 16), "1001SMITH JOHN  ");
        EXPECT_EQ(l.substr(20, 16), c.listed ? "9999MANAGER     " : std::string(16, ' '));
        EXPECT_EQ(l.find("9999") != std::string::npos, c.listed) << l;
        const std::string sent = texts_of(shell::REQ_SET_SIGN_ON_LIST);
        EXPECT_EQ(sent.find("9999") != std::string::npos, c.listed) << sent;
        EXPECT_NE(sent.find("1001SMITH JOHN"), std::string::npos) << sent;
    }
    // The manager's entry from the server case above, then 1002: the manager's sign-on takes
    // the entry off and 1002 moves up.
    sign_on("1002", "JONES MARY  ");
    std::memcpy(engine.state.order.employee_number, "9999", 4);
    platform::put_u16(engine.state.orders.employee + 74, 9);
    std::int16_t out = 0;
    sign_on_server(engine, 1, out);
    const std::string l = list();
    EXPECT_EQ(l.substr(0, 4), "1001");
    EXPECT_EQ(l.substr(20, 4), "1002");
    EXPECT_EQ(l.find("9999"), std::string::npos) << l;
}

TEST_F(SignOnListTest, ResetClearsTheOrderAndShowsTheClockTemplate) {
    engine.state.check.line_count = 5;
    engine.state.orders.view_only = 1;
    engine.state.orders.order_changed = 1;
    reset_order_state(engine);
    EXPECT_EQ(engine.state.check.line_count, 0);
    EXPECT_EQ(engine.state.orders.view_only, 0);
    EXPECT_EQ(engine.state.orders.timing_word, 5000);
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_2).substr(1, 50),
              ".... ______ ......  MM/DD/YY d TIME  HH:MM:SS  tt ");
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

class OutOfStockTest : public EngineTest {
  protected:
    OutOfStockTest() {
        bridge.set_host(&peer);
        engine.state.terminal.number = 5;
        for (const char* code : {"12101", "12201", "12301"}) {
            char index[16];
            std::memset(index, ' ', sizeof index);
            std::memcpy(index, code, 5);
            std::memcpy(index + 5, "ITEM    ", 8);
            index[13] = '0';
            index[14] = 1;
            index[15] = 0;
            engine.state.tables.write(Role::kPluIndex, ++engine.state.items.plu_count, index);
        }
        std::string data(234, ' ');
        data.replace(0, 5, "12201");  // record bytes 22-26
        data.replace(6, 5, "99999");  // 28-32: not in the index
        data[232] = 1;                // 254-255: the list changed
        data[233] = 0;
        peer.put("008881", data, 9);
    }
    char stock(int n) {
        char index[16];
        engine.state.tables.read(Role::kPluIndex, n, index);
        return index[13];
    }
    testing::OrderPeer peer;
};

TEST_F(OutOfStockTest, TheListMarksItsItemsAndClearsTheOthers) {
    char index[16];
    engine.state.tables.read(Role::kPluIndex, 1, index);
    index[13] = 1;  // marked before, no longer on the list
    engine.state.tables.write(Role::kPluIndex, 1, index);
    refresh_out_of_stock_items(engine, 0);
    EXPECT_EQ(stock(1), '0');  // codes with digits above '0' in places 2 and 3 are re-marked
    EXPECT_EQ(stock(2), 1);
    EXPECT_EQ(stock(3), '0');
    EXPECT_EQ(bridge.count(shell::REQ_LIST_ADD_LINE), 0);
    // Written back with the terminal number in 254-255; the codes stay where they were.
    const auto& written = peer.record("008881");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data()) + 22, 12), "12201 99999 ");
    EXPECT_EQ(written[254] | (written[255] << 8), 5);
    // Mode 2 lists the marked item; mode 1 only lists, writing nothing.
    refresh_out_of_stock_items(engine, 2);
    ASSERT_GE(bridge.count(shell::REQ_LIST_ADD_LINE), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_LIST_ADD_LINE).back().raw.substr(0, 14), "ITEM     12201");
    const int writes = peer.writes;
    refresh_out_of_stock_items(engine, 1);
    EXPECT_EQ(peer.writes, writes);
}

}  // namespace
}  // namespace pos::engine
