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

TEST_F(ScannedCodeLoopTest, AWholeCodeTypedAtThePromptRingsAsItsScanDoes) {
    // UPC-A 7 36210 00017 1: the SKU record holds '0' and its first 11 digits, as a scan keeps
    // them. Typed with or without its check digit, or as its EAN-13 (a leading 0), it rings
    // the same item; what is no code is refused on line 1 (which drops the keys typed ahead:
    // `then` is typed once it shows) and rings nothing; digits before a preset key stay its
    // quantity.
    set_message(34, "Improper data entry ");
    add_item(TestItem("11001", "BURGER", 495), 1);
    engine.state.facility.loaded.own_preset_set = 1;  // preset keys reach the prompt as keys
    const std::string clear = "\x14";
    struct Case {
        const char* what;
        std::string keys;
        std::string then;
        std::string item;  // the item rung, blank when none
        std::string amount;
        bool refused;
    } cases[] = {
        {"11 digits, without the check digit", "73621000017\r", "", "25001", "    6.49", false},
        {"12 digits, a UPC-A with its check digit", "736210000171\r", "", "25001", "    6.49", false},
        {"13 digits, its EAN-13", "0736210000171\r", "", "25001", "    6.49", false},
        {"a 14th digit is refused, Enter takes the 13", "07362100001719", "\r", "25001", "    6.49", true},
        {"a 14th digit is refused, CLEAR drops the code", "07362100001719", clear, "", "", true},
        {"a full field with a point is no code", "73621.000017\r", clear, "", "", true},
        {"a preset key after a full field", "736210000171" + preset(1), clear, "", "", true},
        {"a quantity before a preset key", "2" + preset(1), "", "11001", "    9.90", false},
    };
    for (const auto& c : cases) {
        engine.state.check.line_count = 0;
        engine.seams.log.clear();
        bridge.clear_calls();
        bool refused = false;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_TOP_FIELD_TEXT_1 || call.raw.substr(0, 20) != "Improper data entry ")
                return;
            if (!refused) b.type(c.then);
            refused = true;
        };
        run(c.keys);
        bridge.on_request = nullptr;
        EXPECT_EQ(bridge.keys_left(), 0u) << c.what;
        EXPECT_EQ(refused, c.refused) << c.what;
        if (c.item.empty()) {
            EXPECT_EQ(line_count(), 0) << c.what;
            EXPECT_EQ(engine.seams.log.count("interpret_scanned_code"), 0) << c.what;
            continue;
        }
        ASSERT_EQ(line_count(), 1) << c.what;
        EXPECT_EQ(columns(1, 31, 35), c.item) << c.what;
        EXPECT_EQ(columns(1, 70, 77), c.amount) << c.what;
        if (c.item == "25001") {
            EXPECT_EQ(columns(1, 49, 60), "073621000017") << c.what;
        }
    }
    // A terminal that reads keys directly still takes typed digits as a PLU code.
    engine.state.facility.check_service_level = 0;
    engine.state.check.line_count = 0;
    run("11001\r");
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(1, 70, 77), "    4.95");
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

// A look-up program that picked no code (or could not be started) rings nothing, and no new SKU
// record is made for the blank code even where the terminal makes one for a code it does not find.
TEST_F(ScannedCodeLoopTest, ALookUpThatPickedNoCodeRingsNothingAndMakesNoRecord) {
    add_item(TestItem("11099", "*See", 0), 1);
    engine.state.facility.loaded.own_preset_set = 1;
    engine.state.facility.loaded.option_words[(238 - 150) / 2] = 1;  // SKU records made at the terminal
    engine.state.facility.loaded.option_words[(250 - 150) / 2] = 0;  // by the field form
    run(preset(1));
    EXPECT_EQ(bridge.count(shell::REQ_RUN_UPC_SEEK), 1);
    EXPECT_EQ(line_count(), 0);
    EXPECT_EQ(engine.seams.log.count("edit_record_fields"), 0);
    EXPECT_EQ(bridge.count(shell::REQ_SKU_EDIT_DIALOG), 0);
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
