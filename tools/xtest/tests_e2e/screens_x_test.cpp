// What terminal 4 of the demo site shows around its keys, driven as a person drives it: a key
// whose routine is not built yet says so on the prompt line and leaves the screen as it was (the
// order open, the operator signed on), as does the tender screen left with CLEAR; once an order is sent the
// sign-on wait shows nothing of it and has its own keys; the top view's clock goes on. Pictures of each
// screen are kept.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

using top_view::kLine1;
using top_view::kLine2;
using top_view::kLine4;
using top_view::kPromptLine;

// Touches the key of the caption and waits for the screen that `after` describes.
std::optional<TouchMap> touch_and_wait(TouchDriver& d, const std::string& caption,
                                       const std::function<bool(const TouchMap&)>& after) {
    const auto before = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    if (!before || !d.touch(*before->key(caption))) return std::nullopt;
    return d.wait_for_change(before->generation, after);
}

// The keys at the order-number prompt look for the operator's open orders: a site of their own,
// where he has none.
class ScreensOnTerminal4 : public SharedDemoSite {
  public:
    static void SetUpTestSuite() { share_site({"KeysAtTheOrderNumberPromptKeepTheOperatorSignedOn"}); }
};

// TOTAL and PRINT reach the tender screen, which CLEAR leaves with the order as it was: its
// lines, its keys, and the next item rung on the same check.
TEST_F(ScreensOnTerminal4, TheTenderScreenLeftWithClearKeepsTheOrderOpen) {
    const SaleScript sale{"1001", "53", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    struct Step {
        const char* key;
        const char* next_item;
    };
    const std::vector<Step> steps = {{"TOTAL", "BACON"}, {"PRINT", "DOUBLE"}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.key);
        const auto tender = touch_and_wait(*driver, step.key, [](const TouchMap& m) {
            return field_shows(m, "Balance Due") && m.key("CASH") != nullptr;
        });
        ASSERT_TRUE(tender) << diagnostics();
        if (i == 0) keep_screenshot("pelmora_x_screens_total_tender_screen");
        const auto shown = touch_and_wait(*driver, "CLEAR", [](const TouchMap& m) {
            return field_shows(m, "Item Entry") && !field_shows(m, "Balance Due");
        });
        ASSERT_TRUE(shown) << diagnostics();
        // The order as it was: its lines, its item keys, the operator at the order screen.
        EXPECT_EQ(order_list_lines(*shown).size(), i + 1);
        EXPECT_NE(shown->key("CLASSIC"), nullptr);
        EXPECT_NE(shown->key("Send"), nullptr);
        EXPECT_FALSE(sign_on_prompt_shown(*shown));
        // The next item goes on the same check, and the prompt is its own again.
        const auto rung = touch_and_wait(*driver, step.next_item, [&](const TouchMap& m) {
            return order_list_lines(m).size() == i + 2 && field_shows(m, "Item Entry");
        });
        ASSERT_TRUE(rung) << diagnostics();
    }
    keep_screenshot("pelmora_x_screens_order_kept");
}

// At the order-number prompt Open Order (the chooser of the operator's orders) finds no open
// order of his and says so ("NO Open Orders") where it asks for the number; Order# gives a server
// nothing to do. Neither signs the operator off: the number typed next opens the order.
TEST_F(ScreensOnTerminal4, KeysAtTheOrderNumberPromptKeepTheOperatorSignedOn) {
    const SaleScript sale{"1001", "54", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    // Open Order once the message window (the keypad the clock shows over the prompt) is up: the
    // key's entry closes it, and it comes back with the order number's prompt (no open orders).
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.key("BACK") != nullptr; }))
        << diagnostics();
    const auto open_order_key = touch_and_wait(*driver, "Open~Order", [](const TouchMap& m) {
        return field_shows(m, "NO Open Orders") && m.key("BACK") != nullptr;
    });
    ASSERT_TRUE(open_order_key) << diagnostics();
    EXPECT_FALSE(sign_on_prompt_shown(*open_order_key));
    keep_screenshot("pelmora_x_screens_open_order_none");
    // Order# leaves the prompt as it was: nothing on the screen tells it was taken but the order
    // number typed straight after it, which the terminal reads only once the key is done. (Waiting
    // for the screen to change would wait for the clock's next ten seconds, and the prompt left
    // alone for 15 s signs the operator off.)
    const auto order_key = driver->wait_for([](const TouchMap& m) { return m.key("Order#") != nullptr; });
    ASSERT_TRUE(order_key && driver->touch(*order_key->key("Order#"))) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    keep_screenshot("pelmora_x_screens_order_after_keys");
}

