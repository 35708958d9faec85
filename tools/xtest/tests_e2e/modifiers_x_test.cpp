// Modifiers and the ID check as a server meets them on terminal 4: FISH SANDWICH brings its
// modifier page up on the preset grid, two modifiers and Enter put the burger and its modifier
// lines in the list once each, DRAFT BEER asks for an ID on the prompt line, and Send posts the
// burger with its modifier lines right after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// FISH SANDWICH (9.95) with BACON (1.00) and CHEESE (0.75) from its modifier page: while the
// loop runs, each modifier's row ends with the burger's amount with that modifier on it (10.95,
// then 11.70), and line 1 shows the same; once Enter ends the loop the burger's line carries
// 11.70 and each modifier's row its own name and price.
TEST_F(ModifiersOnX, TheRunningAmountTakesEachModifierAsItIsTouched) {
    const SaleScript sale{"1001", "58", {"FISH"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    const auto burgers = driver->wait_for([](const TouchMap& m) { return m.key("FISH") != nullptr; });
    ASSERT_TRUE(burgers) << diagnostics();
    ASSERT_TRUE(driver->touch(*burgers->key("FISH")));
    struct Step {
        const char* modifier;
        const char* running;  // the row's last column and line 1's amount
    };
    for (const Step& s : {Step{"BACON", "10.95"}, Step{"CHEESE", "11.70"}}) {
        SCOPED_TRACE(s.modifier);
        const auto before = driver->wait_for(modifier_page);
        ASSERT_TRUE(before) << diagnostics();
        const std::size_t shown = lines_with(*before, s.modifier);
        ASSERT_TRUE(driver->touch(*before->key(s.modifier)));
        const auto after = driver->wait_for([&](const TouchMap& m) { return lines_with(m, s.modifier) > shown; });
        ASSERT_TRUE(after) << diagnostics();
        keep_screenshot(std::string("modifiers_x_running_") + s.modifier);
        const auto rows = order_list_lines(*after);
        ASSERT_FALSE(rows.empty());
        const std::string& row = rows.back();
        EXPECT_EQ(row.rfind(s.modifier, 0), 0u) << joined(rows);
        EXPECT_EQ(row.substr(row.find_last_not_of(' ') + 1 - std::strlen(s.running)), s.running) << joined(rows);
        EXPECT_NE(field_caption(*after, top_view::kLine1).find(std::string("FISH SANDWIC   ") + s.running),
                  std::string::npos)
            << field_caption(*after, top_view::kLine1);
    }
    ASSERT_TRUE(driver->press_key("Return"));
    const auto rung = driver->wait_for(
        [](const TouchMap& m) { return m.key("CLASSIC") != nullptr && order_list_lines(m).size() == 3; });
    ASSERT_TRUE(rung) << diagnostics();
    keep_screenshot("modifiers_x_running_done");
    const auto rows = order_list_lines(*rung);
    EXPECT_NE(rows[0].find("11.70"), std::string::npos) << joined(rows);
    EXPECT_NE(rows[1].find("BACON     1.00$"), std::string::npos) << joined(rows);
    EXPECT_NE(rows[2].find("CHEESE     .75$"), std::string::npos) << joined(rows);
}

}  // namespace
}  // namespace pos::xtest
