// A sent order's lines brought back by touch on terminal 4 of the demo site, on the real Pelmora
// under an X server of its own: order 12 rung with three items and sent, opened again by its
// number: its three sent lines show in the order line list at once, with the order's number on
// the operator's line; the function menu's Display shows the same three lines, and the order on
// the server stays as it was. Pictures of the screen are kept as pelmora_x_sent_lines_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// The key touched once it is there, then the screen once it changed so that `after` holds.
std::optional<TouchMap> touch_sent_lines_key(TouchDriver& d, const std::string& caption,
                                             const std::function<bool(const TouchMap&)>& after) {
    const auto before = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    if (!before || !d.touch(*before->key(caption))) return std::nullopt;
    return d.wait_for_change(before->generation, after);
}

class SentLinesOnX : public PelmoraOnDemoSite {};

TEST_F(SentLinesOnX, AnOrderOpenedAgainListsItsSentLinesAtOnceAndLeavesTheOrderAsItIs) {
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_EQ(orders_once_posted(", 3 lines\n").size(), 1u) << diagnostics();
    const auto queue_file = find_without_case(pos_dir, "ORDER.QUE");
    const std::string posted = testsupport::read_file(queue_file);

    // Order 12 again: the order screen opens with its three lines listed, and line 2 names the
    // order beside its operator.
    const char* names[] = {"CLASSIC", "CHEESE", "BACON"};
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return m.key("Function") != nullptr && order_list_lines(m).size() >= 3 &&
               field_caption(m, top_view::kLine2).find("000012") != std::string::npos;
    });
    keep_screenshot("pelmora_x_sent_lines_opened");
    ASSERT_TRUE(opened) << diagnostics();
    const auto at_open = order_list_lines(*opened);
    ASSERT_EQ(at_open.size(), 3u) << diagnostics();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(at_open[i].find(names[i]), std::string::npos) << at_open[i];
    EXPECT_EQ(field_caption(*opened, top_view::kLine2).find("1001"), 0u)
        << field_caption(*opened, top_view::kLine2);

    const auto menu = touch_sent_lines_key(*driver, "Function",
                                           [](const TouchMap& m) { return m.key("3 Display") != nullptr; });
    ASSERT_TRUE(menu) << diagnostics();
    keep_screenshot("pelmora_x_sent_lines_function_menu");
    const auto shown = touch_sent_lines_key(*driver, "3 Display",
                                            [](const TouchMap& m) { return m.key("3 Display") == nullptr; });
    ASSERT_TRUE(shown) << diagnostics();
    keep_screenshot("pelmora_x_sent_lines_displayed");
    const auto lines = order_list_lines(*shown);
    ASSERT_EQ(lines.size(), 3u) << diagnostics();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(lines[i].find(names[i]), std::string::npos) << lines[i];
    EXPECT_EQ(testsupport::read_file(queue_file), posted);
}

}  // namespace
}  // namespace pos::xtest
