// The day closed by the manager from the report menu of terminal 4 on the demo site, by touch and
// against the real servers: a server sends order 12 and leaves it open; the manager signs on,
// touches Reports, where the menu names its reports, and types 99; the question before the
// closing names the order still open; OK, and the file server closes the day: the closed day's
// queue archived (Order1.que), its facility statement and department report written (RP05 and
// RP09 with the day's month and day), the site's closing program run, and the terminal's answer
// listed. Then the next day's first order opens. Pictures are kept as pelmora_x_closing_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/closing_steps.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

namespace fsys = std::filesystem;

// The text of a field of the map that contains `part`; empty when none does.
std::string field_with(const TouchMap& m, const std::string& part) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "field" && t.caption.find(part) != std::string::npos) return t.caption;
    return {};
}

using DayClosingOnTerminal4 = PelmoraOnDemoSite;

TEST_F(DayClosingOnTerminal4, TheManagerClosesTheDayFromTheReportMenuAfterSeeingTheOpenOrder) {
    const SaleScript open_order_12{"1001", "12", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(start_order(open_order_12)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, open_order_12)) << diagnostics();
    ASSERT_TRUE(send_order(*driver, open_order_12)) << diagnostics();
    ASSERT_EQ(orders_once_posted(", 1 line\n").size(), 1u) << console();

    // The manager at the order-number prompt: Reports lists the report menu by name.
    const SaleScript manager{"9999", "", {}, ""};
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Reports") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Reports"))) << diagnostics();
    const auto menu = driver->wait_for([](const TouchMap& m) { return order_list_lines(m).size() >= 18; });
    ASSERT_TRUE(menu) << diagnostics();
    keep_screenshot("pelmora_x_closing_report_menu");
    const std::vector<std::string> rows = order_list_lines(*menu);
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0].rfind("01 ORDERS   Now open", 0), 0u) << rows[0];
    EXPECT_EQ(rows[4].rfind("05 FACILITY    STMT", 0), 0u) << rows[4];
    EXPECT_EQ(rows[8].rfind("09 Department Report", 0), 0u) << rows[8];

    // 99, the closing: the question names order 12, still open.
    ASSERT_TRUE(driver->type("99")) << diagnostics();
    const auto question = driver->wait_for([](const TouchMap& m) {
        return m.button("OK") && m.button("Cancel") && !field_with(m, "Verify CYCLE Request").empty();
    });
    ASSERT_TRUE(question) << diagnostics();
    keep_screenshot("pelmora_x_closing_question");
    // (The touch map keeps a target on one line: the box's two lines come joined by a blank.)
    EXPECT_EQ(field_with(*question, "Verify CYCLE Request"),
              "Orders still open: 000012 Verify CYCLE Request");
    ASSERT_TRUE(driver->touch(*question->button("OK"))) << diagnostics();

    // The file server closes the day.
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            return fsys::exists(find_without_case(pos_dir, "Order1.que")) && closing_program_ran(pos_dir);
        },
        kClosingLimitMs))
        << diagnostics();
    const fsys::path rp05 = report_file(pos_dir, "RP05"), rp09 = report_file(pos_dir, "RP09");
    ASSERT_FALSE(rp05.empty()) << diagnostics();
    ASSERT_FALSE(rp09.empty()) << diagnostics();
    EXPECT_NE(testsupport::read_file(rp05).find("05 Performance STATEMENT by   FACILITY"), std::string::npos)
        << testsupport::read_file(rp05);
    EXPECT_NE(testsupport::read_file(rp09).find(" 09 Department    TOTALS"), std::string::npos)
        << testsupport::read_file(rp09);
    // The closed day's queue holds order 12.
    bool archived = false;
    for (const QueuedOrder& o : read_order_que(find_without_case(pos_dir, "Order1.que")))
        archived = archived || o.number == "000012";
    EXPECT_TRUE(archived);
    // The terminal lists the file server's answer.
    const auto answer = driver->wait_for([](const TouchMap& m) {
        for (const std::string& line : order_list_lines(m))
            if (line.find("Closing Started by Terminal 4") != std::string::npos) return true;
        return false;
    });
    EXPECT_TRUE(answer) << diagnostics();
    keep_screenshot("pelmora_x_closing_answer");
}

