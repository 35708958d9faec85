// Taking back what was typed and picking the line to edit, by touch on terminal 4 of the demo site.
// CLEAR after a digit typed in item entry takes the digit back and nothing else: the order keeps
// its lines, the server stays signed on, and the order is sent whole. In the line editor the line
// touched on the list is the line the keys change, and it stays lit on the list while the editor
// runs, also after a toggle drew the lines again. Pictures: pelmora_x_clear_*.png and
// pelmora_x_pick_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

constexpr char kItemEntry[] = "xxxxx Item Entry";

bool prompt_starts(const TouchMap& m, const std::string& text) {
    return field_caption(m, top_view::kPromptLine).rfind(text, 0) == 0;
}

// The list's lit rows, as the touch map tells them.
std::vector<std::string> lit_rows(const TouchMap& m) {
    std::vector<std::string> rows;
    for (const MapTarget& t : m.targets)
        if (t.kind == "lit") rows.push_back(t.caption);
    return rows;
}

bool only_lit(const TouchMap& m, const std::string& item) {
    const auto rows = lit_rows(m);
    return rows.size() == 1 && rows[0].find(item) != std::string::npos;
}

class EntryClearAndLinePickOnX : public PelmoraOnDemoSite {
  protected:
    std::optional<TouchMap> touch_and_wait(const std::string& caption,
                                           const std::function<bool(const TouchMap&)>& ready) {
        const auto m = driver->wait_for([&](const TouchMap& x) { return x.key(caption) != nullptr; });
        if (!m || !driver->touch(*m->key(caption))) return std::nullopt;
        return driver->wait_for_change(m->generation, ready);
    }
};

// The enabled key whose caption begins with `digit` (a menu's numbered choice); null if none.
const MapTarget* numbered_key(const TouchMap& m, char digit) {
    for (const MapTarget& t : m.targets) {
        if (t.kind != "button" || !t.enabled) continue;
        const std::size_t first = t.caption.find_first_not_of(' ');
        if (first != std::string::npos && t.caption[first] == digit) return &t;
    }
    return nullptr;
}

