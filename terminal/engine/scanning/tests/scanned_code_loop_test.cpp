// A product code typed with Enter at the main loop's entry step, as a keyboard scanner types it:
// the loop hands it to the scanned-code path, which rings the SKU record's item onto the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

class ScannedCodeLoopTest : public ItemRoadTest {
  protected:
    ScannedCodeLoopTest() {
        bridge.set_host(&server);
        bridge.stop_after_empty_reads(4);
        engine.state.facility.loaded.scanned_code_form = 2;
        set_message(70, "ITEM   Not in file");
        // The order-open screen runs once; the loop ends when the keys are read.
        loop_seams(engine).open_order_screen = [this](Engine& e, std::int16_t mode, std::uint16_t& stop) {
            e.seams.log.record("open_order_screen", {mode});
            if (++opened > 1) stop = 1;
        };
        loop_seams(engine).handle_order_key = [](Engine& e, std::int16_t mode, std::int16_t key) {
            e.seams.log.record("handle_order_key", {mode, key});
            e.state.loop.order_key_result = 0;
        };
        order_seams(engine).send_order_to_server = [](Engine& e, char mode, std::uint16_t&) {
            e.seams.log.record("send_order_to_server", {mode});
        };
        item_seams(engine).choose_item_discount = [](Engine& e, std::int16_t mode) {
            e.seams.log.record("choose_item_discount", {mode});
        };
        // A SKU record: item 25001 "COFFEE", 6.49 (thousandths at 118), tax code 1, department 7.
        std::string r(256, '\0');
        std::memset(r.data(), ' ', 118);
        r.replace(22, 11, "COFFEE BEAN");
        r.replace(58, 5, "25001");
        r.replace(94, 6, "COFFEE");
        auto u8 = [&](std::size_t at) { return reinterpret_cast<std::uint8_t*>(r.data()) + at; };
        platform::put_i32(u8(118), 6490);
        platform::put_u16(u8(200), 1);
        platform::put_u16(u8(208), 7);
        server.put("12073621000017", r.substr(22, 234), 5);
    }

    void run(const std::string& keys) {
        opened = 0;
        bridge.type(keys);
        try {
            run_main_loop(engine);
        } catch (const shell::engine_abort&) {
        }
    }

    testing::RecordServer server;
    int opened = 0;
};

TEST_F(ScannedCodeLoopTest, ACodeTypedWithEnterRingsItsItem) {
    // The code as it is printed without its check digit: 11 digits, taken with a leading zero.
    run("73621000017\r");
    EXPECT_EQ(engine.seams.log.count("interpret_scanned_code"), 1);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "25001");
    EXPECT_EQ(columns(1, 37, 44), "COFFEE  ");
    EXPECT_EQ(columns(1, 49, 60), "073621000017");
    EXPECT_EQ(columns(1, 70, 77), "    6.49");
    EXPECT_EQ(columns(1, 78, 78), "1");
    EXPECT_EQ(columns(1, 99, 102), "0007");
    // 6.49 with 8.25 % tax.
    EXPECT_DOUBLE_EQ(totals().SubTotal, 6.49);

    // A code the server does not know rings nothing.
    run("12345678905\r");
    EXPECT_EQ(line_count(), 1);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().substr(0, 18), "ITEM   Not in file");
}

TEST_F(ScannedCodeLoopTest, TheLookUpKeysCodeRingsItsItem) {
    // *See on a preset key: the outside look-up program answers a code, which rings as scanned.
    add_item(TestItem("11099", "*See", 0), 1);
    // The terminal's own preset page is its entry screen: its keys are preset keys.
    engine.state.facility.loaded.own_preset_set = 1;
    bridge.on_request = [](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code == shell::REQ_RUN_UPC_SEEK) b.put_bridge_text("073621000017", 12);
    };
    run(preset(1));
    EXPECT_EQ(bridge.count(shell::REQ_RUN_UPC_SEEK), 1);
    EXPECT_TRUE(
        std::any_of(engine.seams.log.calls().begin(), engine.seams.log.calls().end(), [](const SeamCall& c) {
            return c.name == "interpret_scanned_code" && c.args == std::vector<long>{1};
        }));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "25001");
    EXPECT_EQ(columns(1, 70, 77), "    6.49");
}

TEST_F(ScannedCodeLoopTest, ACodeFromTheScannerRingsItsItemOnATerminalThatReadsKeysDirectly) {
    engine.state.facility.check_service_level = 0;
    engine.state.facility.loaded.own_preset_set = 1;
    engine.state.facility.scanner_port = 5;
    engine.state.facility.display_scanner_port = 3;
    bridge.stop_after_empty_reads(100);
    // UPC-A 73621000017 with its check digit 1: the scanner keeps '0' and the first 11 digits.
    // (The loop's start reads the scanner once to start its polls: the code comes after that.)
    int reads = 0;
    bridge.on_request = [&reads](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_READ_COM && ++reads == 2) b.put_bridge_text("A736210000171\r", 14);
    };
    run("");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "25001");
    EXPECT_EQ(columns(1, 49, 60), "073621000017");
    EXPECT_EQ(columns(1, 70, 77), "    6.49");
}

}  // namespace
}  // namespace pos::engine
