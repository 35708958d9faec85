// Card tenders on terminal 4 of the demo site, with the credit simulator installed as the site's
// credit program (TKV_TS starts it with the site): the order rung by touch, TOTAL touched, the
// Card medium touched on the tender screen and the card swiped on a keyboard reader (its track
// arrives as typed keys in the credit card form's swipe entry, which posts it at once through the
// terminal's request record). The credit program approves it, and the card
// number shows nowhere beyond its last four digits: not in the order line list, not in any
// caption of the screen, not on the receipt. The approved card asks for its tip, which the key
// screen's Enter leaves at none. Pictures are kept as pelmora_x_card_*.png.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// The card a keyboard reader reads: its track 2 as the reader types it, then its Enter.
constexpr char kSwipe[] = ";4111111111111111=2512101?";

// Every caption of the map that holds more of the card than its last four digits.
std::vector<std::string> captions_with_card_digits(const TouchMap& m) {
    std::vector<std::string> found;
    for (const MapTarget& t : m.targets) {
        if (t.caption.find("411111") != std::string::npos || t.caption.find("11111111") != std::string::npos)
            found.push_back(t.window + "/" + t.caption);
    }
    return found;
}

class CardTenderOnX : public PelmoraOnDemoSite {
  protected:
    CardTenderOnX() { credit_program = true; }
};

// CLASSIC 8.95 + CHEESE 9.50 + BACON 10.50 = 28.95 and the tax of 8.25 % (2.388375 -> 2.39) leave
// 31.34 due. The Card medium asks for the card, the swipe is approved by the credit program, and
// the paid order goes: ORDER.QUE and CHARGE.QUE hold the card line with its whole number, the
// screen and the receipt only its last four digits.
TEST_F(CardTenderOnX, ASwipedCardIsApprovedAndOnlyItsLastFourDigitsAreShown) {
    const SaleScript s{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    31.34") && m.key("Card") != nullptr;
    })) << driver->describe_map();

    ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
    const auto asked = driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); });
    keep_screenshot("pelmora_x_card_enter_id");
    ASSERT_TRUE(asked) << driver->describe_map();

    // The swipe as the keyboard reader types it. The line is authorized, shown by the last four
    // digits of its card, and, the balance paid, the order goes and the terminal signs off. No
    // screen on the way shows more of the card.
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    std::vector<std::string> leaked;
    // Approved, the card asks for its tip (terminal 4 charges tips on cards): Enter, none.
    const auto approved = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return tip_asked(m);
    });
    keep_screenshot("pelmora_x_card_approved");
    ASSERT_TRUE(approved) << diagnostics();
    ASSERT_TRUE(touch_screen_enter(*driver));
    const auto signed_off = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return waits_for_sign_on(m);
    });
    keep_screenshot("pelmora_x_card_paid");
    ASSERT_TRUE(signed_off) << driver->describe_map();
    EXPECT_EQ(leaked, std::vector<std::string>{});
    EXPECT_NE(console().find("creditsim: terminal 4 card xxxxxxxxxxxx1111 31.34: approved 123456"),
              std::string::npos)
        << console();

    const auto orders = orders_once_posted("TKV_FS: order 000012 posted from terminal 4, 4 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 4u) << joined(orders[0].lines);
    const std::string& card = orders[0].lines[3];
    EXPECT_EQ(card.substr(30, 5), "91301") << card;
    EXPECT_EQ(card.substr(45, 16), "4111111111111111") << card;
    EXPECT_EQ(card.substr(61, 8), "    0.00") << card;  // the tip, none
    EXPECT_EQ(card.substr(69, 8), "   31.34") << card;
    EXPECT_EQ(card.substr(82, 6), "123456") << card;
    EXPECT_EQ(card.substr(102, 4), "1225") << card;  // the track's 2512 as MMYY
    EXPECT_EQ(card.substr(107, 1), "2") << card;
    // CHARGE.QUE keeps a copy of the card line for the deposit.
    const std::string charges = testsupport::read_file(find_without_case(pos_dir, "CHARGE.QUE"));
    bool copied = false;
    for (std::size_t at = 128; at + 128 <= charges.size(); at += 128) {
        const std::string r = charges.substr(at, 128);
        copied = copied || (r.compare(20, 6, "000012") == 0 && r.compare(30, 5, "91301") == 0 &&
                            r.compare(45, 16, "4111111111111111") == 0 && r.compare(82, 6, "123456") == 0);
    }
    EXPECT_TRUE(copied) << charges.substr(0, 512);

    // The receipt names the card by its last four digits only.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return receipt_tape().find("xxxxxxxxxxxx1111") != std::string::npos; }, kScreenLimitMs))
        << receipt_tape();
    EXPECT_EQ(receipt_tape().find("411111"), std::string::npos) << receipt_tape();
    EXPECT_EQ(console().find("4111111111111111"), std::string::npos) << console();
    EXPECT_EQ(pelmora_output().find("4111111111111111"), std::string::npos) << pelmora_output();
}

