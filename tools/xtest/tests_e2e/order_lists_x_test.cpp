// The open orders listed by kind on terminal 4 of the demo site (the order lists on), on the real
// Pelmora under an X server of its own: three open orders of a to-go and two delivery customers,
// placed by the test as terminal 4 before Pelmora starts; the manager signs on, touches the order
// lists' key at the order number and "List Dlvry": the list shows the two delivery orders under
// "List all Delivery"; PRINT prints the list name, a line per order and the total on the receipt
// printer (the printer simulator's COM3), then cuts; '@' opens the first. Pictures are kept as
// pelmora_x_lists_*.png.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "tools/printersim/receipt_decoder.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/placed_order.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kPrintLimitMs = 60000;
constexpr int kReceiptType = 13;

bool touch_caption(TouchDriver& d, const std::string& caption) {
    const auto screen = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    return screen && d.touch(*screen->key(caption));
}

class OrderListsOnX : public PelmoraOnDemoSite {
  protected:
    // Orders opened and sent by the engine as terminal 4 with their order type (header byte 35)
    // set as a customer's order of the lists sets it, one CLASSIC each; the link closed after.
    bool place_orders(const std::vector<std::pair<std::string, char>>& orders) {
        for (const auto& [number, type] : orders)
            if (!place_order(number, type)) return false;
        return true;
    }
    // One order by a terminal of its own (loaded afresh, as after a start), the link closed after.
    bool place_order(const std::string& number, char type) {
        return place_one_item_order(port, "1001", number, type);
    }
    std::string tape() { return receipt_printer->received(0); }
    int cuts() { return tools::count_receipt_cuts(tape(), kReceiptType); }
};

TEST_F(OrderListsOnX, DeliveryOrdersListedPrintedAndTheFirstOpened) {
    ASSERT_TRUE(place_orders({{"31", '5'}, {"32", '6'}, {"33", '6'}})) << console();
    const auto placed = orders_once_posted("order 000033 posted from terminal 4, 1 line\n");
    ASSERT_GE(placed.size(), 3u) << console();
    for (const QueuedOrder& o : placed) {
        ASSERT_EQ(o.lines.size(), 1u) << o.number;
        EXPECT_EQ(o.lines[0].substr(69, 8), "    8.95") << o.number;
    }

    const SaleScript manager{"9999", "", {}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    ASSERT_TRUE(touch_caption(*driver, "OrderLists")) << driver->describe_map();
    ASSERT_TRUE(touch_caption(*driver, "List Dlvry")) << driver->describe_map();
    const auto listed = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "List all Delivery") && order_list_lines(m).size() == 2;
    });
    keep_screenshot("pelmora_x_lists_delivery");
    ASSERT_TRUE(listed) << diagnostics();
    const auto lines = order_list_lines(*listed);
    EXPECT_EQ(lines[0].substr(0, 6), "000032");
    EXPECT_EQ(lines[1].substr(0, 6), "000033");

    // PRINT: the list on the receipt printer, then the cut.
    const std::size_t before = tape().size();
    const int cuts_before = cuts();
    ASSERT_TRUE(touch_caption(*driver, "PRINT")) << driver->describe_map();
    ASSERT_TRUE(testsupport::poll_for([&] { return cuts() > cuts_before; }, kPrintLimitMs))
        << tape().substr(before);
    const std::string printed = tape().substr(before);
    const std::size_t title = printed.find("List all Delivery");
    const std::size_t first = printed.find("000032");
    const std::size_t second = printed.find("000033");
    const std::size_t total = printed.find("TOTAL");
    ASSERT_NE(title, std::string::npos) << printed;
    EXPECT_LT(title, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, total);
    EXPECT_EQ(printed.find("000031"), std::string::npos) << printed;
    EXPECT_NE(printed.find("0.00", total), std::string::npos) << printed;
    EXPECT_EQ(cuts(), cuts_before + 1);

    // '@' takes the list's first order: it opens, its header first, then its line.
    ASSERT_TRUE(driver->touch_button("@")) << driver->describe_map();
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine2).find("000032") != std::string::npos &&
               !order_list_lines(m).empty();
    });
    keep_screenshot("pelmora_x_lists_opened");
    ASSERT_TRUE(opened) << diagnostics();
    const auto shown = order_list_lines(*opened);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("8.95"), std::string::npos) << shown[0];
}

}  // namespace
}  // namespace pos::xtest
