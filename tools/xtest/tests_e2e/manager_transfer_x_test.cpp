// The manager's transfer choice on terminal 4 of the demo site, on the real Pelmora under an X
// server of its own: manager 9999 signs on, "Options #1" at the order number opens the manager's
// menu and its "Order TRANSFER Process" the transfer selection. A rule button without its page
// says "Information file not available"; "CHANGE Transfer" closes the selection and its keys
// reach the transfer screen's number change, which finds no order marked on the demo site, says
// "NO Order to -CHANGE-" and asks for the order number again. Pictures of the screen are kept as
// pelmora_x_manager_transfer_*.png.
#include <gtest/gtest.h>

#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

bool box_says(const TouchMap& m, const std::string& text) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "field" && t.caption == text) return true;
    return false;
}

class ManagerTransferOnX : public SharedDemoSite {};

TEST_F(ManagerTransferOnX, ChangeTransferReachesTheTransferScreenWhichFindsNoOrderToChange) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "64", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Options~#1") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Options~#1"))) << diagnostics();
    const auto menu =
        driver->wait_for([](const TouchMap& m) { return m.button("Order TRANSFER Process") != nullptr; });
    keep_screenshot("pelmora_x_manager_transfer_menu");
    ASSERT_TRUE(menu && driver->touch(*menu->button("Order TRANSFER Process"))) << diagnostics();

    const auto selection = driver->wait_for([](const TouchMap& m) {
        return m.button("NEW Transfer") && m.button("CHANGE Transfer") && m.button("NEW  Rules") &&
               m.button("ACCOUNTABILITY") && !m.shows_window("Function CONTROL Dialog");
    });
    keep_screenshot("pelmora_x_manager_transfer_selection");
    ASSERT_TRUE(selection) << diagnostics();

    // The demo site has no transfer rules: the box says so over an empty text.
    ASSERT_TRUE(driver->touch(*selection->button("NEW  Rules"))) << diagnostics();
    const auto missing = driver->wait_for(
        [](const TouchMap& m) { return box_says(m, "Information file not available") && m.button("OK"); });
    keep_screenshot("pelmora_x_manager_transfer_no_rules");
    ASSERT_TRUE(missing && driver->touch(*missing->button("OK"))) << diagnostics();
    const auto again = driver->wait_for([](const TouchMap& m) {
        return m.button("CHANGE Transfer") && !box_says(m, "Information file not available");
    });
    keep_screenshot("pelmora_x_manager_transfer_empty_text");
    ASSERT_TRUE(again) << diagnostics();

    // CHANGE Transfer: the transfer screen's number change finds nothing marked.
    ASSERT_TRUE(driver->touch(*again->button("CHANGE Transfer"))) << diagnostics();
    const auto nothing = driver->wait_for([](const TouchMap& m) {
        return m.button("CHANGE Transfer") == nullptr && field_shows(m, "NO Order to -CHANGE-");
    });
    keep_screenshot("pelmora_x_manager_transfer_nothing_to_change");
    ASSERT_TRUE(nothing) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter  Order #"); }))
        << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
