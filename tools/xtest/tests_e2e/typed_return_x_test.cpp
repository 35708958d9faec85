// A keyboard, a scanner or a card reader that types, used at terminal 4 of the demo site with the
// credit simulator as its credit program: at each prompt that shows the numeric keypad, the
// on-screen keyboard or a card form, the answer is typed and ended with the keyboard's Return (as
// a reader ends its code), never touched, and the prompt takes it as it takes the touched Enter.
// One case sends the folio's keys in the same burst as the touch that brings up its keyboard.
// Pictures are kept as pelmora_x_return_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// A prompt answered from the keyboard: what shows while it asks, what is typed, and what shows
// once its Enter was taken.
struct TypedAnswer {
    std::string prompt;
    std::function<bool(const TouchMap&)> asks;
    std::string typed;
    std::function<bool(const TouchMap&)> taken;
};

class TypedReturnOnX : public PelmoraOnDemoSite {
  protected:
    TypedReturnOnX() { credit_program = true; }

    // Each prompt in turn: once it asks, its answer is typed and Return pressed; the step holds
    // once what follows the prompt shows.
    void answer_in_turn(const std::vector<TypedAnswer>& answers,
                        const std::function<bool(const std::string&)>& before) {
        for (const TypedAnswer& a : answers) {
            SCOPED_TRACE(a.prompt);
            if (before) {
                ASSERT_TRUE(before(a.prompt)) << driver->describe_map();
            }
            ASSERT_TRUE(driver->wait_for(a.asks)) << driver->describe_map();
            ASSERT_TRUE(driver->type(a.typed) && driver->press_key("Return"));
            const auto taken = driver->wait_for(a.taken);
            keep_screenshot("pelmora_x_return_" + a.prompt);
            ASSERT_TRUE(taken) << a.prompt << "\n" << driver->describe_map();
        }
    }

    // Signed on, at the order number prompt with the keypad up.
    bool at_order_number() { return start_to_sign_on() && sign_on(*driver, SaleScript{"1001", "", {}, ""}); }
};

bool keypad_up(const TouchMap& m) {
    return m.button_with_id(1050) != nullptr;
}
bool keyboard_up(const TouchMap& m) {
    return m.button_with_id(1080) != nullptr;
}
bool order_number_asked(const TouchMap& m) {
    return field_shows(m, "Enter  Order #");
}

// The order number at the keypad, the folio at the on-screen keyboard (the hotel lists the
// room's guests), the card number at the credit card form (a reader's swipe) and the tip at the
// prompt line (its verification box comes).
TEST_F(TypedReturnOnX, EachPromptWithAPadTakesTypedKeysEndedWithReturn) {
    ASSERT_TRUE(at_order_number()) << diagnostics();
    const std::vector<TypedAnswer> room{
        {"order_number", [](const TouchMap& m) { return keypad_up(m) && order_number_asked(m); }, "21",
         [](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr; }},
        {"folio", [](const TouchMap& m) { return keyboard_up(m) && prompt_has(m, "Enter ID#"); }, "777",
         [](const TouchMap& m) { return prompt_has(m, "Guest 1-8"); }},
    };
    // Before the folio: CLASSIC rung, TOTAL touched, its 9.69 typed and Room touched.
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(room, [&](const std::string& prompt) {
        if (prompt != "folio") return true;
        if (!touch_key(*driver, "CLASSIC") ||
            !driver->wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }) ||
            !touch_key(*driver, "TOTAL"))
            return false;
        if (!driver->wait_for([](const TouchMap& m) {
                return field_shows(m, "Balance Due     9.69") && m.key("Room") != nullptr;
            }))
            return false;
        return driver->type("969") &&
               driver->wait_for([](const TouchMap& m) { return prompt_has(m, "969"); }) &&
               touch_key(*driver, "Room");
    }));
    // The first guest: the charge posts and the check closes.
    ASSERT_TRUE(driver->type("1"));
    const auto posted = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine1).find("Beep Active - CLEAR") != std::string::npos &&
               m.key("CLEAR") != nullptr;
    });
    ASSERT_TRUE(posted) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CLEAR"));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();

    ASSERT_TRUE(sign_on(*driver, SaleScript{"1001", "", {}, ""})) << diagnostics();
    const std::vector<TypedAnswer> card{
        {"order_number_2", [](const TouchMap& m) { return keypad_up(m) && order_number_asked(m); }, "22",
         [](const TouchMap& m) { return field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr; }},
        {"card_number", credit_form_asks_swipe, ";4111111111111111=2512101?", tip_asked},
        {"tip", tip_asked, "200", confirm_box_shown},
    };
    // Before the card: CLASSIC rung, TOTAL and Card touched.
    ASSERT_NO_FATAL_FAILURE(answer_in_turn(card, [&](const std::string& prompt) {
        if (prompt != "card_number") return true;
        return touch_key(*driver, "CLASSIC") &&
               driver->wait_for([](const TouchMap& m) { return field_shows(m, "TOTAL     9.69"); }) &&
               touch_key(*driver, "TOTAL") && driver->wait_for([](const TouchMap& m) {
                   return field_shows(m, "Balance Due     9.69") && m.key("Card") != nullptr;
               }) &&
               touch_key(*driver, "Card");
    }));
}

// Room touched and the folio's keys and Return sent with the touch, in one burst: the keyboard
// comes up while they arrive, and the folio is taken whole all the same (the hotel lists its
// guests, and the prompt line never keeps the folio waiting).
TEST_F(TypedReturnOnX, AFolioTypedWithTheTouchThatBringsItsKeyboardIsTaken) {
    const SaleScript s{"1001", "23", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s) && ring_items(*driver, s) && touch_key(*driver, "TOTAL")) << diagnostics();
    const auto due = driver->wait_for(
        [](const TouchMap& m) { return field_shows(m, "Balance Due     9.69") && m.key("Room") != nullptr; });
    ASSERT_TRUE(due) << driver->describe_map();
    ASSERT_TRUE(driver->type("969") &&
                driver->wait_for([](const TouchMap& m) { return prompt_has(m, "969"); }));
    const auto tender = driver->wait_for([](const TouchMap& m) { return m.key("Room") != nullptr; });
    ASSERT_TRUE(tender);
    const QPoint room = tender->key("Room")->rect.center();
    ASSERT_EQ(x.xdotool({"mousemove", "--sync", std::to_string(room.x()), std::to_string(room.y()), "click",
                         "1", "key", "4", "2", "4", "2", "Return"})
                  .first,
              0);
    const auto guests = driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Guest 1-8"); });
    keep_screenshot("pelmora_x_return_burst");
    ASSERT_TRUE(guests) << driver->describe_map();
    ASSERT_TRUE(driver->type("1"));
    const auto posted = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine1).find("Beep Active - CLEAR") != std::string::npos &&
               m.key("CLEAR") != nullptr;
    });
    ASSERT_TRUE(posted) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CLEAR"));
    const auto orders = orders_once_posted("TKV_FS: order 000023 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    std::string folio;
    for (const std::string& l : orders[0].lines)
        if (l.compare(30, 5, "91501") == 0) folio = l.substr(45, 4);
    EXPECT_EQ(folio, "4242") << joined(orders[0].lines);
}

}  // namespace
}  // namespace pos::xtest