// Yesterday's order recalled on the next day, by touch alone: order 47 of CLASSIC and DOUBLE paid
// in cash (8.95 + 12.50 = 21.45 and 1.77 tax, 21.45 x 8.25 % = 1.769625), then order 48 of CLASSIC
// paid in cash (its cash line second, where order 47 has DOUBLE); the day closed with report 99 on
// the keypad and OK; on the new day the manager's "Mgr~Edits", 6 and Enter, 1 day before today,
// "All~Orders": the closed day's order is listed with its transaction number, which the keypad
// gives, and the keypad's 1 shows the order with its lines and its own tax, 1.77, on the totals
// line. Pictures are kept as pelmora_x_closing_yesterday_*.png.
TEST_F(DayClosingOnTerminal4, YesterdaysOrderIsRecalledWithItsLinesOnTheNextDay) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "1001") && touch_keypad(*driver, "47") && touch_keypad_enter(*driver))
        << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLASSIC") && touch_key(*driver, "DOUBLE")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "23.22"); })) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return field_shows(m, "Balance Due"); })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "3000") && touch_key(*driver, "CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    ASSERT_TRUE(classic_to_tender_by_touch(*driver, "1001", "48")) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "1000") && touch_key(*driver, "CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    // The manager closes the day: Reports, 99 and Enter on the keypad, OK.
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Reports")) << diagnostics();
    // (Two digits fill the report's number: the question follows without Enter.)
    ASSERT_TRUE(touch_keypad(*driver, "99")) << diagnostics();
    const auto question = driver->wait_for([](const TouchMap& m) {
        return m.button("OK") && !field_with(m, "Verify CYCLE Request").empty();
    });
    ASSERT_TRUE(question && driver->touch(*question->button("OK"))) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            return fsys::exists(find_without_case(pos_dir, "Order1.que")) && closing_program_ran(pos_dir);
        },
        kClosingLimitMs))
        << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return list_has(m, "Closing Started by Terminal 4"); }))
        << diagnostics();

    // The new day: CLEAR leaves the report, then the report menu; the back-office menu's recall.
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "ENTER or SELECT Report"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Mgr~Edits")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "6") && touch_keypad_enter(*driver)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "ENTER Days PREVIOUS"); }))
        << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "1")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return list_has(m, " 000000 999999"); }))
        << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "All~Orders")) << diagnostics();
    const auto found =
        driver->wait_for([](const TouchMap& m) { return list_has(m, "> Trans#") && list_has(m, "000047"); });
    keep_screenshot("pelmora_x_closing_yesterday_listed");
    ASSERT_TRUE(found) << diagnostics();
    const std::string number = listed_transaction_number(*found, "000047");
    ASSERT_EQ(number.size(), 5u) << joined(order_list_lines(*found));
    ASSERT_TRUE(touch_keypad(*driver, number)) << diagnostics();
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) {
        return list_has(m, "Tr# " + number) && prompt_has(m, "ENTER (1) TO Display");
    })) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "1")) << diagnostics();
    const auto viewed = driver->wait_for([](const TouchMap& m) {
        return list_has(m, "CLASSIC") && list_has(m, "DOUBLE") && !list_has(m, "Trans#");
    });
    ASSERT_TRUE(viewed) << diagnostics();
    const auto taxed = driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kLine4).find("Tx    1.77") != std::string::npos;
    });
    keep_screenshot("pelmora_x_closing_yesterday_viewed");
    EXPECT_TRUE(taxed) << field_caption(*driver->wait_for([](const TouchMap&) { return true; }), top_view::kLine4);
}

}  // namespace
}  // namespace pos::xtest
