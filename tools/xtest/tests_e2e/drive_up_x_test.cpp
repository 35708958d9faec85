// The drive-up window of the demo site, terminal 7, by touch: its order-open screen offers the
// orders waiting at the drive-up lanes (the open tables 100-199, its lanes' selector 1000) in the
// "Driveup Orders" dialog as soon as an operator signs on. "Clear" leaves the order number to be
// typed; a touched order opens as if its number had been typed, with the lines it holds. The
// orders are placed beforehand by the engine as terminal 4: 000101 (table 101, a lane's) and
// 000012 (table 12, no lane's). Pictures are kept as pelmora_x_drive_up_*.png.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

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
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/placed_order.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kDriveUpDialog[] = "Driveup Orders";
constexpr char kOperator[] = "1001";

bool drive_up_dialog_shown(const TouchMap& m) {
    return m.button("Clear", kDriveUpDialog) != nullptr;
}

class DriveUpOnX : public PelmoraOnDemoSite {
  protected:
    DriveUpOnX() { pelmora_terminal = "7"; }

    // One order of a CLASSIC, opened and sent by the engine as terminal 4 (loaded afresh, as after
    // a start), the link closed after.
    bool place_order(const std::string& number) {
        return place_one_item_order(port, kOperator, number);
    }

    // The operator's code touched on the sign-on dialog's digit pad, then its OK; the map once the
    // drive-up orders dialog is up.
    std::optional<TouchMap> sign_on_to_drive_up() {
        if (!driver->wait_for(sign_on_dialog_shown)) return std::nullopt;
        for (char digit : std::string(kOperator))
            if (!driver->touch_button(std::string(1, digit), kSignOnDialog)) return std::nullopt;
        if (!driver->touch_button("OK", kSignOnDialog)) return std::nullopt;
        return driver->wait_for(drive_up_dialog_shown);
    }
};

TEST_F(DriveUpOnX, TheLanesWaitingOrderOpensWithATouchAndClearLeavesTheNumberToBeTyped) {
    ASSERT_TRUE(place_order("101")) << console();
    ASSERT_TRUE(place_order("12")) << console();
    ASSERT_EQ(orders_once_posted("order 000012 posted from terminal 4, 1 line\n").size(), 2u) << console();
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();

    // Clear: the order number prompt, as on any terminal; CLEAR on it signs off.
    ASSERT_TRUE(sign_on_to_drive_up()) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Clear", kDriveUpDialog)) << driver->describe_map();
    const auto prompt = past_picture_banner(
        *driver, [](const TouchMap& m) { return !drive_up_dialog_shown(m) && field_shows(m, "Enter  Order #"); });
    keep_screenshot("pelmora_x_drive_up_cleared");
    ASSERT_TRUE(prompt) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();

    // Signed on again: the lane's order waits on the dialog, table 12's does not.
    ASSERT_TRUE(sign_on_to_drive_up()) << diagnostics();
    const auto offered = driver->wait_for([](const TouchMap& m) { return m.button("101", kDriveUpDialog) != nullptr; });
    keep_screenshot("pelmora_x_drive_up_orders");
    ASSERT_TRUE(offered) << diagnostics();
    // The six order buttons: the lane's order and five still "Waiting".
    int waiting = 0;
    for (const MapTarget& t : offered->targets) {
        if (t.window != kDriveUpDialog || t.kind != "button") continue;
        EXPECT_NE(t.caption, "012");
        if (t.caption == "Waiting") ++waiting;
    }
    EXPECT_EQ(waiting, 5);

    ASSERT_TRUE(driver->touch(*offered->button("101", kDriveUpDialog))) << driver->describe_map();
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return !drive_up_dialog_shown(m) && field_caption(m, top_view::kLine2).find("000101") != std::string::npos &&
               !order_list_lines(m).empty();
    });
    keep_screenshot("pelmora_x_drive_up_opened");
    ASSERT_TRUE(opened) << diagnostics();
    const auto lines = order_list_lines(*opened);
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find("8.95"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace pos::xtest
