// Terminal 4's own devices on the demo site, driven as a person drives the terminal: its receipt
// printer (in the harness) takes the program load's print, so no box stands in the way; the device
// simulator plays its scale (COM4, 1.25 LB) and its pole display (COM5); the salad bar sold by
// weight takes the scale's weight, an item rung shows on the pole display, and the order sent is
// in ORDER.QUE.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kItemCode = 30;  // order line: the item's code, 5 characters
constexpr int kDevicesLimitMs = 60000;

class TerminalDevicesOnX : public PelmoraOnDemoSite {};

// A touch on a key; true once the order line list has one line more.
bool ring(TouchDriver& d, const std::string& item) {
    const auto before = d.wait_for([&](const TouchMap& m) { return m.key(item) != nullptr; });
    if (!before || !d.touch(*before->key(item))) return false;
    const std::size_t lines = order_list_lines(*before).size();
    return d.wait_for([&](const TouchMap& m) { return order_list_lines(m).size() > lines; }).has_value();
}

TEST_F(TerminalDevicesOnX, TheReceiptPrinterAndTheScaleServeASale) {
    ASSERT_TRUE(start_device_simulator({"--scale", "COM4", "--pole", "COM5"})) << devices_output();
    const std::filesystem::path box_shot =
        testsupport::built_path("test-artifacts") / "screenshots" / "pelmora_x_devices_start_box_0.png";
    std::filesystem::remove(box_shot);
    ASSERT_TRUE(start_to_sign_on("pelmora_x_devices_start_box")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    // No box came on the way: none of its pictures was kept.
    EXPECT_FALSE(std::filesystem::exists(box_shot));
    // The program load's print reached the receipt printer.
    EXPECT_TRUE(testsupport::poll_for([&] { return !receipt_printer->received(0).empty(); }, kDevicesLimitMs))
        << diagnostics();
    keep_screenshot("pelmora_x_devices_sign_on");

    SaleScript s{"1001", "34", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, SaleScript{"1001", "34", {"CLASSIC"}, "Send"})) << diagnostics();
    ASSERT_TRUE(ring(*driver, "CLASSIC")) << diagnostics();
    keep_screenshot("pelmora_x_devices_classic");
    // The item rung shows on the pole display.
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return devices_output().find("] [CLASSIC         8.95]") != std::string::npos; },
        kDevicesLimitMs))
        << devices_output();

    const auto salads = driver->wait_for([](const TouchMap& m) { return m.key("&Salads") != nullptr; });
    ASSERT_TRUE(salads && driver->touch(*salads->key("&Salads"))) << diagnostics();
    ASSERT_TRUE(ring(*driver, "SALADBAR")) << diagnostics();
    const auto weighed = driver->wait_for([](const TouchMap& m) {
        for (const std::string& line : order_list_lines(m))
            if (line.find("SALADBAR") != std::string::npos && line.find("1.25#") != std::string::npos)
                return true;
        return false;
    });
    keep_screenshot("pelmora_x_devices_weighed_salad");
    ASSERT_TRUE(weighed) << diagnostics();
    EXPECT_NE(devices_output().find("COM4 scale: weighed 1.25 LB"), std::string::npos) << devices_output();

    const auto screen = driver->wait_for([](const TouchMap& m) { return m.key("Send") != nullptr; });
    ASSERT_TRUE(screen && driver->touch(*screen->key("Send"))) << diagnostics();
    const std::vector<QueuedOrder> orders = orders_once_posted(", 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    ASSERT_EQ(orders[0].lines.size(), 2u);
    EXPECT_EQ(orders[0].lines[0].substr(kItemCode, 5), "11001");
    EXPECT_EQ(orders[0].lines[1].substr(kItemCode, 5), "31009");
}

// The salad bar weighed on the scale (1.25 LB) and paid in cash: the receipt's line shows what
// was weighed and what a pound costs, as the cashier works it out: 1.25 lb at 7.99 a pound is
// 9.9875, 9.99 on the check, and 9.99 / 1.25 = 7.992, 7.99 a pound. Tax 8.25 % of 9.99 is
// 0.824175, 0.82; due 10.81, and 20.00 leaves 9.19.
TEST_F(TerminalDevicesOnX, TheWeighedSaladBarPrintsItsWeightAndPricePerPound) {
    ASSERT_TRUE(start_device_simulator({"--scale", "COM4"})) << devices_output();
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    SaleScript s{"1001", "35", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, SaleScript{"1001", "35", {"CLASSIC"}, "Send"})) << diagnostics();
    const auto salads = driver->wait_for([](const TouchMap& m) { return m.key("&Salads") != nullptr; });
    ASSERT_TRUE(salads && driver->touch(*salads->key("&Salads"))) << diagnostics();
    ASSERT_TRUE(ring(*driver, "SALADBAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        for (const std::string& line : order_list_lines(m))
            if (line.find("SALADBAR") != std::string::npos && line.find("1.25#") != std::string::npos) return true;
        return false;
    })) << diagnostics();

    const std::string before = receipt_printer->received(0);
    const auto total = driver->wait_for([](const TouchMap& m) { return m.key("TOTAL") != nullptr; });
    ASSERT_TRUE(total && driver->touch(*total->key("TOTAL"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    10.81") && m.key("CASH") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(driver->type("2000"));
    const auto typed = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("2000") != std::string::npos && m.key("CASH") != nullptr;
    });
    ASSERT_TRUE(typed && driver->touch(*typed->key("CASH"))) << diagnostics();
    std::string receipt;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            receipt = receipt_printer->received(0).substr(before.size());
            return receipt.find("9.19") != std::string::npos;
        },
        kDevicesLimitMs))
        << receipt;
    keep_screenshot("pelmora_x_devices_salad_paid");
    // The item's line: its name from column 4, the weight with its mark and the price a pound in
    // columns 16-31, the amount in 32-39.
    const std::string line = "SALAD BAR BY     1.25#@ 7.99    9.99";
    EXPECT_NE(receipt.find(line), std::string::npos) << line << "\n" << receipt;
}

}  // namespace
}  // namespace pos::xtest
