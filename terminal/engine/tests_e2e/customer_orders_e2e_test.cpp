// A delivery order taken by the customer's telephone number on terminal 4 of the demo site, with
// the real TKV_TS and TKV_FS, the main loop run with keys: the manager's order lists key at the
// order number, a number the data base does not know, the delivery history dialog (answered by
// the test as the window side would) choosing delivery (6); the new order's header takes the
// customer and the type, the first item brings the zone's delivery charge once, and the send
// counts the customer's visit. The demo's own customers are found with their records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

using testing::site_file;

std::string key_of(const std::string& text) {
    std::string k = text;
    k.resize(22, ' ');
    return k;
}

class CustomerOrdersE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00"}));
        engine.state.presets.half = 1;
    }

    // The main loop from the order-open screen, each step typed once the engine waits with
    // nothing queued; the window side's delivery history dialog keeps what it was given and
    // answers `answer`.
    void run_with_keys(const std::vector<std::string>& steps) {
        std::size_t next = 0;
        int idle_reads = 0;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_DELIVERY_HISTORY_DIALOG) {
                dialog.assign(712, '\0');
                b.get_bridge_text(dialog.data(), dialog.size());
                b.answer(shell::REQ_DELIVERY_HISTORY_DIALOG, answer);
                return;
            }
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next >= steps.size()) return;
            if (++idle_reads < 5) return;
            idle_reads = 0;
            b.type(steps[next++]);
        };
        bridge.stop_after_empty_reads(200);
        EXPECT_THROW(run_main_loop(engine), shell::engine_abort);
        bridge.on_request = nullptr;
        bridge.stop_after_empty_reads(0);
        ASSERT_EQ(next, steps.size());
    }

    // The record of `key` as the file server holds it ("" when it has none).
    std::string server_record_of(const std::string& key) {
        std::int16_t out = 1;
        read_server_record(engine, key_of(key).c_str(), 1, out);
        if (out != 0) return {};
        return std::string(reinterpret_cast<const char*>(engine.state.server.record), 258);
    }

    // ORDER.QUE's header and lines of the order whose header names the customer at 36-38 and
    // 79-83.
    std::vector<std::string> order_of(const std::string& first3, const std::string& next5) const {
        const std::string queue = site_file(pos_dir, "ORDER.QUE");
        std::string number;
        for (std::size_t at = 128; at + 128 <= queue.size() && number.empty(); at += 128)
            if (queue[at + 8] != '1' && queue.compare(at + 36, 3, first3) == 0 &&
                queue.compare(at + 79, 5, next5) == 0)
                number = queue.substr(at + 20, 6);
        std::vector<std::string> out;
        for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
            if (!number.empty() && queue.compare(at + 20, 6, number) == 0)
                out.push_back(queue.substr(at, 128));
        return out;
    }

    std::string dialog;
    std::uint16_t answer = 6;
};

TEST_F(CustomerOrdersE2E, NewCustomerDeliveryOrderGetsTheChargeAndCountsTheVisit) {
    ASSERT_TRUE(server_record_of("165551234567").empty());
    // The manager, the order lists, the number, the dialog, two items and the send.
    ASSERT_NO_FATAL_FAILURE(run_with_keys({"9999", "\x0b", "5551234567", "\x06", "\xf5", "\xf4", "\x08"}));

    // The dialog had both new records: blank, keyed by the number.
    ASSERT_EQ(dialog.size(), 712u);
    EXPECT_EQ(dialog.substr(200, 22), key_of("165551234567"));
    EXPECT_EQ(dialog.substr(456, 22), key_of("165551234567      0001"));
    EXPECT_EQ(dialog.substr(2, 24), std::string(24, ' '));

    // Both stored: the customer's record and its history record.
    const std::string customer = server_record_of("165551234567");
    const std::string history = server_record_of("165551234567      0001");
    ASSERT_FALSE(customer.empty());
    ASSERT_FALSE(history.empty());

    // The order: type 6, changed, the customer's 3 + 5 characters; the charge once, 3.50.
    const auto order = order_of("555", "12345");
    ASSERT_FALSE(order.empty()) << testsupport::read_file(site.path() / "ts.out");
    const std::string& header = order[0];
    EXPECT_EQ(header[35], '6');
    int charges = 0;
    int items = 0;
    for (const std::string& l : order) {
        if (l[8] != '1') continue;
        if (l.compare(30, 5, "89999") == 0) {
            ++charges;
            EXPECT_EQ(l.substr(36, 8), "Delivery");
            EXPECT_EQ(l.substr(60, 8), "    1.00");
            EXPECT_EQ(l.substr(69, 8), "    3.50");
        } else if (l.compare(30, 5, "11001") == 0 || l.compare(30, 5, "11002") == 0) {
            ++items;
        }
    }
    EXPECT_EQ(charges, 1);
    EXPECT_EQ(items, 2);

    // The send counted the visit in the customer's record; its history record took the items.
    EXPECT_EQ(
        platform::get_u16(reinterpret_cast<const std::uint8_t*>(customer.data()) + customer_history::kVisits),
        1);
    EXPECT_EQ(history.substr(customer_history::kItemLines, 6), " 11001");
    EXPECT_NE(history.find(" 89999 Delivery"), std::string::npos);
}

// A customer of the demo is found: the dialog gets his name and address and his history record;
// an order type of the lists without delivery (2) adds no charge.
TEST_F(CustomerOrdersE2E, KnownCustomerIsFoundWithHisRecords) {
    answer = 2;
    ASSERT_NO_FATAL_FAILURE(run_with_keys({"9999", "\x0b", "5550001111", "\x06", "\xf5", "\x08"}));
    ASSERT_EQ(dialog.size(), 712u);
    EXPECT_EQ(dialog.substr(2, 24), "MARY BROWN              ");
    EXPECT_EQ(dialog.substr(26, 24), "7 QUAY STREET           ");
    EXPECT_EQ(dialog.substr(98, 24), "RING THE BELL TWICE     ");
    const auto order = order_of("555", "00011");
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order[0][35], '2');
    EXPECT_EQ(order[0][78], '2');
    for (const std::string& l : order) EXPECT_NE(l.compare(30, 5, "89999"), 0);
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The delivery order sent is among the open orders of the server's report: the delivery list
// offers it and '@' takes it; the to-go list has none.
TEST_F(CustomerOrdersE2E, DeliveryOrderIsListedFromTheServersReport) {
    ASSERT_NO_FATAL_FAILURE(run_with_keys({"9999", "\x0b", "5551234567", "\x06", "\xf5", "\x08"}));
    const auto order = order_of("555", "12345");
    ASSERT_FALSE(order.empty());
    engine.state.orders.order_class = 9;
    std::memcpy(engine.state.order.employee_number, "9999", 4);
    char number[6];
    std::int16_t result = 9;
    bridge.type("@");
    show_order_lists(engine, kDeliveryOrders, number, result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(std::string(number, 6), order[0].substr(20, 6));
    bridge.type("@\x14");
    show_order_lists(engine, kToGoOrders, number, result);
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace pos::engine
