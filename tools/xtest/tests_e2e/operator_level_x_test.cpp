// The operator's level as the demo site's employee records give it, on terminal 4 by touch: the
// manager 9999 (level digit '9') finds the level-9 key "Mgr Edits" at the order number prompt and
// it takes him to the manager's edits (not built yet: the prompt says so and he stays signed on);
// CLEAR signs him off, and the server 1001 (no level digit) finds no such key.
#include <gtest/gtest.h>

#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kOrderPrompt[] = "Enter  Order #";

// The soft key of the manager's edits (caption "Mgr~Edits"); null when the screen has none.
const MapTarget* manager_edits_key(const TouchMap& m) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find("Mgr") != std::string::npos &&
            t.caption.find("Edits") != std::string::npos)
            return &t;
    return nullptr;
}

// The order number prompt with its soft keys (Reports is one of them for every operator).
bool order_prompt_keys(const TouchMap& m) { return field_shows(m, kOrderPrompt) && m.key("Reports") != nullptr; }

class OperatorLevelOnX : public SharedDemoSite {};

TEST_F(OperatorLevelOnX, OnlyTheManagersLevelNineOffersTheManagersEditsKey) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, SaleScript{"9999", "", {}, ""})) << diagnostics();
    const auto manager = driver->wait_for([](const TouchMap& m) { return order_prompt_keys(m) && manager_edits_key(m); });
    ASSERT_TRUE(manager) << diagnostics();
    keep_screenshot("pelmora_x_level_manager_prompt");
    ASSERT_TRUE(driver->touch(*manager_edits_key(*manager))) << diagnostics();
    // The key opens the back-office menu; CLEAR leaves it.
    const auto menu = driver->wait_for_change(manager->generation, [](const TouchMap& m) {
        return field_shows(m, "ENTER EDIT Option") && m.key("CLEAR") != nullptr;
    });
    ASSERT_TRUE(menu) << diagnostics();
    ASSERT_TRUE(driver->touch(*menu->key("CLEAR"))) << diagnostics();

    ASSERT_TRUE(sign_on(*driver, SaleScript{"1001", "", {}, ""})) << diagnostics();
    const auto server = driver->wait_for(order_prompt_keys);
    ASSERT_TRUE(server) << diagnostics();
    keep_screenshot("pelmora_x_level_server_prompt");
    EXPECT_EQ(manager_edits_key(*server), nullptr) << driver->describe_map();
}

}  // namespace
}  // namespace pos::xtest
