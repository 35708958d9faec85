// The card amount and tip verification on terminal 4 of the demo site, worked by touch alone: the
// operator signs on with the sign-on dialog's digit pad, keys the order number on the numeric
// keypad, touches the items, TOTAL and Card; the card is swiped on the reader (the credit
// simulator approves it). The tip asked after the approval is left with CLEAR; "Adjust/Cc$"
// then asks the card's amount on the keypad panel, where "Add Cc Tip" ends the screen with the
// card unchanged; asked again, 15.00 and a tip of 2.00 keyed on the panel charge 17.00 on the
// card and leave 4.70 due, which the CASH key pays. Pictures are kept as pelmora_x_adjust_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kSwipe[] = ";4111111111111111=2512101?";
constexpr int kKeypadEnter = 1050;   // the numeric keypad panel's Enter
constexpr int kKeypadPrompt = 1312;  // the panel's prompt

bool keypad_shown(const TouchMap& m) {
    return m.button_with_id(kKeypadEnter) != nullptr;
}

// The keypad panel is up and its prompt begins with `caption`.
bool keypad_asks(const TouchMap& m, const std::string& caption) {
    return keypad_shown(m) && field_caption(m, kKeypadPrompt).rfind(caption, 0) == 0;
}

// The verification asks the card's amount: the panel says what for, the prompt line shows the
// entry (the tender screen's own amount asks "ENTER Amount of this Transaction").
bool card_amount_asked(const TouchMap& m) {
    return keypad_asks(m, "ENTER Amount of charges") && prompt_has(m, "    0.00 AMOUNT");
}

bool card_tip_asked(const TouchMap& m) {
    return keypad_asks(m, "ENTER Amount of Charge TIPS") && tip_asked(m);
}

// The tender screen with the whole check due, asking its own amount.
bool tender_screen_due(const TouchMap& m) {
    return field_shows(m, "Balance Due    19.70") && keypad_asks(m, "ENTER Amount of this") && !tip_asked(m);
}

// The order line of the item (bytes 30-34); empty when there is none.
std::string line_of_item(const std::vector<std::string>& lines, const std::string& item) {
    for (const std::string& l : lines)
        if (l.compare(30, 5, item) == 0) return l;
    return {};
}

class CardAdjustOnX : public PelmoraOnDemoSite {
  protected:
    CardAdjustOnX() { credit_program = true; }

    // Digits touched on the keypad panel, each seen on the prompt line before the next, the
    // panel's Enter after: true once `after` holds.
    bool key_in(const std::string& digits, const std::string& shown, const std::function<bool(const TouchMap&)>& after) {
        for (char digit : digits)
            if (!driver->touch_button(std::string(1, digit), kFrameWindow)) return false;
        const auto keyed = driver->wait_for([&](const TouchMap& m) { return prompt_has(m, shown) && keypad_shown(m); });
        if (!keyed || !driver->touch(*keyed->button_with_id(kKeypadEnter))) return false;
        return driver->wait_for(after).has_value();
    }

    // The order number touched on the keypad panel, digit by digit as the prompt shows it, then
    // its Enter: true once the order's preset page shows `first_key`.
    bool open_order_by_keypad(const std::string& number, const std::string& first_key) {
        std::string shown;
        for (char digit : number) {
            if (!driver->touch_button(std::string(1, digit), kFrameWindow)) return false;
            shown += digit;
            const std::string prompt = shown + std::string(6 - shown.size(), '?');
            if (!driver->wait_for([&](const TouchMap& m) { return field_shows(m, prompt); })) return false;
        }
        const auto keypad = driver->wait_for(keypad_shown);
        if (!keypad || !driver->touch(*keypad->button_with_id(kKeypadEnter))) return false;
        return driver
            ->wait_for([&](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key(first_key); })
            .has_value();
    }
};

