// The manager's report menu on terminal 4 of the demo site, driven as a person drives it: signed
// on, the manager touches Reports at the order-number prompt and types 05; the file server
// produces the facility statement and its lines show in the order line list; leaving the menu
// leaves an empty list at the order number prompt.
#include <gtest/gtest.h>

#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

class ReportsOnTerminal4 : public SharedDemoSite {};

TEST_F(ReportsOnTerminal4, TheManagerRunsReportFiveFromTheReportsKey) {
    const SaleScript manager{"9999", "65", {}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Reports") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Reports"))) << diagnostics();
    // The menu lists its reports; the two digits of the report number end the entry.
    const auto menu = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() >= 18; });
    ASSERT_TRUE(menu) << diagnostics();
    ASSERT_TRUE(driver->type("05")) << diagnostics();
    const auto report = driver->wait_for_change(menu->generation, [](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return !lines.empty() && lines.size() != 18;
    });
    ASSERT_TRUE(report) << diagnostics();
    keep_screenshot("pelmora_x_reports_report_05");
    // The file server's facility statement, read from its report file block by block.
    const auto lines = order_list_lines(*report);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("05 Performance STATEMENT by"), std::string::npos) << lines[0];

    // CLEAR steps back to the menu, CLEAR again to the order number prompt, whose list holds
    // nothing of the reports.
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    const auto menu_again = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() == 18; });
    ASSERT_TRUE(menu_again) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    const auto order_prompt = driver->wait_for_change(menu_again->generation, [](const TouchMap& m) {
        return prompt_has(m, "Order #") && order_list_lines(m).empty();
    });
    keep_screenshot("pelmora_x_reports_left");
    ASSERT_TRUE(order_prompt) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
