// The comp on the tender screen of terminal 4, driven as the manager drives it: CLASSIC (8.95) and
// CHEESE (9.50) rung, TOTAL touched, then the *Cmp key of the burgers page: the comp screen lists
// the lines, the level key "15 %" (Safari, the site's one usable level) and Choose All comp each
// line, ACCEPT asks
// for the manager, and his number approves. The comp is paid against the balance; CASH pays the
// rest, and the file server holds the order closed with its comp line and its cash line.
// Pictures are kept as pelmora_x_tender_comp_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kItemCode = 30;     // order line: the item's code, 5 characters
constexpr std::size_t kDescription = 36;  // order line: 8 characters
constexpr std::size_t kAmount = 69;       // order line: the amount, 8 characters
constexpr std::size_t kClosed = 39;       // order header: '1' closed

bool any_line_has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(PelmoraOnDemoSite, TheManagersCompOnTheTenderScreenLowersTheBalanceAndIsPostedWithTheCheck) {
    const SaleScript manager{"9999", "31", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();

    // 8.95 + 9.50 = 18.45; tax 8.25 %, 1.522125 -> 1.52; due 19.97.
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    const auto tender = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    19.97") && m.key("CASH") != nullptr && m.key("*Cmp") != nullptr;
    });
    ASSERT_TRUE(tender) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_comp_balance_due");
    ASSERT_TRUE(driver->touch(*tender->key("*Cmp"))) << driver->describe_map();

    // The comp screen: the levels' percentages on the keys, the lines in the list, and line 4 with
    // the due less tax, the tax and no comp yet.
    const auto screen = driver->wait_for_change(tender->generation, [](const TouchMap& m) {
        return m.key("15 %") != nullptr && m.key("Choose All") != nullptr && m.key("ACCEPT") != nullptr &&
               order_list_lines(m).size() == 2 && field_shows(m, "DUE   18.45 Tax    1.52 Comp            0%");
    });
    ASSERT_TRUE(screen) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_comp_screen");
    ASSERT_TRUE(driver->touch(*screen->key("15 %"))) << driver->describe_map();
    const auto chosen = driver->wait_for([](const TouchMap& m) { return field_shows(m, "15 % Discount Safari"); });
    ASSERT_TRUE(chosen) << driver->describe_map();
    ASSERT_TRUE(driver->touch(*chosen->key("Choose All"))) << driver->describe_map();
    // 8.95 x 15 % = 1.3425 -> 1.34 and 9.50 x 15 % = 1.425 -> 1.43: comp 2.77; the due less tax
    // 18.45 and the tax 1.52.
    const auto comped = driver->wait_for([](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return field_shows(m, "DUE   18.45 Tax    1.52 Comp    2.77   15%") && any_line_has(lines, "1.34") &&
               any_line_has(lines, "1.43");
    });
    ASSERT_TRUE(comped) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_comp_chosen");
    ASSERT_TRUE(driver->touch(*comped->key("ACCEPT"))) << driver->describe_map();
    const auto asked = driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Manager Card"); });
    ASSERT_TRUE(asked) << driver->describe_map();
    ASSERT_TRUE(driver->type("9999")) << diagnostics();
    ASSERT_TRUE(driver->press_key("Return")) << diagnostics();

    // Approved: back on the tender screen, 19.97 - 2.77 = 17.20 still due.
    const auto less = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    17.20") && m.key("CASH") != nullptr;
    });
    ASSERT_TRUE(less) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_comp_balance_less");
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();

    const auto orders = orders_once_posted("TKV_FS: order 000031 posted from terminal 4, 4 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    const QueuedOrder& o = orders[0];
    ASSERT_EQ(o.lines.size(), 4u);
    EXPECT_EQ(o.lines[0].substr(kAmount, 8), "    8.95");
    EXPECT_EQ(o.lines[1].substr(kAmount, 8), "    9.50");
    // The two payments as ORDER.QUE holds them: the cash, then the comp.
    EXPECT_EQ(o.lines[2].substr(kItemCode, 5), "91101");
    EXPECT_EQ(o.lines[2].substr(kAmount, 8), "   17.20");
    EXPECT_EQ(o.lines[3].substr(kItemCode, 5), "99997");
    EXPECT_EQ(o.lines[3].substr(kDescription, 8), "Comp    ");
    EXPECT_EQ(o.lines[3].substr(kAmount, 8), "    2.77");
    EXPECT_EQ(o.header[kClosed], '1');
}

}  // namespace
}  // namespace pos::xtest