// CLASSIC 8.95 + CHICKEN 9.25 = 18.20 and the tax of 8.25 % (1.5015 -> 1.50) leave 19.70 due.
TEST_F(CardAdjustOnX, TheCardsAmountAndTipAreKeyedOnTheKeypadPanelAndTheRestIsPaidInCash) {
    const SaleScript s{"1001", "21", {"CLASSIC", "CHICKEN"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, s.employee_code)) << diagnostics();
    ASSERT_TRUE(open_order_by_keypad(s.order_number, s.items.front())) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(
        [&](const TouchMap& m) { return field_shows(m, "Balance Due    19.70") && m.key("Card") != nullptr; }))
        << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); })) << diagnostics();
    // The card reader types the track and its end.
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));

    // The tip after the approval, asked with the keypad panel; CLEAR leaves the card waiting.
    const auto tip = driver->wait_for(card_tip_asked);
    keep_screenshot("pelmora_x_adjust_tip_asked");
    ASSERT_TRUE(tip) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return tender_screen_due(m) && m.key("Adjust/Cc$"); }))
        << driver->describe_map();

    // "Adjust/Cc$": the card's amount on the keypad panel, the card named on line 1; "Add Cc Tip"
    // there ends the screen and the card waits as it was.
    ASSERT_TRUE(touch_key(*driver, "Adjust/Cc$")) << driver->describe_map();
    const auto amount = driver->wait_for(card_amount_asked);
    keep_screenshot("pelmora_x_adjust_amount");
    ASSERT_TRUE(amount) << diagnostics();
    EXPECT_NE(field_caption(*amount, top_view::kLine1).find("xxxxxxxxxxxx1111"), std::string::npos)
        << field_caption(*amount, top_view::kLine1);
    ASSERT_TRUE(touch_key(*driver, "Add~Cc Tip")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return tender_screen_due(m) && m.key("Adjust/Cc$"); }))
        << driver->describe_map();

    // Again: 15.00 on the card and a tip of 2.00, each keyed on the panel; the tip is confirmed.
    ASSERT_TRUE(touch_key(*driver, "Adjust/Cc$")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(card_amount_asked)) << diagnostics();
    ASSERT_TRUE(key_in("1500", "   15.00 AMOUNT", card_tip_asked)) << diagnostics();
    ASSERT_TRUE(key_in("200", "    2.00 Chg Tips", confirm_box_shown)) << diagnostics();
    const auto box = driver->wait_for(confirm_box_shown);
    keep_screenshot("pelmora_x_adjust_verify");
    ASSERT_TRUE(box && driver->touch(*box->button("OK"))) << diagnostics();
    const auto rest = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "4.70") && !confirm_box_shown(m) && m.key("CASH") != nullptr;
    });
    keep_screenshot("pelmora_x_adjust_rest_due");
    ASSERT_TRUE(rest) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();

    const auto orders = orders_once_posted("TKV_FS: order 000021 posted from terminal 4, 4 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    const std::string card = line_of_item(orders[0].lines, "91301");
    ASSERT_FALSE(card.empty()) << joined(orders[0].lines);
    EXPECT_EQ(card.substr(61, 8), "    2.00") << card;
    EXPECT_EQ(card.substr(69, 8), "   17.00") << card;
    const std::string cash = line_of_item(orders[0].lines, "91101");
    ASSERT_FALSE(cash.empty()) << joined(orders[0].lines);
    EXPECT_EQ(cash.substr(69, 8), "    4.70") << cash;
}

// The order list lights the card line the verification waits on, and only it: CLASSIC and CHICKEN
// are the first two rows, the approved card of 19.70 the third; with "Adjust/Cc$" asking the
// card's amount, the card's row is the one row lit. Picture: pelmora_x_adjust_card_lit.png.
TEST_F(CardAdjustOnX, TheCardWaitingForItsAmountIsTheOneRowLit) {
    const SaleScript s{"1001", "23", {"CLASSIC", "CHICKEN"}, "Send"};
    ASSERT_TRUE(start_order(s) && ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(
        [&](const TouchMap& m) { return field_shows(m, "Balance Due    19.70") && m.key("Card") != nullptr; }))
        << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); })) << diagnostics();
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    ASSERT_TRUE(driver->wait_for(card_tip_asked)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return tender_screen_due(m) && m.key("Adjust/Cc$"); }))
        << driver->describe_map();

    ASSERT_TRUE(touch_key(*driver, "Adjust/Cc$")) << driver->describe_map();
    const auto amount = driver->wait_for(card_amount_asked);
    ASSERT_TRUE(amount) << diagnostics();
    const auto lit_rows = [](const TouchMap& m) {
        std::vector<std::string> rows;
        for (const MapTarget& t : m.targets)
            if (t.kind == "lit") rows.push_back(t.caption);
        return rows;
    };
    // The list has its rows lit once the card is asked; what it shows then is what the operator sees.
    const auto lit = driver->wait_for([&](const TouchMap& m) { return card_amount_asked(m) && !lit_rows(m).empty(); });
    keep_screenshot("pelmora_x_adjust_card_lit");
    ASSERT_TRUE(lit) << diagnostics();
    const auto rows = lit_rows(*lit);
    ASSERT_EQ(rows.size(), 1u) << joined(rows);
    EXPECT_NE(rows[0].find("19.70"), std::string::npos) << joined(rows) << "\n" << joined(order_list_lines(*lit));
    EXPECT_EQ(rows[0].find("CHICKEN"), std::string::npos) << joined(rows);
}

}  // namespace
}  // namespace pos::xtest
