// The order keys: what each key does on each screen, what it leaves in the order-key result, and
// which routines it runs.
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_seams.h"

namespace pos::engine {
namespace {

class OrderKeysTest : public EngineTest {
  protected:
    OrderKeysTest() {
        bridge.set_host(&peer);
        engine.seams.open_cash_drawer = [](Engine& e, std::int16_t kind, std::int16_t& out) {
            e.seams.log.record("open_cash_drawer", {kind});
            out = 0;
        };
        // The report menu and the pending lines are built and talk to the server; here only
        // their calls count.
        order_seams(engine).host_functions_menu = [](Engine& e, std::int16_t kind) {
            e.seams.log.record("host_functions_menu", {kind});
        };
        order_seams(engine).load_server_order_lines = [](Engine& e) { e.seams.log.record("load_server_order_lines", {}); };
        // The re-open is built too (its own tests: order_recall_test.cpp).
        order_seams(engine).reopen_order = [](Engine& e) { e.seams.log.record("reopen_order", {}); };
        // So is the scanned-code path (scanning/tests): here it would wait for a typed code.
        order_seams(engine).interpret_scanned_code = [](Engine& e, std::int16_t kind, std::int16_t&) {
            e.seams.log.record("interpret_scanned_code", {kind});
        };
    }

    // Runs the key with the result word set to a value no key leaves, so a key that forgets to
    // set it shows.
    std::int16_t press(std::int16_t mode, std::int16_t key) {
        engine.state.loop.order_key_result = -99;
        engine.seams.log.clear();
        handle_order_key(engine, mode, key);
        return engine.state.loop.order_key_result;
    }

    std::string calls() const {
        std::string out;
        for (const SeamCall& c : engine.seams.log.calls()) {
            out += c.name;
            for (long a : c.args) out += " " + std::to_string(a);
            out += ";";
        }
        return out;
    }