// After a send the sign-on wait has its own keys and nothing of the order: not "Sending In
// Process", not its total, not its count (the key screen as it stands behind the sign-on dialog,
// once the dialog is cancelled). The order opened again shows what the file server holds of it:
// its three lines and their total.
TEST_F(ScreensOnTerminal4, AfterASendTheSignOnWaitShowsNothingOfTheOrder) {
    const SaleScript sale{"1001", "55", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(dismiss_sign_on_dialog(*driver)) << diagnostics();
    const auto after = driver->wait_for([](const TouchMap& m) {
        return sign_on_prompt_shown(m) && m.key("CLEAR") != nullptr && m.field_with_id(kLine4) != nullptr;
    });
    ASSERT_TRUE(after) << diagnostics();
    keep_screenshot("pelmora_x_screens_sign_on_after_send");
    EXPECT_EQ(field_caption(*after, kLine1).find("Sending"), std::string::npos)
        << field_caption(*after, kLine1);
    EXPECT_EQ(field_caption(*after, kLine4).find_first_not_of(' '), std::string::npos)
        << field_caption(*after, kLine4);
    // 8.95 + 9.50 + 10.50 = 28.95, the order's sales, and with the tax of 8.25 % (2.388375 ->
    // 2.39) its total due, 31.34.
    EXPECT_FALSE(field_shows(*after, "28.95"));
    EXPECT_FALSE(field_shows(*after, "31.34"));
    // The sign-on wait's keys: the arrows and CLEAR (help is off); none of the order screen's.
    EXPECT_NE(after->key("CLEAR"), nullptr);
    for (const char* key : {"TOTAL", "Send", "PRINT", " CASH"}) EXPECT_EQ(after->key(key), nullptr) << key;

    ASSERT_TRUE(sign_on_dialog_again(*driver)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    const auto reopened = driver->wait_for(
        [](const TouchMap& m) { return field_shows(m, "Item Entry") && order_list_lines(m).size() == 3; });
    keep_screenshot("pelmora_x_screens_order_opened_again");
    ASSERT_TRUE(reopened) << diagnostics();
    EXPECT_TRUE(field_shows(*reopened, "28.95"));
    EXPECT_TRUE(field_shows(*reopened, "31.34"));
}

// The clock on line 2 (from its 21st column, after the operator's place) goes on while the
// terminal waits: at the sign-on wait (its key screen, once the sign-on dialog is cancelled) and
// at the order-number prompt.
TEST_F(ScreensOnTerminal4, TheClockGoesOnWhileTheTerminalWaits) {
    const std::regex clock(R"(\d\d/\d\d/\d\d \d TIME  (\d\d:\d\d:\d\d)  04)");
    auto clock_of = [&](const TouchMap& m) {
        std::smatch match;
        const std::string text = field_caption(m, kLine2);
        return text.size() > 20 && std::regex_search(text, match, clock) ? match[1].str() : std::string();
    };
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(dismiss_sign_on_dialog(*driver)) << diagnostics();
    const auto first = driver->wait_for([&](const TouchMap& m) { return !clock_of(m).empty(); });
    ASSERT_TRUE(first) << diagnostics();
    const std::string shown = clock_of(*first);
    EXPECT_EQ(field_caption(*first, kLine2).substr(0, 20), ".... ______ ......  ");
    keep_screenshot("pelmora_x_screens_clock_first");
    const auto later =
        driver->wait_for([&](const TouchMap& m) { return !clock_of(m).empty() && clock_of(m) != shown; });
    ASSERT_TRUE(later) << "the clock stayed at " << shown << "\n" << diagnostics();
    keep_screenshot("pelmora_x_screens_clock_later");

    const SaleScript sale{"1001", "56", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on_dialog_again(*driver)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    // The order number's first digit typed: the prompt left alone signs the operator off after
    // 15 s, sooner than the clock's ten seconds may come under load; a number begun holds it.
    ASSERT_TRUE(driver->type(sale.order_number.substr(0, 1)));
    const auto at_prompt = driver->wait_for([&](const TouchMap& m) {
        return field_shows(m, sale.order_number.substr(0, 1) + "?????") && field_shows(m, "Enter  Order #") &&
               field_caption(m, kLine2).rfind("1001 SMITH", 0) == 0 && !clock_of(m).empty();
    });
    ASSERT_TRUE(at_prompt) << diagnostics();
    const std::string at_sign_on = clock_of(*at_prompt);
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) {
        return field_shows(m, "Enter  Order #") && !clock_of(m).empty() && clock_of(m) != at_sign_on;
    })) << diagnostics();
    keep_screenshot("pelmora_x_screens_clock_order_prompt");
}

}  // namespace
}  // namespace pos::xtest
