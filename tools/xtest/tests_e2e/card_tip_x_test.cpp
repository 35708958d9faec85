// The tip charged on a card, on terminal 4 of the demo site, by touch, with the credit simulator
// as the site's credit program: the order rung, TOTAL and the Card medium touched, the card swiped
// on a keyboard reader. Once the credit card form has the approval, the terminal asks for the tip
// on the prompt line ("Chg Tips", the demo's terminals 4 and 6 have the charged-tip switch on);
// the tip typed there, or later with "Add Cc Tips" on the tender screen, is charged on the card
// beside the check: the card pays the check and the tip, and the check settles at nothing due.
// Pictures are kept as pelmora_x_tip_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kSwipe[] = ";4111111111111111=2512101?";

// The order line of the item (bytes 30-34); empty when there is none.
std::string line_of_item(const std::vector<std::string>& lines, const std::string& item) {
    for (const std::string& l : lines)
        if (l.compare(30, 5, item) == 0) return l;
    return {};
}

class CardTipOnX : public PelmoraOnDemoSite {
  protected:
    CardTipOnX() { credit_program = true; }

    // The order rung, TOTAL and Card touched and the card swiped: true once the approved card
    // waits for its tip on the prompt line.
    bool card_approved(const SaleScript& s, const std::string& due, const std::string& shot) {
        if (!start_order(s) || !ring_items(*driver, s) || !touch_key(*driver, "TOTAL")) return false;
        if (!driver->wait_for(
                [&](const TouchMap& m) { return field_shows(m, due) && m.key("Card") != nullptr; }))
            return false;
        if (!touch_key(*driver, "Card")) return false;
        if (!driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); })) return false;
        if (!driver->swipe(kSwipe) || !driver->press_key("Return")) return false;
        const auto asked = driver->wait_for(tip_asked);
        keep_screenshot(shot);
        return asked.has_value();
    }

    // The tip typed at the prompt and the key screen's Enter touched, the verification confirmed
    // with OK: true once the paid order is gone and the terminal waits for a sign-on.
    bool tip_confirmed(const std::string& digits, const std::string& shown, const std::string& shot) {
        if (!driver->type(digits)) return false;
        if (!driver->wait_for([&](const TouchMap& m) { return prompt_has(m, shown + " Chg Tips"); })) return false;
        if (!touch_screen_enter(*driver)) return false;
        const auto box = driver->wait_for(confirm_box_shown);
        keep_screenshot(shot);
        if (!box || !driver->touch(*box->button("OK"))) return false;
        return driver->wait_for_change(box->generation, waits_for_sign_on).has_value();
    }
};

// CLASSIC 8.95 + CHICKEN 9.25 = 18.20 and the tax of 8.25 % (1.5015 -> 1.50) leave 19.70 due. The
// card is approved for 19.70; the tip of 2.00 typed at the prompt is charged on it: the card line
// carries 2.00 at 61 and 19.70 + 2.00 = 21.70 at 69, and the receipt's total is 21.70.
TEST_F(CardTipOnX, TheTipTypedAfterTheApprovalIsChargedOnTheCard) {
    const SaleScript s{"1001", "12", {"CLASSIC", "CHICKEN"}, "Send"};
    ASSERT_TRUE(card_approved(s, "Balance Due    19.70", "pelmora_x_tip_asked")) << diagnostics();
    EXPECT_NE(console().find("creditsim: terminal 4 card xxxxxxxxxxxx1111 19.70: approved 123456"),
              std::string::npos)
        << console();
    ASSERT_TRUE(tip_confirmed("200", "    2.00", "pelmora_x_tip_verify")) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 3 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    const std::string card = line_of_item(orders[0].lines, "91301");
    ASSERT_FALSE(card.empty()) << joined(orders[0].lines);
    EXPECT_EQ(card.substr(61, 8), "    2.00") << card;
    EXPECT_EQ(card.substr(69, 8), "   21.70") << card;
    EXPECT_EQ(card.substr(82, 6), "123456") << card;
    ASSERT_TRUE(testsupport::poll_for([&] { return receipt_tape().find("21.70") != std::string::npos; },
                                      kScreenLimitMs))
        << receipt_tape();
}

// CLEAR at the tip prompt leaves the approved card waiting: the check stays on the tender screen
// with its 19.70 due, and "Add Cc Tips" asks for the tip again; 3.00 makes the card 22.70.
TEST_F(CardTipOnX, AnApprovedCardTakesItsTipWithAddCcTips) {
    const SaleScript s{"1001", "13", {"CLASSIC", "CHICKEN"}, "Send"};
    ASSERT_TRUE(card_approved(s, "Balance Due    19.70", "pelmora_x_tip_asked_2")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();
    const auto waiting = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    19.70") && !prompt_has(m, "Chg Tips");
    });
    keep_screenshot("pelmora_x_tip_waiting");
    ASSERT_TRUE(waiting) << driver->describe_map();
    const auto order_lines = order_list_lines(*waiting);
    ASSERT_EQ(order_lines.size(), 3u) << joined(order_lines);

    ASSERT_TRUE(touch_key(*driver, "Add~Cc Tip")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(tip_asked)) << driver->describe_map();
    ASSERT_TRUE(tip_confirmed("300", "    3.00", "pelmora_x_tip_verify_2")) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000013 posted from terminal 4, 3 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    const std::string card = line_of_item(orders[0].lines, "91301");
    ASSERT_FALSE(card.empty()) << joined(orders[0].lines);
    EXPECT_EQ(card.substr(61, 8), "    3.00") << card;
    EXPECT_EQ(card.substr(69, 8), "   22.70") << card;
    // Approved once: the tip is no second sale on the card.
    std::size_t approvals = 0;
    for (std::size_t at = console().find("creditsim: terminal 4 card"); at != std::string::npos;
         at = console().find("creditsim: terminal 4 card", at + 1))
        ++approvals;
    EXPECT_EQ(approvals, 1u) << console();
}

}  // namespace
}  // namespace pos::xtest
