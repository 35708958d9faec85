// Terminal 5 of the demo site with its order host, the order host simulator, on the real Pelmora
// under an X server of its own: an order rung by touch and sent reaches the host as its order
// stream records; the host's feed lines for order 123, sent as the terminal linked, list it as
// active, and opening order 123 rings its items, which the send closes in the active list. Pictures of the
// screen are kept as pelmora_x_order_feed_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/loopback_port.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kFeedLimitMs = 60000;

// A feed line of the host: '0' an order line, blank an item, the order at 5-7, the quantity at
// 19-20 and the item at 21-25.
std::string host_item_line(const std::string& order, const std::string& quantity, const std::string& item) {
    std::string t(80, ' ');
    t[0] = '0';
    t.replace(5, 3, order);
    t.replace(19, 2, quantity);
    t.replace(21, 5, item);
    return t;
}

// The records the simulator printed, in the order they came.
std::vector<std::string> records_of(const std::string& output) {
    std::vector<std::string> records;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("record: ", 0) == 0) records.push_back(line.substr(8));
    }
    return records;
}

bool lists(const TouchMap& m, const std::string& text) {
    for (const std::string& line : order_list_lines(m))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class OrderFeedOnX : public PelmoraOnDemoSite {
  protected:
    // The simulator listens before Pelmora starts: the terminal links to its host at its start.
    bool start_order_host() {
        feed_port = testsupport::free_loopback_port();
        const auto script = site.path() / "host.script";
        std::ofstream(script) << "# order 123 of the host: two CLASSIC and a CHEESE\n"
                              << host_item_line("123", "02", "11001") << "\n"
                              << host_item_line("123", "01", "11002") << "\n"
                              << "# once order 123 came back sent, an order 124\n"
                              << "wait 1H000123\n"
                              << host_item_line("124", "01", "11001") << "\n";
        testsupport::SpawnOptions o;
        o.args = {"--port", std::to_string(feed_port), "--script", script.string()};
        o.output = site.path() / "ordersim.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!host.start(POS_ORDERSIM, o)) return false;
        pelmora_terminal = "5";
        pelmora_more_args = {"127.0.0.1"};
        pelmora_more_env = {"POS_FEED_PORT=" + std::to_string(feed_port)};
        return testsupport::poll_for(
            [&] { return host_output().find("listening on port") != std::string::npos; }, kFeedLimitMs);
    }
    std::string host_output() const { return testsupport::read_file(site.path() / "ordersim.out"); }

    std::uint16_t feed_port = 0;
    testsupport::SpawnedProgram host{5000};
};

TEST_F(OrderFeedOnX, TheHostGetsTheRingedOrderAndItsActiveOrderIsReplayedIntoTheCheck) {
    ASSERT_TRUE(start_order_host()) << host_output();
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return host_output().find("terminal connected") != std::string::npos; }, kFeedLimitMs))
        << host_output();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_order_feed_rung");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_EQ(orders_once_posted(", 2 lines\n").size(), 1u) << diagnostics();

    // The host: the first record since the start, an item record per line, then the sent order
    // with its total: 8.95 + 9.50 = 18.45, tax 8.25 % 1.52, 19.97.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return host_output().find("record: 1H000012") != std::string::npos; }, kFeedLimitMs))
        << host_output();
    const std::vector<std::string> records = records_of(host_output());
    ASSERT_GE(records.size(), 4u) << host_output();
    EXPECT_EQ(records[0].substr(0, 10), "9111111111") << host_output();
    std::vector<std::string> items;
    for (const std::string& r : records) {
        ASSERT_EQ(r.size(), 66u) << r;
        EXPECT_EQ(r[65], '<') << r;
        if (r.rfind("1 000012", 0) == 0) items.push_back(r.substr(21, 5));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"11001", "11002"})) << host_output();
    const std::string& sent = records.back();
    EXPECT_EQ(sent.substr(0, 8), "1H000012") << host_output();
    EXPECT_EQ(sent.substr(18, 8), "   19.97") << host_output();

    // The host's two lines of order 123, sent as the terminal linked, make it active: listed at
    // the order number prompt as the terminal takes them, a line at a time. A line listed while the
    // host still sends the order's items stays as it is (marked 'V'); the list made again at a
    // sign-on counts both.
    EXPECT_NE(host_output().find("sent: 0    123           0111002"), std::string::npos) << host_output();
    std::optional<TouchMap> listed;
    const auto feed_limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFeedLimitMs);
    while (!listed && std::chrono::steady_clock::now() < feed_limit) {
        ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
        const auto active =
            driver->wait_for([](const TouchMap& m) { return lists(m, "a Active 123  # 00"); });
        ASSERT_TRUE(active) << diagnostics();
        if (lists(*active, "a Active 123  # 002")) {
            listed = active;
        } else {
            // CLEAR at the empty prompt signs off.
            ASSERT_TRUE(driver->touch(*active->key("CLEAR"))) << diagnostics();
            ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
        }
    }
    keep_screenshot("pelmora_x_order_feed_active");
    ASSERT_TRUE(listed) << diagnostics();

    // Order 123 opened: its two items ring by themselves, two CLASSIC and one CHEESE.
    const SaleScript replay{"1001", "123", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(driver->type(replay.order_number)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "123??? Enter  Order #"); }))
        << diagnostics();
    ASSERT_TRUE(driver->touch_button("Enter")) << diagnostics();
    const auto rung = driver->wait_for(
        // Two CLASSIC at 8.95: 17.90.
        [](const TouchMap& m) {
            return lists(m, "CLASSIC") && lists(m, "17.90") && lists(m, "CHEESE") && !lists(m, "a Active");
        });
    keep_screenshot("pelmora_x_order_feed_replayed");
    ASSERT_TRUE(rung) << diagnostics();
    ASSERT_TRUE(send_order(*driver, replay)) << diagnostics();
    const auto orders = orders_once_posted("order 000123 posted from terminal 5, 2 lines\n");
    ASSERT_FALSE(orders.empty()) << diagnostics();
    const QueuedOrder& o = orders.back();
    ASSERT_EQ(o.number, "000123");
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_EQ(o.header[44], 'K') << o.header;  // an order the host's feed gave
    EXPECT_EQ(o.lines[0].substr(30, 5), "11001") << o.lines[0];
    EXPECT_EQ(o.lines[1].substr(30, 5), "11002") << o.lines[1];

    // Sent, order 123 is no longer active: the next sign-on lists the host's next order alone.
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    const auto after = driver->wait_for([](const TouchMap& m) { return lists(m, "a Active 124  # 001"); });
    keep_screenshot("pelmora_x_order_feed_closed");
    ASSERT_TRUE(after) << diagnostics() << host_output();
    EXPECT_FALSE(lists(*after, "a Active 123")) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
