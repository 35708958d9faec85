// The fuel pump key touched on terminal 4 of the demo site, where the window side has no pump
// panel yet: the key waits for the panel's key, CLEAR ends it, and the order goes on as it was
// (the next item rings, Send posts the order without a fuel line). Pictures: pelmora_x_fuel_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kSecondProgramKey = 1019;  // the back arrow: the page's first half
constexpr int kThirdProgramKey = 1020;   // the page key, " ---->>>  "
constexpr std::size_t kItemCode = 30;    // order line: the item's code, 5 characters
constexpr char kItemEntry[] = "xxxxx Item Entry";

const MapTarget* fuel_key(const TouchMap& m) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find("*Fue") != std::string::npos) return &t;
    return nullptr;
}

class FuelKeyOnX : public PelmoraOnDemoSite {};

TEST_F(FuelKeyOnX, TheFuelKeyWithoutAPumpPanelEndsWithClearAndTheOrderGoesOn) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();

    const auto second =
        touch_program_key(kThirdProgramKey, [](const TouchMap& m) { return fuel_key(m) != nullptr; });
    ASSERT_TRUE(second) << diagnostics();
    keep_screenshot("pelmora_x_fuel_key_on_the_page");
    ASSERT_TRUE(driver->touch(*fuel_key(*second))) << diagnostics();

    // CLEAR ends the fuel key: item entry asks again.
    const auto cleared = driver->wait_for([](const TouchMap& m) { return m.key("CLEAR") != nullptr; });
    ASSERT_TRUE(cleared) << diagnostics();
    ASSERT_TRUE(driver->touch(*cleared->key("CLEAR"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).rfind(kItemEntry, 0) == 0;
    })) << diagnostics();
    keep_screenshot("pelmora_x_fuel_key_cleared");

    const auto first =
        touch_program_key(kSecondProgramKey, [](const TouchMap& m) { return m.key("CHEESE") != nullptr; });
    ASSERT_TRUE(first) << diagnostics();
    const SaleScript more{"1001", "12", {"CHEESE"}, "Send"};
    ASSERT_TRUE(ring_items(*driver, more)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, more)) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 2u);
    EXPECT_EQ(orders[0].lines[0].substr(kItemCode, 5), "11001");
    EXPECT_EQ(orders[0].lines[1].substr(kItemCode, 5), "11002");
}

}  // namespace
}  // namespace pos::xtest