// 1001 opens order 59 and hands it back with its check empty (Function, then the menu's
// "8 Cancel"): the terminal is back at its sign-on. 1001 then opens order 60, rings CLASSIC,
// types 3 and touches CLEAR: the prompt asks for an item again, CLASSIC is still on the check and
// the order's keys are up. BACON then rings at one (the 3 was taken back), and Send posts both
// lines under order 60.
TEST_F(EntryClearAndLinePickOnX, ClearAfterATypedDigitTakesBackTheDigitAndKeepsTheOrder) {
    ASSERT_TRUE(start_device_simulator({"--scale", "COM4", "--pole", "COM5"})) << diagnostics();
    // Its preset page shows CLASSIC; nothing is rung.
    const SaleScript empty{"1001", "59", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(empty)) << diagnostics();
    const auto menu =
        touch_and_wait("Function", [](const TouchMap& m) { return numbered_key(m, '8') != nullptr; });
    ASSERT_TRUE(menu) << diagnostics();
    keep_screenshot("pelmora_x_clear_function_menu");
    ASSERT_TRUE(driver->touch(*numbered_key(*menu, '8'))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();

    const SaleScript sale{"1001", "60", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, sale)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(driver->type("3"));
    const auto typed = driver->wait_for([](const TouchMap& m) { return prompt_starts(m, "3"); });
    ASSERT_TRUE(typed) << diagnostics();
    keep_screenshot("pelmora_x_clear_digit_typed");
    const auto cleared =
        touch_and_wait("CLEAR", [](const TouchMap& m) { return prompt_starts(m, kItemEntry); });
    ASSERT_TRUE(cleared) << diagnostics();
    keep_screenshot("pelmora_x_clear_digit_taken_back");
    EXPECT_FALSE(waits_for_sign_on(*cleared)) << diagnostics();
    EXPECT_NE(cleared->key("Send"), nullptr) << diagnostics();
    auto lines = order_list_lines(*cleared);
    ASSERT_EQ(lines.size(), 1u) << diagnostics();
    EXPECT_NE(lines[0].find("CLASSIC"), std::string::npos) << lines[0];

    const auto bacon =
        touch_and_wait("BACON", [](const TouchMap& m) { return order_list_lines(m).size() == 2; });
    ASSERT_TRUE(bacon) << diagnostics();
    lines = order_list_lines(*bacon);
    EXPECT_NE(lines[0].find("CLASSIC"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("BACON"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" 1.00 "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" 10.50 "), std::string::npos) << lines[1];
    keep_screenshot("pelmora_x_clear_then_bacon");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    // Order 59 went back with no line; order 60 posts with both.
    const auto orders = orders_once_posted(", 2 lines\n");
    ASSERT_EQ(orders.size(), 2u) << console();
    EXPECT_EQ(orders[0].number, "000059");
    EXPECT_TRUE(orders[0].lines.empty());
    EXPECT_EQ(orders[1].number, "000060");
    std::string items;
    for (const std::string& l : orders[1].lines) items += l.substr(30, 5) + "|";
    EXPECT_EQ(items, "11001|11003|");
}

// 1001 rings CLASSIC, CHEESE and COLA on order 62 and touches CLASSIC: the editor opens on it, lit.
// COLA touched then is the lit line and the editor's: VOIDtoggle voids COLA, not CLASSIC, and COLA
// stays lit after the toggle drew the lines again. The order posts CLASSIC and CHEESE (COLA was
// never sent and goes void nowhere).
TEST_F(EntryClearAndLinePickOnX, TheLineTouchedInTheEditorIsTheLineVoidedAndStaysLit) {
    const SaleScript sale{"1001", "62", {"CLASSIC", "CHEESE"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    ASSERT_TRUE(touch_and_wait("&Drinks", [](const TouchMap& m) { return m.key("COLA") != nullptr; }))
        << diagnostics();
    const auto rung =
        touch_and_wait("COLA", [](const TouchMap& m) { return order_list_lines(m).size() == 3; });
    ASSERT_TRUE(rung) << diagnostics();

    ASSERT_TRUE(driver->touch(list_row(*rung->first("list"), 1))) << diagnostics();
    const auto editing = driver->wait_for([](const TouchMap& m) {
        return m.key("VOIDtoggle") != nullptr && field_shows(m, "Ck# 1") && only_lit(m, "CLASSIC");
    });
    ASSERT_TRUE(editing) << diagnostics();
    keep_screenshot("pelmora_x_pick_editor_on_classic");

    ASSERT_TRUE(driver->touch(list_row(*editing->first("list"), 3))) << diagnostics();
    const auto picked = driver->wait_for_change(editing->generation, [](const TouchMap& m) {
        return m.key("VOIDtoggle") != nullptr && only_lit(m, "COLA");
    });
    ASSERT_TRUE(picked) << diagnostics();
    keep_screenshot("pelmora_x_pick_cola_touched");

    ASSERT_TRUE(driver->touch(*picked->key("VOIDtoggle"))) << diagnostics();
    const auto voided = driver->wait_for_change(picked->generation, [](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return lines.size() == 3 && lines[2].find("V51001") != std::string::npos && only_lit(m, "COLA");
    });
    ASSERT_TRUE(voided) << diagnostics();
    keep_screenshot("pelmora_x_pick_cola_voided");
    const auto lines = order_list_lines(*voided);
    EXPECT_EQ(lines[0].find("V11001"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("11001"), std::string::npos) << lines[0];
    EXPECT_TRUE(field_shows(*voided, "VOID")) << diagnostics();

    ASSERT_TRUE(driver->touch(*voided->key("CLEAR"))) << diagnostics();
    const auto back = driver->wait_for(
        [](const TouchMap& m) { return m.key("Send") != nullptr && m.key("VOIDtoggle") == nullptr; });
    ASSERT_TRUE(back) << diagnostics();
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    const auto orders = orders_once_posted(", 2 lines\n");
    ASSERT_EQ(orders.size(), 1u) << console();
    std::string items;
    for (const std::string& l : orders[0].lines) items += l.substr(30, 5) + l[29] + "|";
    EXPECT_EQ(items, "11001 |11002 |");
}

}  // namespace
}  // namespace pos::xtest
