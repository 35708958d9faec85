// The operator's sales history on the demo site: a send on the real servers posts the order into
// the operator's record with the date the history belongs to, and the checkout slip of the record
// the file server then holds shows the day's sales.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/items/item_road.h"
#include "terminal/engine/labor/checkout_slip.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

constexpr std::uint8_t kCheeseKey = 244;  // the burgers page's CHEESE (9.50)
constexpr char kServerRecord[] = "191001            0002";

class SalesHistoryE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site()); }

    // The checkout's "SALES" line as the slip lists it from the record the server holds.
    std::string listed_sales_from_server() {
        const std::string stored = stored_record(kServerRecord);
        EXPECT_EQ(stored.size(), 258u);
        std::memcpy(engine.state.orders.employee, stored.data(), stored.size());
        bridge.clear_calls();
        print_checkout_slip(engine, 3);
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE))
            if (c.text.rfind("  SALES", 0) == 0) return c.text.substr(0, 26);
        return {};
    }
};

TEST_F(SalesHistoryE2E, ASendPostsTheOrderIntoTheHistoryOfItsDate) {
    struct Case {
        const char* what;
        const char* order;
        std::int16_t clocked;  // the operator area's clocked-in word before the send
        const char* sales;     // the slip's line from the server's record after the send
    } cases[] = {
        // 50.00 of 29 February and the 9.50 sold on 1 March: on the clock the day runs on.
        {"on the clock", "14\r", 1, "  SALES              59.50"},
        // Off the clock the history of 29 February gives way to the one of 1 March.
        {"off the clock", "15\r", 0, "  SALES               9.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bridge.clear_calls();
        bridge.type("1001");
        bridge.type(c.order);
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
        // The history the operator record held: 50.00 of sales on 29 February.
        std::uint8_t* r = engine.state.orders.employee;
        platform::put_i32(r + 146, 5000);
        platform::put_i16(r + 252, 229);
        platform::put_i16(r + 84, c.clocked);
        std::memset(engine.state.item.entry, ' ', sizeof engine.state.item.entry);
        ASSERT_TRUE(ring_up_key(engine, kCheeseKey).committed);
        std::uint16_t sent = 9;
        send_order_to_server(engine, 'S', sent);
        ASSERT_EQ(sent, 0);

        const std::string stored = stored_record(kServerRecord);
        ASSERT_EQ(stored.size(), 258u);
        EXPECT_EQ(record_word(stored, 252), 301) << "the history's date: 1 March";
        EXPECT_EQ(listed_sales_from_server(), c.sales);
    }
}

}  // namespace
}  // namespace pos::engine
