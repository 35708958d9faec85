// The bundle offer of the demo site on terminal 4, driven as a person drives it: the manager
// rings two burgers (CLASSIC 8.95 and CHEESE 9.50) and touches the offer key *CpX001; the site's
// offer 001 takes 1.00 off every two items of code 110.., and the check's total shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

class BundleOfferOnTerminal4 : public SharedDemoSite {};

TEST_F(BundleOfferOnTerminal4, TheOfferKeyTakesOneDollarOffTwoBurgers) {
    const SaleScript manager{"9999", "33", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(manager)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, manager)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) {
        return m.key("*CpX001") != nullptr && field_shows(m, "18.45");
    });
    ASSERT_TRUE(rung) << diagnostics();
    ASSERT_TRUE(driver->touch(*rung->key("*CpX001"))) << diagnostics();
    const auto offered = driver->wait_for([](const TouchMap& m) { return field_shows(m, "17.45"); });
    keep_screenshot("pelmora_x_bundle_offer_001");
    ASSERT_TRUE(offered) << diagnostics();
    // The items keep their prices; the offer comes off the totals.
    const auto lines = order_list_lines(*offered);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("8.95"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("9.50"), std::string::npos) << lines[1];
    EXPECT_FALSE(field_shows(*offered, "18.45")) << field_caption(*offered, top_view::kLine4);
    // The tax of 8.25 % is on what is left: 17.45 x 0.0825 = 1.439625 -> 1.44; due 18.89.
    EXPECT_TRUE(field_shows(*offered, "1.44")) << field_caption(*offered, top_view::kLine4);
    EXPECT_TRUE(field_shows(*offered, "18.89")) << field_caption(*offered, top_view::kLine4);
}

}  // namespace
}  // namespace pos::xtest
