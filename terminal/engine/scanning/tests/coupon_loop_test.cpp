// Coupon codes typed with Enter at the main loop's entry step after their items, as a keyboard
// scanner types them: the scanned-code path checks each against the check and adds its line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/main_loop.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

class CouponLoopTest : public ItemRoadTest {
  protected:
    CouponLoopTest() {
        bridge.set_host(&server);
        bridge.stop_after_empty_reads(4);
        engine.state.facility.loaded.scanned_code_form = 2;
        load_messages_301_493(engine);
        load_messages_495_898(engine);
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
        // A SKU record of manufacturer 36210: coffee at 6.49 in department 7, family 12.
        std::string r(256, '\0');
        std::memset(r.data(), ' ', 118);
        r.replace(22, 13, "GROUND COFFEE");
        r.replace(58, 5, "72001");
        r.replace(94, 6, "COFFEE");
        auto u8 = [&](std::size_t at) { return reinterpret_cast<std::uint8_t*>(r.data()) + at; };
        platform::put_i32(u8(118), 6490);
        platform::put_u16(u8(200), 1);
        platform::put_u16(u8(208), 7);
        platform::put_u16(u8(236), 12);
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

TEST_F(CouponLoopTest, AManufacturerCouponTypedAfterItsItemTakesItOff) {
    run("73621000017\r");
    ASSERT_EQ(line_count(), 1);
    // The program's value table: code 1 makes one item free.
    run("53621000001\r");
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 37, 48), "Mfg Coupon  ");
    EXPECT_EQ(columns(2, 49, 60), "053621000001");
    EXPECT_EQ(columns(2, 70, 77), "   -6.49");
    EXPECT_EQ(columns(2, 80, 80), "c");
    EXPECT_EQ(columns(2, 99, 102), "3007");
    EXPECT_NEAR(totals().SubTotal, 0, 1e-9);
    EXPECT_TRUE(boxes().empty());

    run("53621000001\r");
    EXPECT_EQ(line_count(), 2);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().substr(0, 16), "No Matching Item");
}

// An offer code read from the serial scanner, as the scanner's reader leaves it: the code in the
// UPC field, its length taken.
TEST_F(CouponLoopTest, AnOfferCouponTakesOneOffEachItemOfItsFamily) {
    engine.state.facility.totals.member_savings = 1;
    engine.state.facility.totals.retail_mode = 1;
    set_message(412, "  20% 1 ");
    std::string waiting;
    // The entry's poll (kind 0) takes the code; the loop's other reads at a new check find none.
    engine.seams.read_scanner_code = [&waiting](Engine& e, std::int16_t kind, std::int16_t& out) {
        out = 0;
        if (kind != 0 || waiting.empty()) return;
        std::memcpy(e.state.keys.upc_field, waiting.data(), 12);
        e.state.scanner.scanned_length = 12;
        e.state.scanner.scanned_flag = 1;
        waiting.clear();
        out = 1;
    };
    auto scan = [&](const char* code) {
        waiting = code;
        run("");
    };
    run("73621000017\r");
    run("73621000017\r");
    ASSERT_EQ(line_count(), 2);
    ASSERT_EQ(columns(2, 103, 105), "012");

    // No member card on the check.
    scan("981362101206");
    EXPECT_EQ(line_count(), 2);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().substr(0, 16), "No Member CARD #");

    std::memcpy(engine.state.check_totals.member_account, "001234567890", 12);
    for (int n = 3; n <= 4; ++n) {
        SCOPED_TRACE(n);
        scan("981362101206");
        ASSERT_EQ(line_count(), n);
        // 20 % of 6.49.
        EXPECT_EQ(columns(n, 70, 77), "   -1.30");
        EXPECT_EQ(columns(n, 103, 105), "012");
    }
    const std::size_t boxes_before = boxes().size();
    scan("981362101206");
    EXPECT_EQ(line_count(), 4);
    ASSERT_EQ(boxes().size(), boxes_before + 1);
    EXPECT_EQ(boxes().back().substr(0, 16), "No Matching Item");
}

}  // namespace
}  // namespace pos::engine
