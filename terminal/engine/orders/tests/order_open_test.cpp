// The order-open screen's rules: order numbers by class, table numbers, the open-orders limit,
// the new-order-number key, and sign-on and manager swipes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/screen/panels.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/order_swipe.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_number_check.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

TEST(OrderNumberCheck, ClassAndTypedEntryGiveTheOrderNumberOrTheRefusal) {
    using V = NumberVerdict;
    struct Case {
        int order_class;
        const char* typed;
        V verdict;
        const char* number;
    };
    const std::vector<Case> cases = {
        {1, "12    ", V::kAsTyped, "000012"},  {2, "12    ", V::kPrefixed, "104512"},
        {1, "912   ", V::kPrefixed, "104512"}, {6, "12    ", V::kRefused60, ""},
        {8, "912   ", V::kRefused60, ""},      {9, "912   ", V::kPrefixed, "104512"},
        {1, "1234  ", V::kRefused61, ""},      {5, "1234  ", V::kAsTyped, "001234"},
        {8, "1234  ", V::kNotTable, ""},       {8, "123456", V::kNotTable, ""},
        {7, "123456", V::kAsTyped, "123456"},  {3, "12345 ", V::kRefused61, ""},
        {9, "      ", V::kInvalid, ""},        {9, "12A   ", V::kInvalid, ""},
        {9, "-12   ", V::kRefused61, ""},      {4, "12    ", V::kPrefixed, "104512"},
        {4, "1234  ", V::kAsTyped, "001234"},  {4, "104512", V::kAsTyped, "104512"},
        {4, "234512", V::kNotIndividual, ""},  {4, "12345 ", V::kNotIndividual, ""},
        {5, "912   ", V::kPrefixed, "104512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.order_class) + " [" + c.typed + "]");
        char number[7] = "??????";
        EXPECT_EQ(check_order_number(static_cast<std::int16_t>(c.order_class), "1045", c.typed, number),
                  c.verdict);
        if (*c.number) {
            EXPECT_EQ(std::string(number, 6), c.number);
        }
    }
}

class OrderOpenTest : public EngineTest {
  protected:
    OrderOpenTest() {
        bridge.set_host(&peer);
        std::memcpy(engine.state.order.employee_number, "1045", 4);
    }
    testing::OrderPeer peer;
};

TEST_F(OrderOpenTest, TheTableNumberComesFromTheOrderNumber) {
    struct Case {
        const char* number;
        int numbering;
        int table;
    };
    for (const Case& c : std::vector<Case>{{"001234", 0, 1234}, {"104512", 0, 912}, {"104512", 1, 4512}}) {
        std::memcpy(engine.state.order.header + 20, c.number, 6);
        engine.state.orders.settings.table_numbering = static_cast<std::int16_t>(c.numbering);
        EXPECT_EQ(derive_table_number(engine), c.table) << c.number;
    }
    EXPECT_EQ(count_order_digits("000000"), 7);
    EXPECT_EQ(count_order_digits("000120"), 4);
    EXPECT_EQ(find_non_digit("12 4x6"), 5);
    EXPECT_EQ(find_non_digit("  1234"), 0);
}

TEST_F(OrderOpenTest, ANewOrderStartsWithNoCardLinesListedForItsVouchers) {
    // The last order's card tenders at lines 3 and 5 (the second not to be signed for).
    ReceiptState& r = engine.state.receipt.state;
    r.slip_count = 2;
    r.slip_positive = 1;
    r.slip_lines[0] = 3;
    r.slip_lines[1] = -5;
    start_order_entry(engine);
    EXPECT_EQ(r.slip_count, 0);
    EXPECT_EQ(r.slip_positive, 0);
}

TEST_F(OrderOpenTest, KeyThirtyOneNumbersLocallySkippingOpenOrders) {
    engine.state.orders.order_class = 9;
    engine.state.orders.settings.local_order_base = 100;
    engine.state.orders.last_local_number = 199;
    handle_order_key(engine, 1, 31);
    EXPECT_EQ(engine.state.loop.order_key_result, 7);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000101");
    // 102 is open on the server: the status query says so, and 103 is taken.
    peer.type1_open = "000102";
    handle_order_key(engine, 1, 31);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000103");
    // Classes 1-3 get no new number; 7 and 8 their class less 7.
    for (int c : {1, 7, 8}) {
        engine.state.orders.order_class = static_cast<std::int16_t>(c);
        handle_order_key(engine, 1, 31);
        EXPECT_EQ(engine.state.loop.order_key_result, c <= 3 ? 1 : c - 7);
    }
    // The other order keys are their own (order_keys_test.cpp): none of them asks for a number.
    const int asked = bridge.host_requests();
    handle_order_key(engine, 3, 31);
    EXPECT_EQ(engine.state.loop.order_key_result, 2);
    EXPECT_EQ(bridge.host_requests(), asked);
}

TEST_F(OrderOpenTest, KeyThirtyOneAsksTheServerWithoutALocalBase) {
    engine.state.orders.order_class = 9;
    peer.assigned = "004711";
    handle_order_key(engine, 1, 31);
    EXPECT_EQ(engine.state.loop.order_key_result, 7);
    EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "004711");
    peer.assigned.clear();
    handle_order_key(engine, 1, 31);
    EXPECT_EQ(engine.state.loop.order_key_result, 0);  // 18 failures
}

