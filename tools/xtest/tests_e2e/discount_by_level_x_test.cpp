// The level discount on terminal 4 of the demo site, driven as a person drives it: the manager
// rings STEAK SANDWICH (10.00, which allows level 2) and CLASSIC BURGER (8.95, which does not),
// touches *Dis, chooses level 2 (15 %), touches the first row of the list, finishes and approves
// with his own number; the check then shows the steak at 8.50 and the total less 1.50.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

bool any_line_has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The first row of the order line list: a touch near the list's top left, well inside the row.
constexpr int kFirstRowHeight = 12;

MapTarget first_row(const MapTarget& list) {
    MapTarget row = list;
    row.rect = QRect(list.rect.left() + 4, list.rect.top() + 2, list.rect.width() / 2, kFirstRowHeight);
    return row;
}

class LevelDiscountOnTerminal4 : public SharedDemoSite {};

TEST_F(LevelDiscountOnTerminal4, TheManagerTakesLevelTwoOffTheFirstAllowedLine) {
    const SaleScript manager{"9999", "31", {"STEAK", "CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) {
        return m.key("*Dis") != nullptr && field_shows(m, "18.95");
    });
    ASSERT_TRUE(rung) << diagnostics();
    ASSERT_TRUE(driver->touch(*rung->key("*Dis"))) << diagnostics();
    // The screen's keys carry the level captions: Safari is level 2.
    const auto screen = driver->wait_for_change(rung->generation, [](const TouchMap& m) {
        return m.key("*Dis") == nullptr && m.key("Safari") != nullptr && m.key("ACCEPT") != nullptr;
    });
    ASSERT_TRUE(screen) << diagnostics();
    ASSERT_TRUE(driver->touch(*screen->key("Safari"))) << diagnostics();
    // Only the lines that allow the level stay listed: the steak, at its list price.
    const auto chosen = driver->wait_for([](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return field_shows(m, "15 % Discount Safari") && lines.size() == 1 && any_line_has(lines, "STEAK");
    });
    ASSERT_TRUE(chosen) << diagnostics();
    ASSERT_TRUE(driver->touch(first_row(*chosen->first("list")))) << diagnostics();
    const auto marked = driver->wait_for([](const TouchMap& m) { return any_line_has(order_list_lines(m), "8.50"); });
    ASSERT_TRUE(marked) << diagnostics();
    ASSERT_TRUE(driver->touch(*marked->key("ACCEPT"))) << diagnostics();
    const auto asked = driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Manager Card"); });
    ASSERT_TRUE(asked) << diagnostics();
    ASSERT_TRUE(driver->type("9999")) << diagnostics();
    ASSERT_TRUE(driver->press_key("Return")) << diagnostics();
    // Approved: the order screen again, the steak at 8.50 and the total 1.50 less.
    const auto done = driver->wait_for([](const TouchMap& m) {
        return m.key("*Dis") != nullptr && field_shows(m, "17.45") && order_list_lines(m).size() >= 2;
    });
    ASSERT_TRUE(done) << diagnostics();
    keep_screenshot("pelmora_x_discount_level_two");
    const auto lines = order_list_lines(*done);
    EXPECT_NE(lines[0].find("STEAK"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("8.50"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("8.95"), std::string::npos) << lines[1];
    EXPECT_FALSE(field_shows(*done, "18.95")) << field_caption(*done, top_view::kLine4);
    // The tax of 8.25 % on the discounted check: 17.45 x 0.0825 = 1.439625 -> 1.44; due 18.89.
    EXPECT_TRUE(field_shows(*done, "18.89")) << field_caption(*done, top_view::kLine4);
}

}  // namespace
}  // namespace pos::xtest
