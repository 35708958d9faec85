// A sale paid in cash on terminal 4 of the demo site, as a new user at the terminal pays it: the
// order rung by touch, TOTAL touched, the guest's 50.00 typed (the demo takes amounts in cents)
// and CASH touched. The tender screen shows the balance due and the CASH key; after CASH the
// terminal is back at its sign-on and the file server holds the order paid and closed. An amount
// typed with a letter is refused and pays nothing. Pictures are kept as pelmora_x_tender_*.png.
#include <gtest/gtest.h>

#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kItemCode = 30;   // order line: the item's code, 5 characters
constexpr std::size_t kAmount = 69;     // order line: the amount, 8 characters
constexpr std::size_t kClosed = 39;     // order header: '1' closed
constexpr std::size_t kSales = 45;      // order header: the amounts of the closed order
constexpr std::size_t kTax = 53;
constexpr std::size_t kChange = 69;

TEST_F(PelmoraOnDemoSite, ASalePaidInCashShowsTheBalanceAndPostsTheOrderClosed) {
    const SaleScript s{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();

    // CLASSIC 8.95 + CHEESE 9.50 + BACON 10.50 = 28.95; the tax of 8.25 %, 2.388375 -> 2.39; due
    // 31.34; the guest's 50.00 leaves 18.66 change.
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    const auto tender = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    31.34") && m.key("CASH") != nullptr;
    });
    ASSERT_TRUE(tender) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_balance_due");

    // The amount as typed shows on the prompt line before CASH takes it.
    ASSERT_TRUE(driver->type("5000"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("5000") != std::string::npos;
    })) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_amount_typed");
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_back_at_sign_on");

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 4 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    const QueuedOrder& o = orders[0];
    EXPECT_EQ(o.number, "000012");
    ASSERT_EQ(o.lines.size(), 4u);
    EXPECT_EQ(o.lines[0].substr(kItemCode, 5), "11001");
    EXPECT_EQ(o.lines[1].substr(kItemCode, 5), "11002");
    EXPECT_EQ(o.lines[2].substr(kItemCode, 5), "11003");
    EXPECT_EQ(o.lines[3].substr(kItemCode, 5), "91101");
    EXPECT_EQ(o.lines[3].substr(kAmount, 8), "   50.00");
    EXPECT_EQ(o.header[kClosed], '1');
    EXPECT_EQ(o.header.substr(kSales, 8), "   28.95");
    EXPECT_EQ(o.header.substr(kTax, 8), "    2.39");
    EXPECT_EQ(o.header.substr(kChange, 8), "   18.66");
}

// An amount typed with a letter: the key screen passes the T of "2t.00" to the tender screen,
// which refuses the entry in a box ("Entry not acceptable") and tenders nothing (it was read as 56.00
// and paid out 51.50). The balance stays due, no order goes to the file server, and the guest's
// 50.00 typed next pays the 31.34 due with the one cash line and 18.66 change.
TEST_F(PelmoraOnDemoSite, ATenderTypedWithALetterIsRefusedAndNothingIsPaid) {
    const SaleScript s{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    const auto balance = [](const TouchMap& m) {
        return field_shows(m, "Balance Due    31.34") && m.key("CASH") != nullptr;  // 28.95 + tax 2.39
    };
    ASSERT_TRUE(driver->wait_for(balance)) << driver->describe_map();

    ASSERT_TRUE(driver->type("2t.00"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("2T.00") != std::string::npos;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
    // The refusal's box (its text is no touch target: the picture shows it) waits for OK.
    const auto refused = driver->wait_for(load_box_shown);
    ASSERT_TRUE(refused) << driver->describe_map();
    keep_screenshot("pelmora_x_tender_letter_refused");
    ASSERT_TRUE(driver->touch(*refused->button("OK")));
    const auto again = driver->wait_for_change(refused->generation, balance);
    ASSERT_TRUE(again) << driver->describe_map();
    EXPECT_FALSE(field_shows(*again, "CHANGE")) << driver->describe_map();
    EXPECT_EQ(console().find("TKV_FS: order 000012 posted"), std::string::npos) << console();

    ASSERT_TRUE(driver->type("5000"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("5000") != std::string::npos;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 4 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    const QueuedOrder& o = orders[0];
    ASSERT_EQ(o.lines.size(), 4u);
    EXPECT_EQ(o.lines[3].substr(kItemCode, 5), "91101");
    EXPECT_EQ(o.lines[3].substr(kAmount, 8), "   50.00");
    EXPECT_EQ(o.header[kClosed], '1');
    EXPECT_EQ(o.header.substr(kChange, 8), "   18.66");
}

}  // namespace
}  // namespace pos::xtest
