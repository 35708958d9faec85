// The split-check screens by touch on terminal 4 of the demo site, on the real Pelmora under an X
// server of its own: order 12 rung with three items and sent, opened again, the function menu's
// Display and its split-check choices: 4 the line screen (a row per line; the order is one check,
// so the options panel's key of check 2 is refused), 2 the lines grouped by check. An order opened
// for three checks (the function menu's "7 Gst & Ck") has a line moved to check 3 by its key,
// and the grouped view lists it after check 1's lines. Pictures: pelmora_x_split_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

std::optional<TouchMap> touch_then(TouchDriver& d, const std::string& caption,
                                   const std::function<bool(const TouchMap&)>& after) {
    const auto before = d.wait_for([&](const TouchMap& m) { return m.key(caption) != nullptr; });
    if (!before || !d.touch(*before->key(caption))) return std::nullopt;
    return d.wait_for_change(before->generation, after);
}

bool row_starts(const TouchMap& m, std::size_t i, const std::string& text) {
    const auto rows = order_list_lines(m);
    return rows.size() > i && rows[i].rfind(text, 0) == 0;
}

class SplitCheckScreenOnX : public PelmoraOnDemoSite {
  protected:
    // Function, "3 Display", then the split-check choice typed.
    std::optional<TouchMap> split_choice(const std::string& choice,
                                         const std::function<bool(const TouchMap&)>& after) {
        if (!touch_then(*driver, "Function", [](const TouchMap& m) { return m.key("3 Display") != nullptr; }))
            return std::nullopt;
        const auto menu =
            touch_then(*driver, "3 Display", [](const TouchMap& m) { return m.key("3 Display") == nullptr; });
        if (!menu || !driver->type(choice)) return std::nullopt;
        return driver->wait_for_change(menu->generation, after);
    }
    // CLEAR ends the line screen shown in `screen`; choice 2 lists the order's three lines check by
    // check (picture `shot`). The rows each begin as `starts` says, in that order.
    void expect_grouped(const TouchMap& screen, const std::string& shot, const std::vector<std::string>& starts) {
        ASSERT_TRUE(driver->touch(*screen.key("CLEAR"))) << diagnostics();
        const auto grouped = split_choice("2", [](const TouchMap& m) {
            return field_shows(m, "Split Checks") && order_list_lines(m).size() == 3 && m.key("Ck # 2 set") == nullptr;
        });
        keep_screenshot(shot);
        ASSERT_TRUE(grouped) << diagnostics();
        const auto rows = order_list_lines(*grouped);
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ(rows[i].rfind(starts[i], 0), 0u) << joined(rows);
    }
};

TEST_F(SplitCheckScreenOnX, TheLineScreenRefusesASecondCheckOnAOneCheckOrderAndTheGroupedViewListsTheLines) {
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_EQ(orders_once_posted(", 3 lines\n").size(), 1u) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();

    // Choice 4: the line screen, a row per line with its check's digit in front, line 1 current.
    const auto screen = split_choice("4", [](const TouchMap& m) {
        return row_starts(m, 0, "1  CLASSIC") && row_starts(m, 2, "1  BACON") &&
               field_caption(m, top_view::kPromptLine).find("Ck# 1") != std::string::npos;
    });
    keep_screenshot("pelmora_x_split_line_screen");
    ASSERT_TRUE(screen) << diagnostics();

    // The order was opened as one check: the options panel's "Ck # 2 set" on line 1 is refused
    // with message 34 and the line stays on check 1.
    const auto panel = driver->wait_for([](const TouchMap& m) { return m.key("Ck # 2 set") != nullptr; });
    ASSERT_TRUE(panel) << diagnostics();
    ASSERT_TRUE(driver->touch(*panel->key("Ck # 2 set"))) << diagnostics();
    const auto after =
        driver->wait_for([](const TouchMap& m) { return field_shows(m, "Improper data entry"); });
    keep_screenshot("pelmora_x_split_check_refused");
    ASSERT_TRUE(after) << diagnostics();
    EXPECT_TRUE(row_starts(*after, 0, "1  CLASSIC")) << joined(order_list_lines(*after));

    // CLEAR ends the screen; choice 2 lists the lines check by check: check 1's in check order.
    expect_grouped(*after, "pelmora_x_split_grouped", {"1  CLASSIC", "1  CHEESE", "1  BACON"});
}

TEST_F(SplitCheckScreenOnX, OnAnOrderOfThreeChecksACheckKeyMovesTheLineAndTheGroupedViewListsItLast) {
    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    // Function, "7 Gst & Ck": 3 guests, then check 3 from the digit panel: the order has three checks.
    ASSERT_TRUE(touch_then(*driver, "Function", [](const TouchMap& m) {
        return m.key("7 Gst & Ck") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(touch_then(*driver, "7 Gst & Ck", [](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("GUESTS") != std::string::npos;
    })) << diagnostics();
    ASSERT_TRUE(driver->type("3") && driver->press_key("Return")) << diagnostics();
    const auto checks = driver->wait_for([](const TouchMap& m) { return m.key("Ck # 3 set") != nullptr; });
    keep_screenshot("pelmora_x_split_checks_asked");
    ASSERT_TRUE(checks) << diagnostics();
    ASSERT_TRUE(touch_then(*driver, "Ck # 3 set", [](const TouchMap& m) {
        return m.key("CLASSIC") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    ASSERT_EQ(orders_once_posted(", 3 lines\n").size(), 1u) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();

    const auto screen = split_choice("4", [](const TouchMap& m) {
        return row_starts(m, 0, "1  CLASSIC") && m.key("Ck # 3 set") != nullptr;
    });
    ASSERT_TRUE(screen) << diagnostics();
    // Check 3's key on line 1: its digit becomes 3 and its text moves six columns (three a check);
    // the next line becomes current.
    ASSERT_TRUE(driver->touch(*screen->key("Ck # 3 set"))) << diagnostics();
    const auto moved = driver->wait_for_change(
        screen->generation, [](const TouchMap& m) { return row_starts(m, 0, "3        CLASSIC"); });
    keep_screenshot("pelmora_x_split_line_moved");
    ASSERT_TRUE(moved) << diagnostics();
    EXPECT_TRUE(row_starts(*moved, 1, "1  CHEESE")) << joined(order_list_lines(*moved));
    EXPECT_TRUE(row_starts(*moved, 2, "1  BACON")) << joined(order_list_lines(*moved));

    // The grouped view: check 1's lines, then check 3's.
    expect_grouped(*moved, "pelmora_x_split_grouped_three_checks", {"1  CHEESE", "1  BACON", "3        CLASSIC"});
}

}  // namespace
}  // namespace pos::xtest