// The credit program declines 4000000000000002 ("DENIED [755]"): the cashier reads the decline on
// the form's message line, the form stays for another card, and after Clear the next card swiped
// pays CLASSIC's 9.69 (8.95 and its tax of .74). Neither card shows beyond its last four digits.
TEST_F(CardTenderOnX, ADeclinedCardIsShownAndTheCardIsAskedForAgain) {
    const SaleScript s{"1001", "13", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("Card") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
    const auto asked = driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); });
    keep_screenshot("pelmora_x_card_enter_id_2");
    ASSERT_TRUE(asked) << driver->describe_map();

    std::vector<std::string> leaked;
    ASSERT_TRUE(driver->swipe(";4000000000000002=2512101?") && driver->press_key("Return"));
    const auto declined = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return credit_form_says(m, "DENIED") && m.button("Post") != nullptr;
    });
    keep_screenshot("pelmora_x_card_declined");
    ASSERT_TRUE(declined) << diagnostics();
    EXPECT_NE(console().find("creditsim: terminal 4 card xxxxxxxxxxxx0002 9.69: declined"), std::string::npos)
        << console();
    // Clear brings the swipe layout back; the next card swiped posts at once.
    ASSERT_TRUE(driver->touch(*declined->button("Clear")));
    const auto again = driver->wait_for_change(declined->generation, [&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return credit_form_asks_swipe(m) && m.button("Post") == nullptr &&
               credit_form_says(m, "Swipe Credit Card");
    });
    keep_screenshot("pelmora_x_card_asked_again");
    ASSERT_TRUE(again) << driver->describe_map();

    // After a post a swipe only takes the card: the cashier posts it.
    ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
    const auto taken = driver->wait_for([&](const TouchMap& m) { return m.button("Post") != nullptr; });
    keep_screenshot("pelmora_x_card_second_swipe");
    ASSERT_TRUE(taken) << driver->describe_map();
    ASSERT_TRUE(driver->touch(*taken->button("Post")));
    ASSERT_TRUE(driver->wait_for(tip_asked)) << diagnostics();
    ASSERT_TRUE(touch_screen_enter(*driver));
    const auto signed_off = driver->wait_for([&](const TouchMap& m) {
        for (const std::string& c : captions_with_card_digits(m)) leaked.push_back(c);
        return waits_for_sign_on(m);
    });
    ASSERT_TRUE(signed_off) << diagnostics();
    EXPECT_EQ(leaked, std::vector<std::string>{});
    const auto orders = orders_once_posted("TKV_FS: order 000013 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 2u) << joined(orders[0].lines);
    const std::string& card = orders[0].lines[1];
    EXPECT_EQ(card.substr(45, 16), "4111111111111111") << card;
    EXPECT_EQ(card.substr(69, 8), "    9.69") << card;
    EXPECT_EQ(card.substr(82, 6), "123456") << card;
    EXPECT_EQ(console().find("4000000000000002"), std::string::npos) << console();
}

// Card sales one after another in one run of the terminal, as a cashier takes them through a
// shift: each order of CLASSIC (8.95 and its tax of .74: 9.69 due) is paid by a swiped card, and
// each credit card form ends on the credit program's answer, the order posted with its card line
// and the terminal back at its sign-on. A form still asking for the card, or one that never
// posted the swipe, fails the sale it stands in.
TEST_F(CardTenderOnX, CardSalesInARowEachEndOnTheAnswer) {
    constexpr int kSales = 5;
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    for (int sale = 0; sale < kSales; ++sale) {
        const std::string number = std::to_string(21 + sale);
        const SaleScript s{"1001", number, {"CLASSIC"}, "Send"};
        ASSERT_TRUE(sign_on(*driver, s) && open_order(*driver, s)) << "sale " << sale << "\n" << diagnostics();
        ASSERT_TRUE(ring_items(*driver, s)) << "sale " << sale << "\n" << diagnostics();
        ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
            return field_shows(m, "Balance Due     9.69") && m.key("Card") != nullptr;
        })) << "sale " << sale << "\n" << driver->describe_map();
        ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); }))
            << "sale " << sale << "\n" << driver->describe_map();
        ASSERT_TRUE(driver->swipe(kSwipe) && driver->press_key("Return"));
        // The form ends on the approval; the card then asks for its tip: Enter, none.
        ASSERT_TRUE(driver->wait_for(tip_asked)) << "sale " << sale << "\n" << diagnostics();
        ASSERT_TRUE(touch_screen_enter(*driver));
        const auto ended = driver->wait_for([](const TouchMap& m) { return waits_for_sign_on(m); });
        keep_screenshot("pelmora_x_card_in_a_row_" + std::to_string(sale + 1));
        ASSERT_TRUE(ended) << "sale " << sale << "\n" << diagnostics();
        const std::string order = std::string(6 - number.size(), '0') + number;
        const auto orders = orders_once_posted("TKV_FS: order " + order + " posted from terminal 4, 2 lines\n");
        ASSERT_FALSE(orders.empty()) << "sale " << sale << "\n" << diagnostics();
        const QueuedOrder& paid = orders.back();
        ASSERT_EQ(paid.number, order);
        ASSERT_EQ(paid.lines.size(), 2u) << joined(paid.lines);
        EXPECT_EQ(paid.lines[1].substr(69, 8), "    9.69") << paid.lines[1];
        EXPECT_EQ(paid.lines[1].substr(82, 6), "123456") << paid.lines[1];
    }
}

