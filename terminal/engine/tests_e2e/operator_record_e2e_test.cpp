// The signed-on operator's record on the demo site, as the real file server gives it: the manager
// 9999's level digit '9' and class 9 give him the level-9 keys and the check type that may take a
// percentage off an item; the server 1001 (no level digit, class 1) gets neither.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/items/discounts.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

constexpr std::uint8_t kOperatorTestClassicKey = 245;  // the burgers page's CLASSIC (8.95)
constexpr std::uint8_t kOperatorTestCheeseKey = 244;   // CHEESE (9.50)

class OperatorRecordE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site()); }
};

TEST_F(OperatorRecordE2E, TheManagersRecordGivesHimLevelNineAndTheServersRecordDoesNot) {
    struct Case {
        const char* number;
        const char* order;
        std::int16_t level;
        std::int16_t check_type;
        bool manager_edits;     // the order number prompt offers "Mgr~Edits" (level 9 only)
        std::uint8_t item;
        const char* after_cmp;  // the item after "%020" and *CMP
        const char* box;
    } cases[] = {
        {"9999", "12\r", 9, 9, true, kOperatorTestClassicKey, "    7.16", ""},
        {"1001", "13\r", 0, 1, false, kOperatorTestCheeseKey, "    9.50", "See manager to void "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        bridge.clear_calls();
        bridge.type(c.number);
        bridge.type(c.order);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
        EXPECT_EQ(engine.state.order.employee_level, c.level);
        EXPECT_EQ(engine.state.writer.check_type, c.check_type);
        bool offered = false;
        for (const auto& k : bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS))
            offered = offered || k.raw.find("Mgr~Edits") != std::string::npos;
        EXPECT_EQ(offered, c.manager_edits);

        // The main loop blanks the entry record before each entry.
        std::memset(engine.state.item.entry, ' ', sizeof engine.state.item.entry);
        ASSERT_TRUE(ring_up_key(engine, c.item).committed);
        const std::int16_t n = engine.state.check.line_count;
        std::memset(engine.state.keys.long_entry, ' ', sizeof engine.state.keys.long_entry);
        std::memcpy(engine.state.keys.long_entry, "%020", 4);
        bridge.clear_calls();
        percent_off_last_item_entry(engine);
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        EXPECT_EQ(std::string(line + 30, 5), c.item == kOperatorTestClassicKey ? "11001" : "11002");
        EXPECT_EQ(std::string(line + 69, 8), c.after_cmp);
        std::string boxes;
        for (const auto& b : bridge.calls_of(shell::REQ_MESSAGE_BOX)) boxes += b.text.substr(0, 20);
        EXPECT_EQ(boxes, c.box);
        std::uint16_t sent = 9;
        send_order_to_server(engine, 'S', sent);
        ASSERT_EQ(sent, 0);
    }
}

}  // namespace
}  // namespace pos::engine
