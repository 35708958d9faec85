// A check charged to a client account on terminal 4 of the demo site, on the real Pelmora under an
// X server of its own: order 12 with CLASSIC rung by touch, TOTAL, the amount typed and the house
// charge key of the burgers page; the account typed at the client prompt. An account not on file is asked for
// again, CLEAR goes back to the tender screen with the order as it was, and the demo's client 7001 shows its
// name on line 1 and its four lines, balance and options in the list; its option charges the check, which
// posts paid with the house charge line. Pictures are kept as pelmora_x_charge_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr std::size_t kItemCode = 30;
constexpr std::size_t kAmount = 69;
constexpr std::size_t kClosed = 39;
constexpr std::size_t kChargeFlag = 43;

// The amount typed (the demo takes amounts in cents), shown on the prompt line, then the house
// charge key.
bool charge_amount(TouchDriver& d, const std::string& cents) {
    if (!d.type(cents)) return false;
    if (!d.wait_for([&](const TouchMap& m) {
            return field_caption(m, top_view::kPromptLine).find(cents) != std::string::npos;
        }))
        return false;
    return touch_key(d, "HouseChg");
}

bool listed(const TouchMap& m, const std::string& text) {
    for (const std::string& l : order_list_lines(m))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// CLASSIC 8.95 and its tax of .74 leave 9.69 due.
TEST_F(PelmoraOnDemoSite, ACheckIsChargedToAClientAccountByTouch) {
    const SaleScript s{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    const auto due = [](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("HouseChg") != nullptr;
    };
    ASSERT_TRUE(driver->wait_for(due)) << driver->describe_map();
    keep_screenshot("pelmora_x_charge_tender");

    // The client prompt, for the 9.69 typed.
    ASSERT_TRUE(charge_amount(*driver, "969")) << driver->describe_map();
    const auto asked = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Client Acct or Swipe") != std::string::npos;
    });
    keep_screenshot("pelmora_x_charge_prompt");
    ASSERT_TRUE(asked) << driver->describe_map();

    // An account not on file: said so, and asked for again.
    ASSERT_TRUE(driver->type("9300\r"));
    const auto again = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Client NOT on file") &&
               field_caption(m, top_view::kPromptLine).find("Client Acct or Swipe") != std::string::npos;
    });
    keep_screenshot("pelmora_x_charge_not_on_file");
    ASSERT_TRUE(again) << driver->describe_map();

    // CLEAR: back at the tender screen, the balance still due and the order's one line.
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();
    const auto back = driver->wait_for(due);
    keep_screenshot("pelmora_x_charge_cleared");
    ASSERT_TRUE(back) << driver->describe_map();
    EXPECT_FALSE(listed(*back, "HouseChg")) << joined(order_list_lines(*back));

    // Client 7001: its name on line 1, its lines, balance and options in the list.
    ASSERT_TRUE(charge_amount(*driver, "969")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("Client Acct or Swipe") != std::string::npos;
    })) << driver->describe_map();
    ASSERT_TRUE(driver->type("7001\r"));
    const auto shown = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "HARBOUR MARINE LTD") && listed(m, "Client Balance       001250") &&
               listed(m, "DELIVERY");
    });
    keep_screenshot("pelmora_x_charge_client_listed");
    ASSERT_TRUE(shown) << driver->describe_map();
    const auto lines = order_list_lines(*shown);
    for (const char* text : {"HARBOUR MARINE LTD", "4 DOCK ROAD", "PORTSEA", "NET 30 ACCOUNT",
                             "Charge to Client", "1 93101 HouseChg", "5       PICK Up"})
        EXPECT_TRUE(listed(*shown, text)) << text << "\n" << joined(lines);

    // Option 1 charges the check: paid, the order goes and the terminal signs off.
    ASSERT_TRUE(driver->type("1"));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    keep_screenshot("pelmora_x_charge_paid");
    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    const QueuedOrder& o = orders[0];
    ASSERT_EQ(o.lines.size(), 2u) << joined(o.lines);
    EXPECT_EQ(o.lines[0].substr(kItemCode, 5), "11001");
    EXPECT_EQ(o.lines[1].substr(kItemCode, 5), "98101");
    EXPECT_EQ(o.lines[1].substr(kAmount, 8), "    9.69");
    EXPECT_EQ(o.header[kClosed], '1');
    EXPECT_EQ(o.header[kChargeFlag], '1');
}

}  // namespace
}  // namespace pos::xtest