// A keyed card by touch alone: Manual Entry, the number on the form's keypad, then the zip, the
// CVD and the expiry each touched (out of the keypad's order) and keyed on the form's keypad.
// Each touched field says what it asks and shows its digits; no dialog keys come up over the
// form. Post: the credit program approves, the tip asked is left at none with the screen's Enter,
// and the order goes. Pictures: pelmora_x_card_keyed_*.png.
TEST_F(CardTenderOnX, AKeyedCardsFieldsAreTouchedAndKeyedOnTheFormsKeypad) {
    // The form's keypad by control id (the key screen's keypads have ids of their own).
    const std::map<char, int> pad = {{'7', 1000}, {'4', 1001}, {'1', 1002}, {'8', 1003}, {'5', 1004},
                                     {'2', 1005}, {'9', 1006}, {'6', 1007}, {'3', 1008}, {'0', 1013}};
    const auto form_key = [](const TouchMap& m, int id) -> const MapTarget* {
        for (const MapTarget& t : m.targets)
            if (t.kind == "button" && t.id == id && t.window != kFrameWindow) return &t;
        return nullptr;
    };
    const auto key_in = [&](const std::string& digits) {
        for (char c : digits) {
            const auto m = driver->wait_for([&](const TouchMap& t) { return form_key(t, pad.at(c)) != nullptr; });
            if (!m || !driver->touch(*form_key(*m, pad.at(c)))) return false;
        }
        return true;
    };
    const auto dialog_keys_shown = [](const TouchMap& m) { return m.shows_window("Keys"); };

    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(classic_to_tender_by_touch(*driver, "1001", "12")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Card")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(credit_form_asks_swipe)) << diagnostics();
    ASSERT_TRUE(driver->touch_button("Manual Entry")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return credit_form_says(m, "Enter Card#, ExDate, Zip"); }))
        << diagnostics();
    ASSERT_TRUE(key_in("4111111111111111")) << diagnostics();

    struct Field {
        int id;
        const char* digits;
        const char* asks;
    };
    const Field fields[] = {{1634, "12345", "Enter Zip Code"},
                            {1640, "123", "Enter CVD Code"},
                            {1635, "1230", "Enter Expiration MMYY"}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.asks);
        const auto form = driver->wait_for([&](const TouchMap& m) { return m.edit_with_id(f.id) != nullptr; });
        ASSERT_TRUE(form && driver->touch(*form->edit_with_id(f.id))) << diagnostics();
        const auto asked = driver->wait_for([&](const TouchMap& m) { return credit_form_says(m, f.asks); });
        ASSERT_TRUE(asked) << diagnostics();
        EXPECT_FALSE(dialog_keys_shown(*asked)) << diagnostics();
        ASSERT_TRUE(key_in(f.digits)) << diagnostics();
        const auto keyed = driver->wait_for([&](const TouchMap& m) { return m.edit_shows(f.id, f.digits); });
        ASSERT_TRUE(keyed) << diagnostics();
        EXPECT_FALSE(dialog_keys_shown(*keyed)) << diagnostics();
    }
    keep_screenshot("pelmora_x_card_keyed_fields");
    ASSERT_TRUE(driver->touch_button("Post")) << diagnostics();
    const auto approved = driver->wait_for(tip_asked);
    keep_screenshot("pelmora_x_card_keyed_approved");
    ASSERT_TRUE(approved) << diagnostics();
    ASSERT_TRUE(touch_screen_enter(*driver)) << diagnostics();
    EXPECT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