struct SwipeCase {
    const char* name;
    const char* prefix;
    const char* swipe;
    bool accepted;
    const char* number;
};

TEST_F(OrderOpenTest, OneSwipeReadingForEveryEmployeeSwipe) {
    const std::vector<SwipeCase> cases = {
        {"employee card with the prefix", "999", ";9991045=?", true, "1045"},
        {"employee card without the prefix", "999", ";1231045=?", false, ""},
        {"no prefix, short card", "", ";1045=?", true, "1045"},
        {"no prefix, a bank card ending in a manager's number", "", ";4111111111119999=2512?", false, ""},
        {"leading zero becomes one", "", ";0045=?", true, "1045"},
        {"no '=': characters 2-5", "", ";9999", true, "9999"},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = engine.state.orders.settings;
        s.employee_card_prefix_length = static_cast<std::int16_t>(std::strlen(c.prefix));
        std::memcpy(s.employee_card_prefix, c.prefix, std::strlen(c.prefix));
        char number[4] = {};
        EXPECT_EQ(employee_number_from_swipe(engine, c.swipe, static_cast<std::int16_t>(std::strlen(c.swipe)),
                                             number),
                  c.accepted);
        if (c.accepted) {
            EXPECT_EQ(std::string(number, 4), c.number);
        }
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

class ManagerSignInTest : public EngineTest {
  protected:
    ManagerSignInTest() {
        bridge.set_host(&peer);
        std::string manager(234, '\0');
        manager[74 - 22] = 9;
        manager[84 - 22] = 1;  // clocked in
        peer.put("191099            0002", manager, 3);
        std::string server(234, '\0');
        server[74 - 22] = 1;
        server[84 - 22] = 1;  // clocked in
        peer.put("191045            0002", server, 5);
        set_message(65, "Card access required");
        set_message(72, "RE-ENTER  Card      ");
        set_message(84, "MANAGER Options     ");
        set_message(207, "Enter Manager Card  ");
        // An empty key queue lets time pass, so a field that waits ends idle.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
        };
        auto& s = engine.state.orders.settings;
        s.employee_card_prefix_length = 3;
        std::memcpy(s.employee_card_prefix, "999", 3);
    }

    std::string line1_texts() const {
        std::string out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            out += "[" + c.raw.substr(0, 20) + "]";
        return out;
    }

    testing::OrderPeer peer;
};

TEST_F(ManagerSignInTest, OnlyAnEmployeeCardOfAManagerSignsIn) {
    struct Case {
        const char* name;
        const char* keys;
        const char* message;  // on line 1 before the entry ends
        bool manager;
    };
    const std::vector<Case> cases = {
        {"employee card of a manager", ";9991099=25\r", "MANAGER Options     ", true},
        {"bank track ending in a manager's number", ";4111111111111099=2512\r\x14", "RE-ENTER  Card      ",
         false},
        {"a typed manager number", "1099\r\x14", "Card access required", false},
        {"employee card of a server", ";9991045=25\r\x14", "RE-ENTER  Card      ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.state.orders.manager_mode = 0;
        bridge.type(c.keys);
        manager_sign_in(engine);
        EXPECT_NE(line1_texts().find(c.message), std::string::npos) << line1_texts();
        EXPECT_EQ(engine.state.orders.manager_mode, c.manager ? 9 : 0);
        if (c.manager) {
            EXPECT_EQ(std::string(engine.state.order.header + 122, 4), "1099");
        }
        EXPECT_EQ(engine.state.keys.card_text_count, 0);
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

class OrderOpenScreenTest : public EngineTest {
  protected:
    OrderOpenScreenTest() {
        bridge.set_host(&peer);
        // An empty key queue lets time pass (a waiting field ends idle) and stops the screen.
        // Keys typed later arrive once the reader has found the queue empty a while (a card
        // reader's drain takes what follows a swipe at once).
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
            if (!later.empty() && ++empty_polls > 100) {
                b.type(later.front());
                later.erase(later.begin());
                empty_polls = 0;
                return;
            }
            clock.advance_ms(1000);
        };
        check_seams(engine).stop_requested = [this](Engine&) {
            return bridge.keys_left() == 0 && later.empty() && stop_when_empty;
        };
        set_message(57, "xxxxxx Too Many Ords");
        set_message(60, "You can not open Ord");
        set_message(81, "CLOSE Open  ORDERS  ");
    }

    // An order header as the file server keeps it at queue record 2: record number "0002" with
    // its high digit '0' (byte 15), kind '0' (byte 8), the order's number at 20-25 and the closed
    // byte 41.
    static std::string queue_header(const char* order, char closed) {
        std::string h(128, ' ');
        h.replace(0, 4, "0002");
        h[15] = '0';
        h[8] = '0';
        h.replace(20, 6, order);
        h[41] = closed;
        return h;
    }

    // The employee record of a number (the 234 bytes of data from record byte 22).
    void employee(int open_orders, char bypass = ' ', int pin = 0, const std::string& number = "1045",
                  char level = '\0', int cls = 1) {
        std::string data(234, '\0');
        data[70 - 22] = static_cast<char>(pin & 0xFF);
        data[71 - 22] = static_cast<char>(pin >> 8);
        data.replace(46 - 22, 6, "SMITH ");
        data[60 - 22] = bypass;
        data[62 - 22] = level;
        data[74 - 22] = static_cast<char>(cls);
        data[88 - 22] = static_cast<char>(open_orders);
        data[84 - 22] = 1;  // clocked in
        const std::uint16_t record = number == "1045" ? 5 : 6;
        peer.put("19" + number + "            0002", data, record);
    }

    testing::OrderPeer peer;
    bool stop_when_empty = true;
    std::vector<std::string> later;
    int empty_polls = 0;
};

TEST_F(OrderOpenScreenTest, TheTwentyFifthOpenOrderIsRefusedUnlessTheOperatorBypassesTheLimit) {
    struct Case {
        int open_orders;
        char bypass;
        bool opened;
    };
    for (const Case& c : std::vector<Case>{{23, ' ', true}, {24, ' ', false}, {24, '1', true}}) {
        SCOPED_TRACE(std::to_string(c.open_orders) + c.bypass);
        peer.queue.clear();
        peer.functions.clear();
        bridge.clear_calls();
        employee(c.open_orders, c.bypass);
        bridge.type("1045");
        bridge.type("12\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(stop, c.opened ? 0 : 1);
        EXPECT_EQ(std::string(engine.state.order.header + 20, 6), "000012");
        if (c.opened) {
            EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");
            EXPECT_EQ(std::string(engine.state.order.header + 29, 6), "SMITH ");
            EXPECT_EQ(engine.state.orders.order_class, 1);
            // The order is in the operator's open-order list: table 12 at 10:00.
            EXPECT_EQ(platform::get_i16(engine.state.orders.employee + 152), 12);
            EXPECT_EQ(platform::get_i16(engine.state.orders.employee + 202), 1000);
        } else {
            EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[000012 Too Many Ords]");
            EXPECT_EQ(peer.functions.back(), 11);  // handed back at once
            EXPECT_EQ(peer.last_header[41], '2');
        }
    }
}

// A header the file server marks '?' at 125 (this terminal has not seen the latest out-of-stock
// list) marks the list's items in the item index, and the refresh tells the server so.
TEST_F(OrderOpenScreenTest, AHeaderWithTheOutOfStockNoticeMarksTheListsItems) {
    struct Case {
        char notice;
        char stock;  // the item's flag afterwards
    } cases[] = {{' ', '0'}, {'?', 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        char index[16];
        std::memset(index, ' ', sizeof index);
        std::memcpy(index, "12201ITEM    ", 13);
        index[13] = '0';
        engine.state.items.plu_count = 1;
        engine.state.tables.write(Role::kPluIndex, 1, index);
        std::string list(234, ' ');
        list.replace(0, 5, "12201");  // record bytes 22-26
        list[232] = 1;                // 254-255: the list changed
        list[233] = 0;
        peer.put("008881", list, 9);
        peer.queue.clear();
        std::string h = queue_header("000012", '1');
        h[125] = c.notice;
        peer.queue[2] = h;
        employee(0);
        bridge.type("1045");
        bridge.type("12\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        engine.state.tables.read(Role::kPluIndex, 1, index);
        EXPECT_EQ(index[13], c.stock);
        const auto& stored = peer.record("008881");
        EXPECT_EQ(stored[254], c.notice == '?' ? engine.state.terminal.number : 1);
    }
}

// The operator's record gives the checks by level their level (its level digit at byte 62; a
// blank or NUL is level 0) and the check its type (the operator's class at byte 74): the manager's
// edits, the level-9 tender and the discount keys read them.
TEST_F(OrderOpenScreenTest, TheOperatorsRecordSetsTheLevelAndTheCheckType) {
    struct Case {
        char level;
        int cls;
        std::int16_t expected_level;
    } cases[] = {{'9', 9, 9}, {'3', 1, 3}, {' ', 5, 0}, {'\0', 1, 0}, {'x', 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.level) + " class " + std::to_string(c.cls));
        engine.state.order.employee_level = 7;
        engine.state.writer.check_type = 7;
        employee(0, ' ', 0, "1045", c.level, c.cls);
        bridge.type("1045");
        bridge.type("12\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
        EXPECT_EQ(engine.state.order.employee_level, c.expected_level);
        EXPECT_EQ(engine.state.writer.check_type, c.cls);
    }
}

TEST_F(OrderOpenScreenTest, ARefusedNumberShowsItsMessageAndTheEntryStartsOver) {
    employee(0);
    set_message(61, "Invalid Order   #   ");
    bridge.type("1045");
    bridge.type("1234\r");  // class 1 may not type four digits
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 1);
    bool shown = false;
    for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
        shown = shown || c.raw.compare(0, 20, "Invalid Order   #   ") == 0;
    EXPECT_TRUE(shown);
    for (auto f : peer.functions) EXPECT_NE(f, 3);  // nothing opened
}

TEST_F(OrderOpenScreenTest, TheEntryKeysReachTheirRoutines) {
    employee(0);
    engine.state.orders.settings.help_enabled = 1;
    // A help key in the sign-on wait, CLEAR closing it; then the operator, the open-order
    // chooser (nothing chosen), the order lists (left with CLEAR, which ends the pass), the
    // operator again and the tip declaration, which ends the pass.
    bridge.type("\x13");
    bridge.type(std::string(100, '\xff'));
    bridge.type(
        "\x14"
        "1045"
        "\x13"
        "\x0b"
        "\x14"
        "1045"
        "!");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(bridge.count(shell::REQ_HELP_MAIN_SHOW), 1);
    EXPECT_EQ(bridge.count(shell::REQ_HELP_MAIN_CLOSE), 1);
    EXPECT_EQ(engine.seams.log.count("choose_open_order"), 1);
    EXPECT_EQ(engine.seams.log.count("run_order_lists"), 1);
    EXPECT_EQ(engine.seams.log.count("run_tip_declaration"), 1);
    EXPECT_EQ(engine.seams.log.count("handle_order_key"), 0);
}

// An order that another order is marked to go into comes from the file server with state 'P'
// at byte 98 and the marked order at 84-89: opening it completes that transfer. The marked
// order itself ('T', its destination at 84-89) opens its destination instead, to complete it
// there. Bytes 84-87 alone are a second operator's number, no transfer.
TEST_F(OrderOpenScreenTest, AnOrderAnotherIsMarkedIntoCompletesTheTransferWhenOpened) {
    struct Row {
        char state;
        const char* linked;
        int completions;
    } rows[] = {{' ', "004711", 0}, {'P', "004711", 1}, {'T', "004711", 1}, {'P', "      ", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, r.state) + r.linked);
        employee(0);
        std::string h = queue_header("000012", '1');
        h.replace(84, 6, r.linked);
        h[98] = r.state;
        peer.queue[2] = h;
        // The destination of a marked order, opened in its place.
        std::string destination(h);
        destination.replace(0, 4, "0003");
        destination.replace(20, 6, "004711");
        destination.replace(84, 6, "      ");
        destination[98] = ' ';
        peer.by_number["004711"] = destination;
        engine.seams.log.clear();
        bridge.type("1045");
        bridge.type("12\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(engine.seams.log.count("transfer_order"), r.completions);
    }
}

// An order opened again comes with the lines the file server holds of it in its check at once
// (functions 25 and 22, as the pending-lines key brings them), shown on the list, and its number
// shows on line 2 beside the operator's.
TEST_F(OrderOpenScreenTest, AnOrderOpenedAgainHasItsSentLinesAtOnceAndItsNumberOnLine2) {
    employee(0);
    std::string h = queue_header("000012", '0');
    h.replace(90, 4, "1045");
    h.replace(99, 9, "000002000");
    peer.queue[2] = h;
    // As the file server sends them: the last line first.
    int record = 4;
    for (const char* item : {"CHEESE  ", "CLASSIC "}) {
        std::string l(128, ' ');
        l.replace(0, 4, "000" + std::to_string(record--));
        l[15] = '0';
        l[8] = '1';
        l.replace(20, 6, "000012");
        l.replace(30, 5, "11001");
        l.replace(36, 8, item);
        l[80] = '1';
        l.replace(126, 2, "\r\n");
        peer.lines_of["000012"].push_back(l);
    }
    bridge.type("1045");
    bridge.type("12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    EXPECT_EQ(engine.state.check.line_count, 2);
    EXPECT_EQ(engine.state.check.pending_server_lines, 0);
    EXPECT_EQ(std::count(peer.functions.begin(), peer.functions.end(), 25), 1);
    char line[128];
    engine.state.tables.read(Role::kCheckLines, 1, line);
    EXPECT_EQ(std::string(line + 36, 8), "CLASSIC ");
    engine.state.tables.read(Role::kCheckLines, 2, line);
    EXPECT_EQ(std::string(line + 36, 8), "CHEESE  ");
    // The check's lines go to the list.
    EXPECT_EQ(engine.seams.log.count("redisplay_check_lines"), 1);
    const auto line2 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_2);
    ASSERT_FALSE(line2.empty());
    EXPECT_EQ(line2.back().text.substr(0, 18), "1045 SMITH  000012") << line2.back().text;
}

// A manager's mode ends when the next operator signs on: a server after the manager has his own
// rights only, and the Active panel's "ManagerOn" goes, whether the manager was on by his mode (his
// sign-on or his card) or by his level alone.
TEST_F(OrderOpenScreenTest, TheManagersModeEndsWithTheNextOperatorsSignOn) {
    struct Case {
        const char* name;
        std::int16_t manager_mode;
    } cases[] = {{"by his mode", 9}, {"by his level", 0}};
    employee(0);
    set_message(602, "ManagerOn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t stop = 9;
        engine.state.orders.manager_mode = c.manager_mode;
        engine.state.order.employee_level = 9;
        // The caption as item entry puts it up while the manager rings.
        panels::update_active_panel(engine, 3, "ManagerOn", 9);
        ASSERT_NE(panels::find_active_button(engine, "ManagerOn"), 0);

        bridge.type("1045");
        bridge.type("13\r");
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
        EXPECT_EQ(engine.state.orders.manager_mode, 0);
        EXPECT_EQ(engine.state.order.employee_level, 0);
        EXPECT_EQ(panels::find_active_button(engine, "ManagerOn"), 0);
    }
}

// The terminal's identity (header bytes 16-17) is the last two digits of its number, taken at
// sign-on and written into the header of the order it opens. The order, sent and opened again
// by another operator at another terminal, stays its owner's: an order without an identity would
// be taken as nobody's and given to whoever opens it.
TEST_F(OrderOpenScreenTest, TheOrderOpenedCarriesTheTerminalsIdentityAndStaysItsOwners) {
    employee(0);
    employee(0, ' ', 0, "1046");
    engine.state.terminal.number = 7;
    std::memcpy(engine.state.terminal.number_text, "007", 3);
    bridge.type("1045");
    bridge.type("12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 16, 2), "07");
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");

    // Sent: the server keeps the header with its lines posted.
    std::string sent(engine.state.order.header, 128);
    sent[41] = '0';
    peer.queue[2] = sent;
    engine.state.terminal.number = 5;
    std::memcpy(engine.state.terminal.number_text, "005", 3);
    bridge.type("1046");
    bridge.type("12\r");
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");
    EXPECT_EQ(std::string(engine.state.order.header + 16, 2), "07");
    EXPECT_EQ(std::string(engine.state.orders.settings.terminal_identity, 2), "05");
}

// The open-orders key with no open order to choose from says so on the order prompt (it did
// nothing); with an order listed the chooser runs and nothing is said.
TEST_F(OrderOpenScreenTest, TheOpenOrdersKeyWithNoOrderSaysSo) {
    set_message(63, "Enter  Order #      ");
    // The chooser's dialog is cancelled when it comes: nothing is chosen either way.
    check_seams(engine).choose_open_order = [](Engine& e, std::int16_t& chosen) {
        e.seams.log.record("choose_open_order", {});
        chosen = 0;
    };
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "an order listed" : "no order");
        employee(listed ? 1 : 0);
        if (listed) {
            std::string data = std::string(
                reinterpret_cast<const char*>(peer.record("191045            0002").data()) + 22, 234);
            data[152 - 22] = 12;  // table 12
            peer.put("191045            0002", data, 5);
        }
        bridge.clear_calls();
        engine.seams.log.clear();
        bridge.type("1045");
        bridge.type("\x13");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(engine.seams.log.count("choose_open_order"), 1);
        const std::string prompts = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
        EXPECT_EQ(prompts.find("NO Open Orders") != std::string::npos, !listed) << prompts;
    }
}

// Delivery at the order prompt: with the order lists on, the customer's number is asked and the
// delivery customer dialog opens for that customer at once (cancelled here, CLEAR then leaves);
// without the lists the prompt says why nothing opens.
TEST_F(OrderOpenScreenTest, TheDeliveryKeyOpensTheDeliveryCustomerDialogOrSaysWhyNot) {
    namespace pr = parameter_record;
    set_message(63, "Enter  Order #      ");
    for (const bool lists : {true, false}) {
        SCOPED_TRACE(lists ? "order lists on" : "order lists off");
        engine.state.facility.loaded.option_words[(pr::kOptionOrderLists - pr::kOptionWords) / 2] = lists ? 1 : 0;
        employee(0);
        bridge.clear_calls();
        bridge.type("1045");
        bridge.type("\x0a");
        if (lists) bridge.type("5551234\r\x14");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(bridge.count(shell::REQ_DELIVERY_HISTORY_DIALOG), lists ? 1 : 0);
        const std::string prompts = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
        EXPECT_EQ(prompts.find("Delivery Not Enabled") != std::string::npos, !lists) << prompts;
    }
}

// An order that another server owns, opened by a server of a class that may open it, says whose
// it is: the first prompt of the order shows "Order of 1045" in place of its own text (once; the
// next prompt is its own). The owner's own order says nothing.
TEST_F(OrderOpenScreenTest, AnotherServersOrderSaysWhoseItIs) {
    employee(0);
    employee(0, ' ', 0, "1046");
    set_message(634, "Item Entry");
    const auto first_prompt = [&] {
        show_prompt(engine, 634, 'x', 12);
        return std::string(engine.state.display.prompt, 30);
    };
    bridge.type("1045");
    bridge.type("12\r");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    EXPECT_EQ(first_prompt(), "xxxxxxxxxxxx Item Entry       ");

    std::string sent(engine.state.order.header, 128);
    sent[41] = '0';
    peer.queue[2] = sent;
    bridge.type("1046");
    bridge.type("12\r");
    open_order_screen(engine, 0, stop);
    ASSERT_EQ(stop, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");
    EXPECT_EQ(first_prompt(), "xxxxxxxxxxxx Order of 1045    ");
    EXPECT_EQ(first_prompt(), "xxxxxxxxxxxx Item Entry       ");
}

// Whether a typed number is marked for transfer is the status query's answer: a marked number
// is fetched by the pair of its destination and its number (and its destination then opened, to
// finish the transfer there); neither it nor a new number asks the server for the transfer list
// (report 1, function 12).
TEST_F(OrderOpenScreenTest, OnlyANumberTheStatusQuerySaysIsMarkedIsFetchedByItsPair) {
    struct Row {
        const char* typed;
        const char* marked_for;  // "" not marked
        std::string open;        // the data of the open that follows the status query
    } rows[] = {
        {"12\r", "000013", "000013000012"},
        {"14\r", "", "0000141045"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        employee(0);
        peer.queue.clear();
        peer.opens.clear();
        peer.marked.clear();
        peer.functions.clear();
        if (*r.marked_for) {
            peer.marked["000012"] = r.marked_for;
            // Its header as the server keeps it under the pair.
            std::string h = queue_header("000012", '0');
            h.replace(84, 6, r.marked_for);
            h[98] = 'T';
            peer.queue[2] = h;
            std::string destination(h);
            destination.replace(0, 4, "0003");
            destination.replace(20, 6, r.marked_for);
            destination.replace(84, 6, "      ");
            destination[98] = ' ';
            peer.by_number[r.marked_for] = destination;
        }
        bridge.type("1045");
        bridge.type(r.typed);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(stop, 0);
        ASSERT_FALSE(peer.opens.empty());
        EXPECT_EQ(peer.opens.front(), r.open);
        EXPECT_EQ(std::count(peer.functions.begin(), peer.functions.end(), 12), 0);
    }
}

TEST_F(OrderOpenScreenTest, AnEmployeeCardSignsOnAndABankCardDoesNot) {
    employee(0, ' ', 1234);  // a card signs on without the PIN
    auto& s = engine.state.orders.settings;
    s.employee_card_prefix_length = 3;
    std::memcpy(s.employee_card_prefix, "999", 3);
    bridge.type(";4111111111111045=2512\r");
    later = {";9991045=25\r", "12\r"};
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(std::string(engine.state.order.header + 90, 4), "1045");
    EXPECT_EQ(engine.state.keys.card_text_count, 0);
    int opens = 0;
    for (auto f : peer.functions) opens += f == 3 ? 1 : 0;
    EXPECT_EQ(opens - peer.status_queries, 1);
}

TEST_F(OrderOpenScreenTest, TheSignOnWaitShowsItsOwnKeysEachWithItsCaption) {
    load_messages_1_300(engine);
    load_messages_301_493(engine);
    load_messages_495_898(engine);
    // The order screen's keys are up, as after an order was sent.
    select_soft_keys(engine, 1);
    bridge.clear_calls();
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 1);
    auto sent = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
    ASSERT_EQ(sent.size(), 1u);
    const std::string& block = sent[0].raw;
    ASSERT_GE(block.size(), 132u);
    std::vector<std::pair<int, std::string>> keys;
    for (int k = 0; k < 12; ++k) {
        const int code = static_cast<unsigned char>(block[static_cast<std::size_t>(11 * k)]);
        const std::string caption = block.substr(static_cast<std::size_t>(11 * k + 1), 10);
        if (code == kEmptyKey) {
            EXPECT_EQ(caption, std::string(10, ' ')) << "key " << k + 1;
            continue;
        }
        EXPECT_NE(caption, std::string(10, ' ')) << "key " << k + 1 << " does something and says nothing";
        keys.push_back({code, caption});
    }
    // CLEAR and the two arrows; no order screen key is left, and no help key where help is off.
    for (auto [code, caption] : std::vector<std::pair<int, std::string>>{
             {21, " <<<----  "}, {6, " ---->>>  "}, {20, " CLEAR    "}}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), std::pair<int, std::string>{code, caption}), keys.end())
            << caption;
    }
    EXPECT_EQ(keys.size(), 3u);
}

TEST_F(OrderOpenScreenTest, AnUnknownOperatorGoesBackToTheSignOnWait) {
    bridge.type("1046");
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(stop, 1);
    for (auto f : peer.functions) EXPECT_NE(f, 3);
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// With table service the order-number prompt shows the table map and takes a touched table's
// keys ('^', three digits, Enter) as the number typed, whatever was typed before; the map goes
// once the number is in.
TEST_F(OrderOpenScreenTest, WithTableServiceTheMapIsShownAndATouchedTableIsTheNumber) {
    namespace pr = parameter_record;
    struct Case {
        bool tables;
        const char* keys;
        const char* order;
    };
    for (const Case& c : std::vector<Case>{{true, "12^007\r", "000007"}, {false, "12\r", "000012"}}) {
        SCOPED_TRACE(c.keys);
        peer.queue.clear();
        peer.functions.clear();
        bridge.clear_calls();
        engine.state.facility.loaded.option_words[(pr::kOptionTableService - pr::kOptionWords) / 2] =
            c.tables ? 1 : 0;
        employee(0);
        bridge.type("1045");
        bridge.type(c.keys);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_EQ(std::string(engine.state.order.header + 20, 6), c.order);
        EXPECT_EQ(bridge.count(shell::REQ_TABLE_MAP_SHOW), c.tables ? 1 : 0);
        EXPECT_EQ(bridge.count(shell::REQ_TABLE_MAP_HIDE), c.tables ? 1 : 0);
        EXPECT_EQ(engine.state.panels.table_map_shown, 0);
        // The prompt's entry area: '?' for each digit, blank with tables.
        EXPECT_EQ(std::string(engine.state.display.plain_prompt, 6), c.tables ? "      " : "??????");
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// On a table terminal the floor plan stands at the order number prompt for as long as the server
// looks at it, places tables or reads its lists: a hundred seconds pass with no key at the prompt,
// yet its wait does not sign the server off, and the number typed then opens the order. The same
// hundred seconds at a terminal without tables sign the server off after the prompt's wait.
TEST_F(OrderOpenScreenTest, WhileTheFloorPlanShowsTheOrderNumberPromptDoesNotSignTheServerOff) {
    namespace pr = parameter_record;
    struct Case {
        bool tables;
        bool opened;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tables ? "with the floor plan" : "without tables");
        peer.queue.clear();
        peer.functions.clear();
        bridge.clear_calls();
        std::memset(engine.state.order.header + 20, ' ', 6);
        engine.state.facility.loaded.option_words[(pr::kOptionTableService - pr::kOptionWords) / 2] =
            c.tables ? 1 : 0;
        employee(0);
        bridge.type("1045");
        // The reader finds the queue empty a hundred times, a second each, before the number.
        later = {"7\r"};
        const std::int64_t from = clock.monotonic_ms();
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        EXPECT_GE(clock.monotonic_ms() - from, 100000);
        EXPECT_EQ(std::string(engine.state.order.header + 20, 6) == "000007", c.opened);
        EXPECT_EQ(bridge.count(shell::REQ_TABLE_MAP_SHOW) > 0, c.tables);
    }
}

}  // namespace
}  // namespace pos::engine
