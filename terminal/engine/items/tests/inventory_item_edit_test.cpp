/*
 * Runs the inventory edit against a scripted bridge and an in-memory record server, checking both
 * the stock record and the dialog exchange. A test seeds a record, queues the dialog's return
 * codes and then calls the edit. The fixture's request handler saves each block sent to the dialog
 * and feeds back the operator's fields. Figures are then read straight from the record bytes, so a
 * wrong offset in the edit shows up as a wrong number. The last test reaches the same dialog by
 * ringing an item through the normal entry path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {
namespace {

using testing::RecordServer;

// Offsets of the stock record, written out here from its layout rather than taken from the code.
constexpr std::size_t kStockQoh = 134, kStockPqi = 154, kStockQos = 158, kStockCpq = 166;

struct StockFigures {
    int qoh, pqi, qos, cpq;
};

// The dialog's answer: two bytes, then 14 NUL-ended fields; only the new purchase (13th) and the
// new physical count (14th) given.
std::string inventory_answer(const std::string& purchase, const std::string& count) {
    // An empty argument still leaves its NUL, so the field positions hold: "5" and "" give 2 + 12
    // + 2 + 1 = 17 bytes.
    std::string a = "\x01\x0e";
    for (int f = 0; f < 12; ++f) a += std::string(1, '\0');
    return a + purchase + std::string(1, '\0') + count + std::string(1, '\0');
}

// The queued bridge answers decide how the dialog returns, while first_answer holds the text it
// hands back; a test sets both before calling edit.
class InventoryItemEditTest : public EngineTest {
  protected:
    InventoryItemEditTest() {
        bridge.set_host(&server);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_INVENTORY_ITEM_DIALOG) return;
            std::string block(inventory_block::kSize, '\0');
            b.get_bridge_text(block.data(), block.size());
            blocks.push_back(block);
            // Text goes back for the first dialog only. The second showing gets none, so the same
            // purchase or count is not supplied twice.
            const std::string a = blocks.size() == 1 ? first_answer : std::string();
            if (!a.empty()) b.put_bridge_text(a.data(), a.size());
        };
    }

    // The data starts at record offset 22, so every record offset is reduced by 22 here: qoh at
    // 134 lands at data byte 112. stock_of reads the whole record and uses the offsets as they
    // are.
    void put_stock(const std::string& key, StockFigures s) {
        std::string data(234, ' ');
        std::memcpy(data.data(), "CLASSIC BURGER", 14);  // the long name at 22
        auto at = [&](std::size_t off) { return reinterpret_cast<std::uint8_t*>(data.data()) + off - 22; };
        platform::put_i32(at(kStockQoh), s.qoh);
        platform::put_i32(at(kStockPqi), s.pqi);
        platform::put_i32(at(kStockQos), s.qos);
        platform::put_i32(at(kStockCpq), s.cpq);
        server.put(key, data, 40);
    }

    StockFigures stock_of(const std::string& key) const {
        const auto& r = server.record(key);
        return {platform::get_i32(r.data() + kStockQoh), platform::get_i32(r.data() + kStockPqi),
                platform::get_i32(r.data() + kStockQos), platform::get_i32(r.data() + kStockCpq)};
    }

    // Sets up what the edit reads from the engine state, and does so on every call because a
    // finished edit leaves inventory_view at 0. The code is copied as five characters without a
    // NUL. Starting result at -1 shows that the edit itself set it.
    std::int16_t edit(const char* code, std::int16_t level) {
        engine.state.item.inventory_view = 1;
        engine.state.order.employee_level = level;
        std::memcpy(engine.state.item.digits, code, 5);
        std::int16_t result = -1;
        edit_inventory_item(engine, 2, result);
        return result;
    }

    RecordServer server;
    std::vector<std::string> blocks;
    std::string first_answer;
};

// The second case starts from the figures the first one ends with. A purchase of 5 raises qoh, pqi
// and cpq by 5, and qos becomes 15 - 13 = 2. A count of 7 sets qoh and pqi to 7, leaves cpq alone,
// and qos becomes 15 - 7 = 8.
TEST_F(InventoryItemEditTest, PurchaseAndCountChangeTheStockAndShowItAgain) {
    struct Case {
        const char* name;
        StockFigures before;
        std::string purchase, count;
        StockFigures after;
    } cases[] = {
        {"purchase 5", {10, 8, 0, 0}, "5", "", {15, 13, 2, 5}},
        {"count 7", {15, 13, 2, 5}, "", "7", {7, 7, 8, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks.clear();
        put_stock("1211001", c.before);
        const int writes = server.writes;
        // Two answers are queued because an accepted edit shows the dialog a second time.
        bridge.answer(shell::REQ_INVENTORY_ITEM_DIALOG, 1);
        bridge.answer(shell::REQ_INVENTORY_ITEM_DIALOG, 1);
        first_answer = inventory_answer(c.purchase, c.count);
        EXPECT_EQ(edit("11001", 9), 1);
        const StockFigures s = stock_of("1211001");
        EXPECT_EQ(s.qoh, c.after.qoh);
        EXPECT_EQ(s.pqi, c.after.pqi);
        EXPECT_EQ(s.qos, c.after.qos);
        EXPECT_EQ(s.cpq, c.after.cpq);
        // All the changed figures must go out in a single write.
        EXPECT_EQ(server.writes, writes + 1);
        // The dialog again, with the new figures (8-character whole numbers).
        ASSERT_EQ(blocks.size(), 2u);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%8d", c.after.qoh);
        EXPECT_EQ(blocks[1].substr(102, 8), shown);
        EXPECT_EQ(engine.state.item.inventory_view, 0);
    }
}

// Slots are 25 bytes wide and start at offset 2, so they begin at 2, 27, 52 and so on; 102 is the
// fifth (qoh) and 127 the sixth (pqi).
TEST_F(InventoryItemEditTest, TheExchangeBlockEndsEverySlotWithANul) {
    put_stock("1211001", {10, 8, 0, 0});
    bridge.answer(shell::REQ_INVENTORY_ITEM_DIALOG, 0);
    edit("11001", 9);
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& b = blocks[0];
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 14);
    EXPECT_EQ(b.substr(2, 14), "CLASSIC BURGER");
    EXPECT_EQ(b.substr(27, 5), "11001");  // the item index: the key after "12"
    EXPECT_EQ(b.substr(102, 8), "      10");
    EXPECT_EQ(b.substr(127, 8), "       8");
    // Thirteen terminators are checked, from 26 to 326. The bytes on either side of the first one
    // must not be NUL: 25 is still padding of the name slot and 27 is the first digit of the
    // index.
    for (std::size_t end = 26; end <= 326; end += 25) EXPECT_EQ(b[end], '\0') << end;
    EXPECT_NE(b[25], '\0');
    EXPECT_NE(b[27], '\0');
}

// Level 8 still gets the dialog and the redisplay, but its purchase of 5 must not reach the
// record. The result is 1 in all cases, so it does not tell whether anything was saved.
TEST_F(InventoryItemEditTest, NothingIsWrittenBelowManagerLevelOrWhenTheDialogIsCancelled) {
    struct Case {
        const char* name;
        const char* code;
        std::int16_t level;
        std::uint16_t dialog;
    } cases[] = {
        {"level 8", "11001", 8, 1},
        {"cancelled, a stocked item", "11001", 9, 0},
        {"cancelled, an item without a record", "11002", 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocks.clear();
        put_stock("1211001", {10, 8, 0, 0});
        const int writes = server.writes;
        bridge.answer(shell::REQ_INVENTORY_ITEM_DIALOG, c.dialog);
        if (c.dialog > 0) bridge.answer(shell::REQ_INVENTORY_ITEM_DIALOG, 1);  // the figures shown again
        first_answer = inventory_answer("5", "");
        EXPECT_EQ(edit(c.code, c.level), 1);
        EXPECT_EQ(server.writes, writes);
        EXPECT_EQ(stock_of("1211001").qoh, 10);
        // Cancelling on an item without a record must not create one.
        EXPECT_FALSE(server.has("1211002"));
    }
}

// Result 0 tells the caller that the entry was not taken over, where the edits above return 1.
TEST_F(InventoryItemEditTest, OutsideTheInventoryViewTheEntryIsLeftAlone) {
    engine.state.item.inventory_view = 0;
    std::int16_t result = -1;
    edit_inventory_item(engine, 2, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(bridge.calls_of(shell::REQ_INVENTORY_ITEM_DIALOG).empty());
}

// In the inventory view an item touched on the terminal opens its stock record instead of being sold.
class InventoryViewOnTheItemRoad : public ItemRoadTest {};

// One touched item uses up the view: inventory_view is back at 0 even though the dialog was
// cancelled, and neither a check line nor a stock write results.
TEST_F(InventoryViewOnTheItemRoad, ATouchedItemOpensItsStockRecordAndIsNotSold) {
    RecordServer server;
    bridge.set_host(&server);
    add_item({"11001", "CLASSIC", 895}, 1);
    engine.state.item.inventory_view = 1;
    engine.state.order.employee_level = 9;
    bridge.answer(shell::REQ_INVENTORY_ITEM_DIALOG, 0);
    ring(preset(1));
    const auto dialogs = bridge.calls_of(shell::REQ_INVENTORY_ITEM_DIALOG);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].raw.substr(27, 5), "11001");
    EXPECT_EQ(engine.state.check.line_count, 0);
    EXPECT_EQ(engine.state.item.inventory_view, 0);
    EXPECT_EQ(server.writes, 0);
}

}  // namespace
}  // namespace pos::engine
