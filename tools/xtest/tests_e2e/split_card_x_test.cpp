// Cards on an order of two checks, by touch on terminal 4 of the demo site with the credit
// simulator as the site's credit program: CLASSIC 8.95 and DOUBLE 12.50 on check 1 (21.45 and its
// tax of 1.77: 23.22), STEAK 10.00 moved to check 2 (and .83 tax: 10.83), 34.05 in all. 10.83
// typed and Card pay check 1 in part; 23.22 typed is more than check 1 still owes and is refused
// before the card is asked for; Card without an amount pays check 1's 12.39, then check 2's
// 10.83. Each check's receipt shows its own cards by their last four digits, a blank before the
// amount, and the order goes paid with no card line left waiting. Pictures:
// pelmora_x_split_card_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kSwipe[] = ";4111111111111111=2512101?";

class SplitCardOnX : public PelmoraOnDemoSite {
  protected:
    SplitCardOnX() { credit_program = true; }

    // Card touched on the tender screen, the card swiped on the credit card form; true once the
    // credit program's approval of `amount` is on the console and the screen shows `after`.
    bool card_paid(const std::string& amount, const std::function<bool(const TouchMap&)>& after) {
        if (!touch_key(*driver, "Card")) return false;
        if (!driver->wait_for([](const TouchMap& m) { return credit_form_asks_swipe(m); })) return false;
        if (!(driver->swipe(kSwipe) && driver->press_key("Return"))) return false;
        const std::string approved = "creditsim: terminal 4 card xxxxxxxxxxxx1111 " + amount + ": approved";
        if (!testsupport::poll_for([&] { return console().find(approved) != std::string::npos; }, kScreenLimitMs))
            return false;
        // Terminal 4 asks each approved card for its tip: Enter, none.
        if (!driver->wait_for(tip_asked) || !touch_screen_enter(*driver)) return false;
        return driver->wait_for(after).has_value();
    }
};

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(SplitCardOnX, EachCheckIsPaidByCardUpToWhatItOwesAndPrintsItsOwnCards) {
    const SaleScript s{"1001", "21", {"CLASSIC", "DOUBLE", "STEAK"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    // Function, "7 Gst & Ck": 2 guests, then 2 checks from the digit panel.
    ASSERT_TRUE(touch_key(*driver, "Function")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "7 Gst & Ck")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("GUESTS") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(driver->type("2") && driver->press_key("Return")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Ck # 2 set")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.key("CLASSIC") != nullptr; })) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    // STEAK touched in the list and moved to check 2 on the check options.
    const auto rung = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() == 3; });
    ASSERT_TRUE(rung) << diagnostics();
    ASSERT_TRUE(driver->touch(list_row(*rung->first("list"), 3))) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Ck # 2 set")) << diagnostics();
    const auto moved = driver->wait_for([](const TouchMap& m) {
        const auto l = order_list_lines(m);
        return l.size() == 3 && l[2].rfind("2 STEAK", 0) == 0 && field_shows(m, "TOTAL    34.05") &&
               m.key("CLEAR") != nullptr;
    });
    keep_screenshot("pelmora_x_split_card_moved");
    ASSERT_TRUE(moved) << diagnostics();
    ASSERT_TRUE(driver->touch(*moved->key("CLEAR"))) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    34.05") && m.key("Card") != nullptr;
    })) << driver->describe_map();

    // 10.83 on check 1: the card is approved for it and its amount needs no more touch; check
    // 1's receipt shows it and the 12.39 check 1 still owes.
    ASSERT_TRUE(driver->type("10.83")) << diagnostics();
    ASSERT_TRUE(card_paid("10.83", [](const TouchMap& m) { return field_shows(m, "Balance Due    23.22"); }))
        << diagnostics();
    keep_screenshot("pelmora_x_split_card_first");
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return receipt_tape().find("Balance Due    12.39") != std::string::npos; }, kScreenLimitMs))
        << receipt_tape();

    // 23.22 is more than check 1 owes: refused before the card is asked for.
    ASSERT_TRUE(driver->type("23.22")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Card")) << diagnostics();
    const auto refused = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Excess tendering") && m.button("OK") != nullptr;
    });
    keep_screenshot("pelmora_x_split_card_refused");
    ASSERT_TRUE(refused) << diagnostics();
    ASSERT_TRUE(driver->touch(*refused->button("OK"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for_change(refused->generation, [](const TouchMap& m) {
        return field_shows(m, "Balance Due    23.22") && m.key("Card") != nullptr;
    })) << diagnostics();

    // Card with no amount: check 1's 12.39; then check 2's 10.83, and the order is paid.
    ASSERT_TRUE(card_paid("12.39", [](const TouchMap& m) { return field_shows(m, "Balance Due    10.83"); }))
        << diagnostics();
    keep_screenshot("pelmora_x_split_card_second");
    ASSERT_TRUE(card_paid("10.83", waits_for_sign_on)) << diagnostics();
    keep_screenshot("pelmora_x_split_card_paid");
    EXPECT_EQ(count_of(console(), ": approved"), 3u) << console();
    EXPECT_EQ(console().find("23.22: approved"), std::string::npos) << console();

    const auto orders = orders_once_posted("TKV_FS: order 000021 posted from terminal 4, 6 lines\n");
    ASSERT_EQ(orders.size(), 1u) << diagnostics();
    std::vector<std::string> cards;
    for (const std::string& l : orders[0].lines)
        if (l.compare(30, 5, "91301") == 0) cards.push_back(l.substr(26, 1) + l.substr(61, 8) + l.substr(69, 8));
    // Each card on its check, its tip verified (no card line waits): the check's two, 34.05.
    EXPECT_EQ(cards, (std::vector<std::string>{"1    0.00   10.83", "1    0.00   12.39", "2    0.00   10.83"}))
        << joined(orders[0].lines);

    // CHARGE.QUE, what the deposit settles: the three cards of the order and no other.
    const std::string charges = testsupport::read_file(find_without_case(pos_dir, "CHARGE.QUE"));
    std::vector<std::string> charged;
    for (std::size_t at = 128; at + 128 <= charges.size(); at += 128) {
        const std::string r = charges.substr(at, 128);
        if (r.compare(20, 6, "000021") == 0 && r.compare(30, 5, "91301") == 0) charged.push_back(r.substr(69, 8));
    }
    EXPECT_EQ(charged, (std::vector<std::string>{"   10.83", "   12.39", "   10.83"})) << charges.substr(0, 1024);

    // Each check's receipt: its own cards, 12 'x' and the last four, a blank, the amount. Check
    // 1's after its first card, check 1's paid, check 2's paid.
    const std::string tape = receipt_tape();
    const std::string card = "   Card     xxxxxxxxxxxx1111      ";
    const std::size_t first = tape.find("SMITH  1001  Ck#1", tape.find("Order# 000021"));
    const std::size_t paid = tape.find("SMITH  1001  Ck#1", tape.find("Balance Due    12.39"));
    ASSERT_NE(first, std::string::npos) << tape;
    ASSERT_NE(paid, std::string::npos) << tape;
    struct Receipt {
        std::vector<std::string> lines;
        std::vector<std::string> cards;
        std::string payment;
        std::string total;
    };
    const Receipt receipts[] = {
        {slip_lines(tape.substr(first), "SMITH  1001  Ck#1"), {card + "10.83-"}, "Balance Due    12.39",
         "                 TOTAL            23.22"},
        {slip_lines(tape.substr(paid), "SMITH  1001  Ck#1"), {card + "10.83-", card + "12.39-"},
         "        CHANGE   -0-", "                 TOTAL            23.22"},
        {slip_lines(tape, "SMITH  1001  Ck#2"), {card + "10.83-"}, "        CHANGE   -0-",
         "                 TOTAL            10.83"},
    };
    for (const Receipt& r : receipts) {
        std::vector<std::string> cards_printed;
        bool payment = false;
        bool total = false;
        for (const std::string& l : r.lines) {
            if (l.find("xxxx") != std::string::npos) cards_printed.push_back(l);
            payment = payment || l == r.payment;
            total = total || l == r.total;
        }
        EXPECT_EQ(cards_printed, r.cards) << joined(r.lines);
        EXPECT_TRUE(payment) << r.payment << "\n" << joined(r.lines);
        EXPECT_TRUE(total) << r.total << "\n" << joined(r.lines);
    }
}

}  // namespace
}  // namespace pos::xtest
