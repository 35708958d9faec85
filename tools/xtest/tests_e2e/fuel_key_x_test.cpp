// The fuel pump key touched on terminal 4 of the demo site: the pump panel comes up over the key
// screen with the pumps as the pump status simulator set them in the file server's record; a $20
// preset of an idle pump goes through the engine to the file server's pump list and rings the
// prepay on the order; the panel shows what the simulator changes while it runs, and Exit hands
// the engine its cancel byte, which ends the key and stops the panel; Send posts the order with its
// fuel line. Pictures: pelmora_x_fuel_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kSecondProgramKey = 1019;  // the back arrow: the page's first half
constexpr int kThirdProgramKey = 1020;   // the page key, " ---->>>  "
constexpr std::size_t kItemCode = 30;    // order line: the item's code, 5 characters
constexpr char kItemEntry[] = "xxxxx Item Entry";

// The pump panel's controls: the buttons of pumps 3 and 5, pump 5's and pump 3's row A amounts,
// "$20 PrePay" and Exit.
constexpr int kPump3 = 1364;
constexpr int kPump5 = 1366;
constexpr int kAmount3 = 1384;
constexpr int kAmount5 = 1386;
constexpr int kPrepay20 = 1373;
constexpr int kExit = 1156;

const MapTarget* fuel_key(const TouchMap& m) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.caption.find("*Fue") != std::string::npos) return &t;
    return nullptr;
}

// The enabled button of the id with the caption (a pump's caption has a blank for its line break).
const MapTarget* panel_button(const TouchMap& m, int id, const std::string& caption) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.enabled && t.id == id && t.caption == caption) return &t;
    return nullptr;
}

bool panel_shown(const TouchMap& m) {
    return panel_button(m, kPrepay20, "$20 PrePay") != nullptr;
}

class FuelKeyOnX : public PelmoraOnDemoSite {
  protected:
    // The pump status simulator as a person runs it beside the site; its exit code.
    int pumpsim(const std::vector<std::string>& pumps) {
        testsupport::SpawnedProgram sim;
        testsupport::SpawnOptions o;
        o.args = pumps;
        o.env_extra = {"POS_ROOT=" + site.path().string()};
        o.output = site.path() / "pumpsim.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        o.append = true;
        if (!sim.start(testsupport::built_path("tools/pumpsim/pumpsim"), o)) return -1;
        return sim.wait_exit(kScreenLimitMs);
    }
};

TEST_F(FuelKeyOnX, TheFuelKeyShowsThePumpsAsThePumpControllerSetsThemAndExitEndsIt) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_EQ(pumpsim({"3:idle", "5:fueling:12.34"}), 0)
        << testsupport::read_file(site.path() / "pumpsim.out");

    const auto second =
        touch_program_key(kThirdProgramKey, [](const TouchMap& m) { return fuel_key(m) != nullptr; });
    ASSERT_TRUE(second) << diagnostics();
    keep_screenshot("pelmora_x_fuel_key_on_the_page");
    ASSERT_TRUE(driver->touch(*fuel_key(*second))) << diagnostics();

    // The panel comes up with the simulator's pumps: 3 Idle, 5 Fueling at 12.34.
    const auto panel = driver->wait_for([](const TouchMap& m) {
        return panel_shown(m) && panel_button(m, kPump3, "3 Idle") && panel_button(m, kPump5, "5 Fueling") &&
               panel_button(m, kAmount5, " 12.34");
    });
    ASSERT_TRUE(panel) << diagnostics() << driver->describe_map();
    keep_screenshot("pelmora_x_fuel_panel");

    // "$20 PrePay", then pump 5, which is fueling: nothing; then pump 3, idle: the engine has the
    // file server's pump list preset pump 3 for 20.00, and the prepay's line is on the order (had
    // pump 5 taken the preset, pump 3 would have been authorized without an amount). The key then
    // ends and stops the panel.
    ASSERT_TRUE(driver->touch(*panel_button(*panel, kPrepay20, "$20 PrePay"))) << diagnostics();
    ASSERT_TRUE(driver->touch(*panel_button(*panel, kPump5, "5 Fueling"))) << diagnostics();
    ASSERT_TRUE(driver->touch(*panel_button(*panel, kPump3, "3 Idle"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return !panel_shown(m) && field_caption(m, top_view::kPromptLine).rfind(kItemEntry, 0) == 0;
    })) << diagnostics();
    keep_screenshot("pelmora_x_fuel_prepay_rung");

    // The key again: the panel shows the pumps again.
    const auto again =
        touch_program_key(kThirdProgramKey, [](const TouchMap& m) { return fuel_key(m) != nullptr; });
    ASSERT_TRUE(again) << diagnostics();
    ASSERT_TRUE(driver->touch(*fuel_key(*again))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return panel_shown(m); })) << diagnostics();

    // What the simulator changes shows at the panel's next read.
    ASSERT_EQ(pumpsim({"3 fueling 1234.56"}), 0) << testsupport::read_file(site.path() / "pumpsim.out");
    const auto changed = driver->wait_for([](const TouchMap& m) {
        return panel_button(m, kPump3, "3 Fueling") && panel_button(m, kAmount3, "1234.56");
    });
    ASSERT_TRUE(changed) << diagnostics() << driver->describe_map();
    keep_screenshot("pelmora_x_fuel_panel_changed");

    // Exit: the engine leaves the key and stops the panel; item entry asks again.
    const MapTarget* exit = panel_button(*changed, kExit, "Exit");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(driver->touch(*exit)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return !panel_shown(m) && field_caption(m, top_view::kPromptLine).rfind(kItemEntry, 0) == 0;
    })) << diagnostics();
    keep_screenshot("pelmora_x_fuel_panel_exit");

    // The prepay pays the check (a further item is refused as "This check tendered"): Send posts
    // the order with its two lines.
    const auto first =
        touch_program_key(kSecondProgramKey, [](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(first) << diagnostics();
    ASSERT_TRUE(send_order(*driver, s)) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 2u);
    EXPECT_EQ(orders[0].lines[0].substr(kItemCode, 5), "11001");
    // The prepay: the fuel entry's text, pump 003 and 20.00.
    const std::string& fuel = orders[0].lines[1];
    EXPECT_NE(fuel.find("PPayFuel"), std::string::npos) << fuel;
    EXPECT_EQ(fuel.substr(45, 3), "003") << fuel;
    EXPECT_EQ(fuel.substr(82, 8), "   20.00") << fuel;
}

}  // namespace
}  // namespace pos::xtest
