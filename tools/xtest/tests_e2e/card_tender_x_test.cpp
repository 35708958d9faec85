// Card tenders on terminal 4 of the demo site, with the credit simulator installed as the site's
// credit program (TKV_TS starts it with the site): the order rung by touch, TOTAL touched, the
// Card medium touched on the tender screen and a card swiped as a keyboard reader sends it (the
// track typed, then Enter). Until the terminal has its card dialog, the Card medium's line takes
// no card: nothing is asked of the credit program, the card key finds no card line to authorize,
// and no picture, touch target or receipt ever shows the typed card number; the order paid in
// cash leaves nothing in the charge queue. Pictures are kept as
// pelmora_x_card_*.png.
#include <gtest/gtest.h>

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

bool touch_key(TouchDriver& d, const std::string& caption) {
    const auto screen = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    return screen && d.touch(*screen->key(caption));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "[" + l + "]\n";
    return out;
}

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

// CLASSIC 8.95 with the tax of 8.25 % (0.738 -> .74) leaves 9.69 due. The Card medium's line is
// written, but with no card dialog it takes no card: the balance stays due, a card swiped at the
// tender screen is shown nowhere, the card key says "No OPEN Credit TRANS", and the credit
// program, which the servers started, gets no request. Cash then pays, and the charge queue
// gets nothing of the order.
TEST_F(CardTenderOnX, TheCardMediumWithoutItsDialogTakesNoCardAndShowsNoNumber) {
    const SaleScript s{"1001", "31", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    // TKV_TS started the simulator as the credit program, at address 2.
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            return console().find("creditsim: answering credit records through 127.0.0.1 port " +
                                  std::to_string(port) + " as address 2") != std::string::npos;
        },
        kScreenLimitMs))
        << diagnostics();

    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    const auto due = [](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("Card") != nullptr;
    };
    ASSERT_TRUE(driver->wait_for(due)) << driver->describe_map();
    keep_screenshot("pelmora_x_card_balance_due");

    // The Card medium tenders the balance: its line is on the check, the balance still due.
    ASSERT_TRUE(touch_key(*driver, "Card")) << driver->describe_map();
    const auto carded = driver->wait_for([&](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return due(m) && lines.size() == 2 && lines[1].find("9.69") != std::string::npos;
    });
    keep_screenshot("pelmora_x_card_medium_line");
    ASSERT_TRUE(carded) << driver->describe_map();

    // The swipe as the reader types it: neither the list nor any caption shows the number.
    ASSERT_TRUE(driver->type(kSwipe));
    ASSERT_TRUE(driver->press_key("Return"));
    const auto after_swipe = driver->wait_for_change(carded->generation, due);
    keep_screenshot("pelmora_x_card_swiped");
    ASSERT_TRUE(after_swipe) << driver->describe_map();
    EXPECT_EQ(captions_with_card_digits(*after_swipe), std::vector<std::string>{})
        << joined(order_list_lines(*after_swipe));

    // The card key (Adjust/Cc$ on the tender screen): no card line to authorize.
    ASSERT_TRUE(touch_key(*driver, "Adjust/Cc$")) << driver->describe_map();
    const auto refused = driver->wait_for(load_box_shown);
    keep_screenshot("pelmora_x_card_no_open_credit");
    ASSERT_TRUE(refused) << driver->describe_map();
    EXPECT_EQ(captions_with_card_digits(*refused), std::vector<std::string>{});
    ASSERT_TRUE(driver->touch(*refused->button("OK")));
    const auto back = driver->wait_for_change(refused->generation, due);
    ASSERT_TRUE(back) << driver->describe_map();
    EXPECT_EQ(captions_with_card_digits(*back), std::vector<std::string>{});

    // The simulator prints a line for each request it answers: there was none.
    EXPECT_EQ(console().find("creditsim: terminal 4"), std::string::npos) << console();
    EXPECT_EQ(console().find("4111111111111111"), std::string::npos) << console();
    EXPECT_EQ(pelmora_output().find("4111111111111111"), std::string::npos) << pelmora_output();

    // Cash pays the balance and the order goes; the card line that took no card is nothing to
    // settle: CHARGE.QUE holds no line of the order, and the receipt shows no card number.
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    const auto orders = orders_once_posted("TKV_FS: order 000031 posted from terminal 4, ");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    for (const QueuedOrder& o : read_order_que(find_without_case(pos_dir, "CHARGE.QUE")))
        EXPECT_NE(o.number, "000031") << joined(o.lines);
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return receipt_tape().find("Order# 000031") != std::string::npos; }, kScreenLimitMs))
        << receipt_tape();
    EXPECT_EQ(receipt_tape().find("411111"), std::string::npos) << receipt_tape();
}

}  // namespace
}  // namespace pos::xtest