    testing::OrderPeer peer;
};

TEST_F(OrderKeysTest, EachKeyGivesItsOutcomeAndRunsItsRoutinesOnEachScreen) {
    struct Case {
        std::int16_t mode;  // 1 order-open screen, 2 tender screen, 3 order screen
        std::int16_t key;
        std::int16_t outcome;
        const char* calls;
        const char* typed = "";  // the keys the key's prompt reads
    };
    // The terminal prints checks (setting 0), the check is empty and nothing is recalled.
    const std::vector<Case> cases = {
        {3, 7, 2, ""},
        {3, 18, 3, ""},
        {1, 18, 3, ""},
        {3, 19, 5, "open_cash_drawer 1;"},
        {2, 19, 5, "open_cash_drawer 1;"},
        {1, 19, 0, ""},
        // The look-up prompt takes an index typed with Enter.
        {3, 22, 0, "enter_item_lookup_code;set_keypad_prompt 1 898;hide_keypad;hide_keyboard;hide_keypad;", "5\r"},
        {1, 22, 0, ""},
        {3, 23, 0, "enter_item_lookup_code;set_keypad_prompt 1 897;hide_keypad;hide_keyboard;hide_keypad;", "5\r"},
        {3, 28, 4, ""},
        {3, 29, 0, "host_functions_menu 0;"},
        {1, 29, 0, "host_functions_menu 0;"},
        {2, 29, 6, ""},
        {1, 30, 0, "host_functions_menu 0;"},
        {3, 30, 1, ""},
        {3, 31, 2, "select_charge_account 0;"},
        {2, 31, 1, "select_charge_account 1;"},
        {3, 8, 6, ""},
        {2, 8, 6, ""},
        {3, 9, 0, ""},
        {3, 24, 9, ""},
        {3, 10, 0, ""},
        {3, 20, 0, ""},
    };
    for (const Case& c : cases) {
        engine.state.check.line_count = 0;
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        engine.state.item.sku_lookup = 0;
        engine.state.item.upc_lookup = 0;
        bridge.type(c.typed);
        EXPECT_EQ(press(c.mode, c.key), c.outcome) << "mode " << c.mode << " key " << c.key;
        EXPECT_EQ(calls(), c.calls) << "mode " << c.mode << " key " << c.key;
        // Only the drawer key marks the header.
        EXPECT_EQ(engine.state.order.header[44], c.outcome == 5 ? '1' : ' ') << "key " << c.key;
    }
}

TEST_F(OrderKeysTest, TheCheckKeyFollowsTheCheckPrintSetting) {
    engine.state.orders.settings.check_print = 1;
    EXPECT_EQ(press(3, 7), 0);
}

TEST_F(OrderKeysTest, TheDrawerOpensOnlyWhileTheCheckIsEmpty) {
    engine.state.check.line_count = 2;
    EXPECT_EQ(press(3, 19), 0);
    EXPECT_EQ(engine.seams.log.count("open_cash_drawer"), 0);
}

TEST_F(OrderKeysTest, EachLookUpKeyMarksItsOwnLookUpAndAScannedCodeStandsInForNoCode) {
    bridge.type("5\r");
    press(3, 22);
    EXPECT_EQ(engine.state.item.sku_lookup, 1);
    EXPECT_EQ(engine.state.item.upc_lookup, 0);
    // Nothing typed: the look-up reports 1 and a scanned code is read instead.
    item_seams(engine).enter_item_lookup_code = [](Engine& e, std::int16_t& result) {
        e.seams.log.record("enter_item_lookup_code", {});
        result = 1;
    };
    press(3, 23);
    EXPECT_EQ(engine.state.item.upc_lookup, 1);
    EXPECT_EQ(calls(), "enter_item_lookup_code;interpret_scanned_code 0;");
}

TEST_F(OrderKeysTest, TheOperatorEntryKeySetsTheOrderFlagOnlyWhenTheRecordAsksIt) {
    press(3, 28);
    EXPECT_EQ(engine.state.orders.operator_entry_flag, 0);
    platform::put_u16(engine.state.orders.employee + 80, 1);
    EXPECT_EQ(press(3, 28), 4);
    EXPECT_EQ(engine.state.orders.operator_entry_flag, 1);
}

TEST_F(OrderKeysTest, PendingLinesOfARecalledOrderAreLoadedAndOnlyAManagerReOpensIt) {
    struct Case {
        std::int16_t recalled, split, reopen_state, manager_mode;
        const char* calls;
        int boxes;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, 0, "load_server_order_lines;", 0},
        {0, 1, 0, 0, "load_server_order_lines;", 0},
        {1, 0, 2, 9, "load_server_order_lines;reopen_order;", 0},
        {1, 0, 2, 0, "load_server_order_lines;", 1},
        {0, 0, 2, 9, "", 0},
    };
    for (const Case& c : cases) {
        engine.state.orders.recalled = c.recalled;
        engine.state.orders.settings.split_checks = c.split;
        engine.state.orders.reopen_state = c.reopen_state;
        engine.state.orders.manager_mode = c.manager_mode;
        const std::size_t boxes_before = bridge.calls_of(shell::REQ_MESSAGE_BOX).size();
        EXPECT_EQ(press(3, 30), 1);
        EXPECT_EQ(calls(), c.calls);
        const auto& boxes = bridge.calls_of(shell::REQ_MESSAGE_BOX);
        ASSERT_EQ(boxes.size() - boxes_before, static_cast<std::size_t>(c.boxes));
        if (c.boxes) {
            EXPECT_EQ(boxes.back().text.substr(0, 20), "ONLY Manager->ReOpen");
        }
    }
}

TEST_F(OrderKeysTest, TheOrderLoopClosesTheOrderOnTheCloseKey) {
    // The main loop reaches the keys through its hook; its default is this routine.
    engine.state.loop.order_key_result = 0;
    loop_seams(engine).handle_order_key(engine, 2, 8);
    EXPECT_EQ(engine.state.loop.order_key_result, 6);
}

}  // namespace
}  // namespace pos::engine
