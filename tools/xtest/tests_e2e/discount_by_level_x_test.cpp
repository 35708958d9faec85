// The level discount on terminal 4 of the demo site, driven as a person drives it: the manager
// rings STEAK SANDWICH (10.00, which allows level 2) and CLASSIC BURGER (8.95, which does not),
// touches *Dis, chooses level 2 (15 %), touches the first row of the list, finishes and approves
// with his own number; the check then shows the steak at 8.50 and the total less 1.50.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/printersim/receipt_decoder.h"

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

bool any_line_has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The first row of the order line list: a touch near the list's top left, well inside the row.
constexpr int kFirstRowHeight = 12;

MapTarget first_row(const MapTarget& list) {
    MapTarget row = list;
    row.rect = QRect(list.rect.left() + 4, list.rect.top() + 2, list.rect.width() / 2, kFirstRowHeight);
    return row;
}

class LevelDiscountOnTerminal4 : public SharedDemoSite {
  protected:
    // The manager's STEAK and CLASSIC rung, *Dis, level 2 (Safari), the first row, ACCEPT and his
    // number: the order screen again once approved (the total 17.45), or nullopt.
    std::optional<TouchMap> level_two_on_the_steak(const SaleScript& manager) {
        if (!start_order(manager) || !ring_items(*driver, manager)) return std::nullopt;
        const auto rung = driver->wait_for([](const TouchMap& m) {
            return m.key("*Dis") != nullptr && field_shows(m, "18.95");
        });
        if (!rung || !driver->touch(*rung->key("*Dis"))) return std::nullopt;
        // The screen's keys carry the level captions: Safari is level 2.
        const auto screen = driver->wait_for_change(rung->generation, [](const TouchMap& m) {
            return m.key("*Dis") == nullptr && m.key("Safari") != nullptr && m.key("ACCEPT") != nullptr;
        });
        if (!screen || !driver->touch(*screen->key("Safari"))) return std::nullopt;
        // Only the lines that allow the level stay listed: the steak, at its list price.
        const auto chosen = driver->wait_for([](const TouchMap& m) {
            const auto lines = order_list_lines(m);
            return field_shows(m, "15 % Discount Safari") && lines.size() == 1 && any_line_has(lines, "STEAK");
        });
        if (!chosen || !driver->touch(first_row(*chosen->first("list")))) return std::nullopt;
        const auto marked =
            driver->wait_for([](const TouchMap& m) { return any_line_has(order_list_lines(m), "8.50"); });
        if (!marked || !driver->touch(*marked->key("ACCEPT"))) return std::nullopt;
        const auto asked = driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Manager Card"); });
        if (!asked || !driver->type("9999") || !driver->press_key("Return")) return std::nullopt;
        // Approved: the order screen again, the steak at 8.50 and the total 1.50 less.
        return driver->wait_for([](const TouchMap& m) {
            return m.key("*Dis") != nullptr && field_shows(m, "17.45") && order_list_lines(m).size() >= 2;
        });
    }
};

TEST_F(LevelDiscountOnTerminal4, TheManagerTakesLevelTwoOffTheFirstAllowedLine) {
    const SaleScript manager{"9999", "31", {"STEAK", "CLASSIC"}, "Send"};
    const auto done = level_two_on_the_steak(manager);
    ASSERT_TRUE(done) << diagnostics();
    keep_screenshot("pelmora_x_discount_level_two");
    const auto lines = order_list_lines(*done);
    EXPECT_NE(lines[0].find("STEAK"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("8.50"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("8.95"), std::string::npos) << lines[1];
    EXPECT_FALSE(field_shows(*done, "18.95")) << field_caption(*done, top_view::kLine4);
    // The tax of 8.25 % on the discounted check: 17.45 x 0.0825 = 1.439625 -> 1.44; due 18.89.
    EXPECT_TRUE(field_shows(*done, "18.89")) << field_caption(*done, top_view::kLine4);
}

// The saving is seen where the cashier looks: the *Dis row of the list shows the 1.50 its level
// took off the steak (10.00 less 15 %), while the order's total stays 17.45; paid in cash, the
// receipt marks the steak's 8.50 with 'd' and its savings section prints the discount's 1.50.
TEST_F(LevelDiscountOnTerminal4, TheDiscountsRowAndTheReceiptShowWhatItSaved) {
    const SaleScript manager{"9999", "32", {"STEAK", "CLASSIC"}, "Send"};
    const auto done = level_two_on_the_steak(manager);
    ASSERT_TRUE(done) << diagnostics();
    const auto row = driver->wait_for([](const TouchMap& m) {
        for (const std::string& l : order_list_lines(m))
            if (l.find("*Dis") != std::string::npos && l.find("1.50") != std::string::npos) return true;
        return false;
    });
    ASSERT_TRUE(row) << joined(order_list_lines(*done));
    keep_screenshot("pelmora_x_discount_row_saving");
    // The row's figure is the list's only: the due is still 17.45 and its tax, 1.44: 18.89.
    EXPECT_TRUE(field_shows(*row, "17.45")) << field_caption(*row, top_view::kLine4);
    EXPECT_TRUE(field_shows(*row, "18.89")) << field_caption(*row, top_view::kLine4);

    constexpr int kReceiptType = 13;
    auto tape = [&] { return receipt_printer->received(0); };
    const std::size_t before = tape().size();
    const int cuts_before = tools::count_receipt_cuts(tape(), kReceiptType);
    ASSERT_TRUE(pay_typed_cash(*driver, "Balance Due    18.89", "2000")) << driver->describe_map();
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return tools::count_receipt_cuts(tape(), kReceiptType) > cuts_before; }, 60000))
        << "no receipt cut";
    const std::string receipt = tape().substr(before);
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    keep_screenshot("pelmora_x_discount_paid");
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "receipt_x_level_discount.txt") << receipt;
    // 20.00 for 18.89: 1.11 back.
    for (const std::string& text : {std::string("8.50d"), std::string("### Discount  S A V I N G S     1.50 ###"),
                                    std::string("Cash CHANGE     1.11")})
        EXPECT_NE(receipt.find(text), std::string::npos) << text << "\n" << receipt;
}

