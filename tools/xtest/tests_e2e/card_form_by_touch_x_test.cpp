// The credit card form met by touch on the demo site, with the credit simulator as the site's
// credit program: Exit while the card's request is out, Exit before any card, and the card media
// reached through a group's key on the tender screen of the counter terminal 4 and of the table
// terminal 6, at both screen sizes. Pictures are kept as pelmora_x_cardform_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

// A card the simulator approves 20 s after its request ("late 20 approve 654321"), and one it
// approves at once.
constexpr char kLateCard[] = ";4000000000000028=2512101?";
constexpr char kOtherCard[] = ";4111111111111111=2512101?";
constexpr int kCreditFormExit = 1156;
constexpr char kTableMap[] = "Table Map";

// The credit card form is up (its Exit key, enabled or not).
bool credit_form_up(const TouchMap& m) {
    const MapTarget* exit = m.control(kCreditFormExit);
    return exit != nullptr && exit->window != kFrameWindow;
}

// The form's own key of this id (the key screen has keys of the same ids).
const MapTarget* form_key(const TouchMap& m, int id) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "button" && t.id == id && t.window != kFrameWindow) return &t;
    return nullptr;
}

int console_count(const std::string& console, const std::string& text) {
    int n = 0;
    for (std::size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + 1)) ++n;
    return n;
}

class CardFormOnX : public PelmoraOnDemoSite {
  protected:
    CardFormOnX() { credit_program = true; }
};

// Exit touched while the late card's request is out (every key of the form but Exit then stops
// taking touches) ends the form at once, long before the credit program answers: the card waits
// on its line for its answer (by its last four digits) and the check still owes its 9.69. Card
// touched again takes that card up; another card swiped then is not taken; the late approval
// comes and is the late card's own: the order goes with one card line, the late card's, charged
// once, and the other card never reached the credit program. The touches made while the form
// waited do nothing after it.
TEST_F(CardFormOnX, ExitWhileTheRequestIsOutLeavesTheCardToItsOwnLateApproval) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(classic_to_tender_by_touch(*driver, "1001", "31")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Card")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(credit_form_asks_swipe)) << diagnostics();
    ASSERT_TRUE(driver->swipe(kLateCard) && driver->press_key("Return"));
    // The request is out: the progress bar runs and the form's keys but Exit take no touch.
    const auto waiting = driver->wait_for([](const TouchMap& m) {
        const MapTarget* exit = form_key(m, kCreditFormExit);
        const MapTarget* manual = m.control(1163);
        return exit && exit->enabled && manual && !manual->enabled;
    });
    keep_screenshot("pelmora_x_cardform_request_out");
    ASSERT_TRUE(waiting) << diagnostics();
    // A keypad key touched while the request is out, then Exit.
    ASSERT_TRUE(driver->touch(*form_key(*waiting, 1000)));
    const auto touched_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(driver->touch(*form_key(*waiting, kCreditFormExit)));
    const auto closed = driver->wait_for([](const TouchMap& m) { return !credit_form_up(m); });
    const auto took = std::chrono::steady_clock::now() - touched_at;
    keep_screenshot("pelmora_x_cardform_exit_while_out");
    ASSERT_TRUE(closed) << diagnostics();
    EXPECT_LT(took, std::chrono::seconds(12));
    // The card waits on its line by its last four digits; the check owes its 9.69 still.
    const auto tender = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && list_has(m, "0028") && m.key("Card") != nullptr;
    });
    ASSERT_TRUE(tender) << diagnostics();
    for (const std::string& line : order_list_lines(*tender)) EXPECT_EQ(line.find("400000000000"), std::string::npos);

    // Card again: the form takes the waiting card up; a card swiped meanwhile is not taken.
    ASSERT_TRUE(touch_key(*driver, "Card")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return credit_form_up(m) && credit_form_says(m, "Authorization Active");
    })) << diagnostics();
    keep_screenshot("pelmora_x_cardform_taken_up");
    ASSERT_TRUE(driver->swipe(kOtherCard) && driver->press_key("Return"));
    ASSERT_TRUE(driver->wait_for(tip_asked, 90000)) << diagnostics();
    keep_screenshot("pelmora_x_cardform_late_approval");
    ASSERT_TRUE(touch_screen_enter(*driver));
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();

    const auto orders = orders_once_posted("TKV_FS: order 000031 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 2u) << joined(orders[0].lines);
    const std::string& card = orders[0].lines[1];
    EXPECT_EQ(card.substr(30, 5), "91301") << card;
    EXPECT_EQ(card.substr(45, 16), "4000000000000028") << card;
    EXPECT_EQ(card.substr(69, 8), "    9.69") << card;
    EXPECT_EQ(card.substr(82, 6), "654321") << card;
    EXPECT_EQ(console_count(console(), "card xxxxxxxxxxxx0028 9.69: approved 654321"), 1) << console();
    EXPECT_EQ(console().find("xxxxxxxxxxxx1111"), std::string::npos) << console();
    EXPECT_NE(receipt_tape().find("xxxxxxxxxxxx0028"), std::string::npos) << receipt_tape();
}

