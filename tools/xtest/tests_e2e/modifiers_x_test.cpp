// Modifiers and the ID check as a server meets them on terminal 4: FISH SANDWICH brings its
// modifier page up on the preset grid, two modifiers and Enter put the burger and its modifier
// lines in the list once each, DRAFT BEER asks for an ID on the prompt line, and Send posts the
// burger with its modifier lines right after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

std::size_t lines_with(const TouchMap& m, const std::string& text) {
    const auto lines = order_list_lines(m);
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

bool modifier_page(const TouchMap& m) {
    return m.key("ONION") != nullptr && m.key("BACON") != nullptr && m.key("CLASSIC") == nullptr;
}

using ModifiersOnX = PelmoraOnSharedSite;

TEST_F(ModifiersOnX, ABurgersModifiersComeOnTheGridAndGoWithItOnceAndDraftBeerAsksForAnId) {
    const SaleScript sale{"1001", "57", {"FISH"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();

    const auto burgers = driver->wait_for([](const TouchMap& m) { return m.key("FISH") != nullptr; });
    ASSERT_TRUE(burgers) << diagnostics();
    ASSERT_TRUE(driver->touch(*burgers->key("FISH")));
    const auto page = driver->wait_for(modifier_page);
    ASSERT_TRUE(page) << diagnostics();
    keep_screenshot("modifiers_x_modifier_page");

    for (const char* modifier : {"ONION", "BACON"}) {
        SCOPED_TRACE(modifier);
        const auto before = driver->wait_for(modifier_page);
        ASSERT_TRUE(before) << diagnostics();
        const std::size_t shown = lines_with(*before, modifier);
        ASSERT_TRUE(driver->touch(*before->key(modifier)));
        ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return lines_with(m, modifier) > shown; }))
            << diagnostics();
    }
    keep_screenshot("modifiers_x_two_modifiers");
    ASSERT_TRUE(driver->press_key("Return"));
    // Back on the burgers' page, the burger and each modifier listed once.
    const auto rung = driver->wait_for([](const TouchMap& m) {
        return m.key("CLASSIC") != nullptr && lines_with(m, "FISH") == 1 && lines_with(m, "ONION") == 1 &&
               lines_with(m, "BACON") == 1;
    });
    ASSERT_TRUE(rung) << diagnostics();
    keep_screenshot("modifiers_x_burger_with_modifiers");
    EXPECT_EQ(order_list_lines(*rung).size(), 3u);

    // DRAFT BEER from the drinks' page: the prompt line asks for the ID check.
    ASSERT_TRUE(driver->touch(*rung->key("&Drinks")));
    const auto drinks = driver->wait_for([](const TouchMap& m) { return m.key("BEER") != nullptr; });
    ASSERT_TRUE(drinks) << diagnostics();
    ASSERT_TRUE(driver->touch(*drinks->key("BEER")));
    const auto asked = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("CHECK ID") != std::string::npos;
    });
    ASSERT_TRUE(asked) << diagnostics();
    keep_screenshot("modifiers_x_check_id");

    ASSERT_TRUE(send_order(*driver, SaleScript{"1001", "57", {"COLA"}, "Send"})) << diagnostics();
    const std::vector<QueuedOrder> orders = orders_once_posted(", 4 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    std::vector<std::string> items;
    for (const std::string& l : orders[0].lines) items.push_back(l.substr(30, 5) + l.substr(79, 1));
    EXPECT_EQ(items, (std::vector<std::string>{"11009 ", "11009m", "11009m", "51010 "}));
}

}  // namespace
}  // namespace pos::xtest
