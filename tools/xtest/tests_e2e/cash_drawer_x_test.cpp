// Terminal 4's cash drawer on the demo site (behind its receipt printer on COM3), driven as a
// cashier drives it by touch: each cash sale opens the drawer, the first one paid with change and
// the next one paid exact, with the cashier closing the drawer between them; then, on a new
// order with nothing rung, the function menu's "4 Drawer" opens it once more. The drawer's
// kicks are counted where the printer takes them. Pictures are kept as pelmora_x_drawer_*.png.
#include <gtest/gtest.h>

#include <string>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr int kReceiptChannel = 0;
constexpr int kDrawerLimitMs = 60000;

class CashDrawerOnX : public PelmoraOnDemoSite {
  protected:
    bool touch_key(const std::string& caption) {
        const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
        return screen && driver->touch(*screen->key(caption));
    }
    // True once the drawer has been kicked `kicks` times in all and stands open; the cashier then
    // shuts it, as the next sale's drawer test expects it shut.
    bool drawer_opened(int kicks) {
        const bool opened = testsupport::poll_for(
            [&] { return receipt_printer->drawer_kicks(kReceiptChannel) >= kicks; }, kDrawerLimitMs);
        if (!opened || receipt_printer->drawer_kicks(kReceiptChannel) != kicks ||
            !receipt_printer->drawer_open(kReceiptChannel))
            return false;
        receipt_printer->set_drawer_open(kReceiptChannel, false);
        return true;
    }
    // The order's items rung, TOTAL, `typed` (may be empty: the balance exact) and CASH; true once
    // the terminal waits at its sign-on again.
    bool cash_sale(const SaleScript& s, const std::string& balance, const std::string& typed, const std::string& shot) {
        if (!ring_items(*driver, s) || !touch_key("TOTAL")) return false;
        if (!driver->wait_for([&](const TouchMap& m) { return field_shows(m, balance) && m.key("CASH") != nullptr; }))
            return false;
        if (!typed.empty()) {
            if (!driver->type(typed)) return false;
            if (!driver->wait_for([&](const TouchMap& m) {
                    return field_caption(m, top_view::kPromptLine).find(typed) != std::string::npos;
                }))
                return false;
        }
        keep_screenshot(shot);
        return touch_key("CASH") && driver->wait_for(waits_for_sign_on).has_value();
    }
};

TEST_F(CashDrawerOnX, EveryCashSaleOpensTheDrawerAndSoDoesDrawerOnTheFunctionMenu) {
    const SaleScript first{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(first)) << diagnostics();
    EXPECT_EQ(receipt_printer->drawer_kicks(kReceiptChannel), 0);
    // 8.95 and its tax of 8.25 % (0.738375 -> 0.74) = 9.69, paid with 10.00: 0.31 change.
    ASSERT_TRUE(cash_sale(first, "Balance Due     9.69", "1000", "pelmora_x_drawer_first_sale")) << diagnostics();
    ASSERT_TRUE(drawer_opened(1)) << "kicks " << receipt_printer->drawer_kicks(kReceiptChannel) << "\n"
                                  << diagnostics();
    ASSERT_EQ(orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 2 lines\n").size(), 1u) << console();

    // The next cash sale after that, paid exact (CHEESE and BACON, 20.00, and the tax 1.65: 21.65).
    const SaleScript second{"1001", "13", {"CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, second)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, second)) << diagnostics();
    ASSERT_TRUE(cash_sale(second, "Balance Due    21.65", "", "pelmora_x_drawer_second_sale")) << diagnostics();
    keep_screenshot("pelmora_x_drawer_second_sale_paid");
    EXPECT_TRUE(drawer_opened(2)) << "kicks " << receipt_printer->drawer_kicks(kReceiptChannel) << "\n"
                                  << diagnostics();
    ASSERT_EQ(orders_once_posted("TKV_FS: order 000013 posted from terminal 4, 3 lines\n").size(), 2u) << console();

    // A new order with nothing rung: Function, then "4 Drawer".
    const SaleScript third{"1001", "14", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, third)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, third)) << diagnostics();
    ASSERT_TRUE(touch_key("Function")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.key("4 Drawer") != nullptr; })) << diagnostics();
    keep_screenshot("pelmora_x_drawer_function_menu");
    ASSERT_TRUE(touch_key("4 Drawer")) << diagnostics();
    EXPECT_TRUE(drawer_opened(3)) << "kicks " << receipt_printer->drawer_kicks(kReceiptChannel) << "\n"
                                  << diagnostics();
    keep_screenshot("pelmora_x_drawer_opened_from_menu");
}

}  // namespace
}  // namespace pos::xtest