// Exit on the credit card form before any card: nothing was paid, so the tender screen still owes
// the check's 9.69 and shows no card line; cash then pays it, and neither the order nor the
// receipt holds a card line.
TEST_F(CardFormOnX, ExitBeforeAnyCardLeavesNoCardLine) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(classic_to_tender_by_touch(*driver, "1001", "32")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Card")) << diagnostics();
    const auto form = driver->wait_for(credit_form_asks_swipe);
    ASSERT_TRUE(form) << diagnostics();
    ASSERT_TRUE(driver->touch(*form_key(*form, kCreditFormExit)));
    const auto back = driver->wait_for([](const TouchMap& m) {
        return !credit_form_up(m) && field_shows(m, "Balance Due     9.69") && m.key("CASH") != nullptr;
    });
    keep_screenshot("pelmora_x_cardform_exit_no_card");
    ASSERT_TRUE(back) << diagnostics();
    for (const std::string& line : order_list_lines(*back)) EXPECT_EQ(line.find("Card"), std::string::npos) << line;
    ASSERT_TRUE(touch_key(*driver, "CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
    const auto orders = orders_once_posted("TKV_FS: order 000032 posted from terminal 4, 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 2u) << joined(orders[0].lines);
    EXPECT_EQ(orders[0].lines[1].substr(30, 5), "91101") << orders[0].lines[1];
    ASSERT_TRUE(testsupport::poll_for([&] { return receipt_tape().find("Cash") != std::string::npos; },
                                      kScreenLimitMs))
        << receipt_tape();
    EXPECT_EQ(receipt_tape().find("Card"), std::string::npos) << receipt_tape();
}

// On the tender screen a group's key opens the group's page, as on the order screen, and the card
// media there takes a card, on the counter terminal 4 (its own page is the burgers page) and on
// the table terminal 6 (its own page holds no media), at 800 x 600 and 1024 x 768: COLA rung on
// the drinks page, TOTAL, then the "Burgers" group key opens the page with Card. The card form's
// keypad touched then lands on the form, not on the item keys behind it (the order keeps its one
// item line); the card swiped pays
// the 2.44 of COLA (2.25) and its tax (.19).
struct GroupCase {
    const char* terminal;
    QSize screen;
};

class CardThroughGroupKeyOnX : public CardFormOnX, public ::testing::WithParamInterface<GroupCase> {
  protected:
    CardThroughGroupKeyOnX() {
        pelmora_terminal = GetParam().terminal;
        screen_size = GetParam().screen;
    }
    std::string shot(const std::string& what) const {
        return std::string("pelmora_x_cardform_t") + GetParam().terminal + "_" + std::to_string(screen_size.width()) +
               "_" + what;
    }
};

TEST_P(CardThroughGroupKeyOnX, AGroupKeyOnTheTenderScreenOpensItsPageAndCardTakesTheCard) {
    const bool tables = std::string(GetParam().terminal) == "6";
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    std::string order;
    if (tables) {
        // The table map: table 5 (the map's key 3004) opens its order.
        ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
        for (const char digit : std::string("1001")) ASSERT_TRUE(driver->touch_button(std::string(1, digit), kSignOnDialog));
        ASSERT_TRUE(driver->touch_button("OK", kSignOnDialog));
        const auto floor = driver->wait_for([](const TouchMap& m) { return m.control(3004) != nullptr && m.shows_window(kTableMap); });
        ASSERT_TRUE(floor) << diagnostics();
        ASSERT_TRUE(driver->touch(*floor->control(3004))) << diagnostics();
        order = "000005";
    } else {
        ASSERT_TRUE(sign_on_by_touch(*driver, "1001")) << diagnostics();
        ASSERT_TRUE(touch_keypad(*driver, "33") && touch_keypad_enter(*driver)) << diagnostics();
        order = "000033";
    }
    const auto own_page = driver->wait_for([](const TouchMap& m) { return m.key("&Drinks") != nullptr; });
    ASSERT_TRUE(own_page) << diagnostics();
    ASSERT_TRUE(driver->touch(*own_page->key("&Drinks"))) << diagnostics();
    // The table terminal's own page has a COLA key too, where the drinks page has WINE: COLA is
    // touched where a map of the drinks page shows it (with the page's last key, SHAKE), never
    // where the map still written before the drinks page came put it.
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return m.key("COLA") != nullptr && m.key("SHAKE") != nullptr;
    })) << diagnostics();
    const SaleScript s{"1001", order, {"COLA"}, "Send"};
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << diagnostics();
    const auto tender = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due     2.44") && m.key("&Burgers") != nullptr;
    });
    keep_screenshot(shot("tender_drinks"));
    ASSERT_TRUE(tender) << diagnostics();
    const std::size_t lines = order_list_lines(*tender).size();

    ASSERT_TRUE(driver->touch(*tender->key("&Burgers")));
    const auto burgers = driver->wait_for([](const TouchMap& m) { return m.key("Card") != nullptr && m.key("Check") != nullptr; });
    keep_screenshot(shot("tender_burgers"));
    ASSERT_TRUE(burgers) << diagnostics();
    EXPECT_FALSE(field_shows(*burgers, "PLUcode not in table")) << diagnostics();
    ASSERT_TRUE(driver->touch(*burgers->key("Card")));
    const auto form = driver->wait_for(credit_form_asks_swipe);
    keep_screenshot(shot("credit_form"));
    ASSERT_TRUE(form) << diagnostics();
    // The form's keypad: its keys lie over the item keys of the page behind it.
    for (int id : {1000, 1003, 1006, 1001, 1004, 1007}) {
        const MapTarget* key = form_key(*form, id);
        ASSERT_NE(key, nullptr) << id;
        ASSERT_TRUE(driver->touch(*key));
    }
    ASSERT_TRUE(driver->swipe(kOtherCard) && driver->press_key("Return"));
    // Approved: the counter's card asks for its tip (Enter: none); a table's takes its tip later
    // and pays at once. No box on the way, neither a refused code nor a missing card.
    bool boxed = false;
    const auto approved = driver->wait_for([&](const TouchMap& m) {
        boxed = boxed || field_shows(m, "PLUcode not in table") || field_shows(m, "No OPEN Credit TRANS");
        return tip_asked(m) || waits_for_sign_on(m);
    });
    keep_screenshot(shot("approved"));
    ASSERT_TRUE(approved) << diagnostics();
    EXPECT_FALSE(boxed) << diagnostics();
    if (tip_asked(*approved)) {
        EXPECT_EQ(order_list_lines(*approved).size(), lines + 1) << joined(order_list_lines(*approved));
        ASSERT_TRUE(touch_screen_enter(*driver));
        ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
    }
    const auto orders = orders_once_posted("TKV_FS: order " + order + " posted from terminal " +
                                           GetParam().terminal + ", 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    ASSERT_EQ(orders[0].lines.size(), 2u) << joined(orders[0].lines);
    EXPECT_EQ(orders[0].lines[1].substr(30, 5), "91301") << orders[0].lines[1];
    EXPECT_EQ(orders[0].lines[1].substr(69, 8), "    2.44") << orders[0].lines[1];
    EXPECT_EQ(orders[0].lines[1].substr(82, 6), "123456") << orders[0].lines[1];
}

INSTANTIATE_TEST_SUITE_P(Screens, CardThroughGroupKeyOnX,
                         ::testing::Values(GroupCase{"4", QSize(800, 600)}, GroupCase{"4", QSize(1024, 768)},
                                           GroupCase{"6", QSize(800, 600)}, GroupCase{"6", QSize(1024, 768)}),
                         [](const ::testing::TestParamInfo<GroupCase>& info) {
                             return std::string("Terminal") + info.param.terminal + "At" +
                                    std::to_string(info.param.screen.width());
                         });

}  // namespace
}  // namespace pos::xtest