// Whether any control on the screen shows `text`.
bool screen_shows(const TouchMap& m, const std::string& text) {
    for (const MapTarget& t : m.targets)
        if (t.caption.find(text) != std::string::npos) return true;
    return false;
}

// The manager rings STEAK on order 33 ("ManagerOn" is up while he rings) and sends it; server 1001
// then rings STEAK (10.00) on order 34: the caption went with the manager. His level discount
// still asks for the manager; he cancels the manager's prompt and leaves the screen: no *Dis line
// is rung, the steak shows its 10.00 again and the total stays 10.00. Pictures:
// pelmora_x_discount_cancelled_*.png.
TEST_F(LevelDiscountOnTerminal4, TheManagersCaptionGoesWithHimAndACancelledApprovalLeavesNoDiscount) {
    const SaleScript manager{"9999", "33", {"STEAK"}, "Send"};
    ASSERT_TRUE(start_order(manager) && ring_items(*driver, manager)) << diagnostics();
    const auto on = driver->wait_for([](const TouchMap& m) { return screen_shows(m, "ManagerOn"); });
    keep_screenshot("pelmora_x_discount_cancelled_manager_on");
    ASSERT_TRUE(on) << diagnostics();
    ASSERT_TRUE(send_order(*driver, manager)) << diagnostics();

    const SaleScript server{"1001", "34", {"STEAK"}, "Send"};
    const bool opened = sign_on(*driver, server) && open_order(*driver, server);
    keep_screenshot("pelmora_x_discount_cancelled_server_order");
    ASSERT_TRUE(opened) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, server)) << diagnostics();
    const auto rung = driver->wait_for([](const TouchMap& m) {
        return m.key("*Dis") != nullptr && field_shows(m, "10.00") && order_list_lines(m).size() == 1;
    });
    keep_screenshot("pelmora_x_discount_cancelled_server");
    ASSERT_TRUE(rung) << diagnostics();
    EXPECT_FALSE(screen_shows(*rung, "ManagerOn")) << driver->describe_map();

    ASSERT_TRUE(driver->touch(*rung->key("*Dis"))) << diagnostics();
    const auto screen = driver->wait_for_change(rung->generation, [](const TouchMap& m) {
        return m.key("*Dis") == nullptr && m.key("Safari") != nullptr && m.key("ACCEPT") != nullptr;
    });
    ASSERT_TRUE(screen && driver->touch(*screen->key("Safari"))) << diagnostics();
    const auto chosen = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "15 % Discount Safari") && order_list_lines(m).size() == 1;
    });
    ASSERT_TRUE(chosen && driver->touch(first_row(*chosen->first("list")))) << diagnostics();
    const auto marked =
        driver->wait_for([](const TouchMap& m) { return any_line_has(order_list_lines(m), "8.50"); });
    ASSERT_TRUE(marked && driver->touch(*marked->key("ACCEPT"))) << diagnostics();
    const auto asked = driver->wait_for([](const TouchMap& m) { return field_shows(m, "Enter Manager Card"); });
    ASSERT_TRUE(asked) << diagnostics();
    // The manager is not there: CLEAR on his prompt, then CLEAR on the discount screen.
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();
    const auto back = driver->wait_for([](const TouchMap& m) {
        return !field_shows(m, "Enter Manager Card") && m.key("ACCEPT") != nullptr && m.key("CLEAR") != nullptr;
    });
    ASSERT_TRUE(back) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << driver->describe_map();
    const auto left = driver->wait_for([](const TouchMap& m) {
        return m.key("*Dis") != nullptr && m.key("ACCEPT") == nullptr && field_shows(m, "10.00") &&
               !any_line_has(order_list_lines(m), "8.50");
    });
    keep_screenshot("pelmora_x_discount_cancelled_left");
    ASSERT_TRUE(left) << diagnostics();
    const auto lines = order_list_lines(*left);
    ASSERT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_NE(lines[0].find("STEAK"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("10.00"), std::string::npos) << lines[0];
    EXPECT_FALSE(any_line_has(lines, "*Dis")) << joined(lines);
}

}  // namespace
}  // namespace pos::xtest
