// The back office at terminal 4 of the demo site, by touch on the real Pelmora with the demo's
// servers and its receipt printer: manager 9999 signs on and "Mgr~Edits" opens the back-office
// menu. Choice 2 puts 11001 on the out-of-stock list ("008881" on the file server holds it, and
// CLASSIC is then refused as out of stock); choice 13 prints server 1001's report slip; choice 9
// deletes employee 1004 (both his records leave the data base). Pictures: pelmora_x_back_office_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

bool prompt_has(const TouchMap& m, const std::string& text) {
    return field_caption(m, top_view::kPromptLine).find(text) != std::string::npos;
}

bool list_has(const TouchMap& m, const std::string& text) {
    for (const auto& line : order_list_lines(m))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The menu is up: its prompt, and the first page's loaner line.
bool menu_shown(const TouchMap& m) {
    return prompt_has(m, "ENTER EDIT Option") && list_has(m, "15 Assign LOANERCard");
}

class BackOfficeOnX : public PelmoraOnDemoSite {
  protected:
    // Types the keys and waits for the screen the test names.
    std::optional<TouchMap> type_then(const std::string& keys,
                                      const std::function<bool(const TouchMap&)>& shown) {
        if (!driver->type(keys)) return std::nullopt;
        return driver->wait_for(shown);
    }
    std::optional<TouchMap> enter_then(const std::function<bool(const TouchMap&)>& shown) {
        if (!driver->press_key("Return")) return std::nullopt;
        return driver->wait_for(shown);
    }
};

TEST_F(BackOfficeOnX, TheManagerKeepsTheOutOfStockListPrintsAReportAndDeletesAnEmployee) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Mgr~Edits") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Mgr~Edits"))) << diagnostics();
    const auto menu = driver->wait_for(menu_shown);
    keep_screenshot("pelmora_x_back_office_menu");
    ASSERT_TRUE(menu) << diagnostics();

    // Choice 2: 11001 goes on the list; Enter writes it back.
    ASSERT_TRUE(driver->type("2")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "ENTER Product CHANGE"); }))
        << diagnostics();
    const auto listed = type_then("11001", [](const TouchMap& m) { return list_has(m, "11001   CLASSIC"); });
    keep_screenshot("pelmora_x_back_office_86_list");
    ASSERT_TRUE(listed) << diagnostics();
    ASSERT_TRUE(enter_then(menu_shown)) << diagnostics();
    std::string list;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            list = stored_record("008881");
            return list.size() == 256 && list.compare(22, 6, "11001 ") == 0;
        },
        kScreenLimitMs))
        << "the out-of-stock list does not hold 11001";
    EXPECT_GT(record_word(list, 202), 0);  // the item's place in the item index

    // Choice 13: server 1001's report slip on the receipt printer.
    ASSERT_TRUE(type_then("13", [](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    ASSERT_TRUE(driver->type("1001")) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string tape = receipt_tape();
            const std::size_t from = tape.find(" 1001 SMITH JO");
            return from != std::string::npos && tape.find("-------- cut --------", from) != std::string::npos;
        },
        kScreenLimitMs))
        << receipt_tape();
    keep_screenshot("pelmora_x_back_office_report");
    const std::string tape = receipt_tape();
    const std::vector<std::string> printed = slip_lines(tape, " 1001 SMITH JO");
    const std::string record = stored_record("191001");
    ASSERT_EQ(record.size(), 256u);
    ASSERT_FALSE(printed.empty());
    const std::string header = printed[0];
    ASSERT_EQ(header.size(), 26u) << header;
    EXPECT_EQ(header[16], ':');
    EXPECT_EQ(header.substr(20, 6), today_mmddyy());
    // 1001 is on the clock since 08:00 with no sales: every amount is 0 and shows none.
    const std::vector<std::string> expected = checkout_slip(header, "", record);
    EXPECT_EQ(printed, expected) << tape;
    // Enter on an empty number goes back to the menu.
    ASSERT_TRUE(enter_then(menu_shown)) << diagnostics();

    // Choice 9: 1004 deleted once the manager confirms.
    ASSERT_TRUE(driver->type("9")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    ASSERT_TRUE(driver->type("1004")) << diagnostics();
    const auto verify = driver->wait_for(confirm_box_shown);
    keep_screenshot("pelmora_x_back_office_delete");
    ASSERT_TRUE(verify) << diagnostics();
    ASSERT_TRUE(driver->touch(*verify->button("OK"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(menu_shown)) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return stored_record("191004").empty() && stored_record("191004            0002").empty(); },
        kScreenLimitMs))
        << "1004's records are still there";
    EXPECT_FALSE(stored_record("191001").empty());

    // Enter on an empty choice leaves the menu and the terminal waits for a sign-on again; the
    // manager's next order finds CLASSIC out of stock.
    ASSERT_TRUE(enter_then(sign_on_dialog_shown)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, manager)) << diagnostics();
    const auto classic = driver->wait_for([](const TouchMap& m) { return m.key("CLASSIC") != nullptr; });
    ASSERT_TRUE(classic && driver->touch(*classic->key("CLASSIC"))) << diagnostics();
    const auto refused = driver->wait_for(load_box_shown);
    keep_screenshot("pelmora_x_back_office_out_of_stock");
    ASSERT_TRUE(refused) << diagnostics();
    EXPECT_TRUE(order_list_lines(*refused).empty());
}

}  // namespace
}  // namespace pos::xtest
