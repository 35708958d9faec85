// The back office at terminal 4 of the demo site, by touch on the real Pelmora with the demo's
// servers and its receipt printer: manager 9999 signs on and "Mgr~Edits" opens the back-office
// menu. Choice 2 puts 11001 on the out-of-stock list ("008881" on the file server holds it, and
// CLASSIC is then refused as out of stock); choice 13 prints server 1001's report slip; choice 9
// deletes employee 1004 (both his records leave the data base). Choice 11 clocks server 1001 off,
// and choice 14 lists the day's shift records through the queue list program (a stand-in that
// lists the shift records of the queue copy) for the manager to correct 1001's time in by touch,
// which the file server writes into ORDER.QUE, and to print. Choice 6 recalls a closed order of
// the day, its search and the order shown in numbers. Pictures: pelmora_x_back_office_*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

class BackOfficeOnX : public SharedDemoSite {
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
    const SaleScript manager{"9999", "59", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Mgr~Edits") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Mgr~Edits"))) << diagnostics();
    const auto menu = driver->wait_for(back_office_menu_shown);
    keep_screenshot("pelmora_x_back_office_menu");
    ASSERT_TRUE(menu) << diagnostics();

    // Choice 2: 11001 goes on the list; Enter writes it back.
    ASSERT_TRUE(driver->type("2")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "ENTER Product CHANGE"); }))
        << diagnostics();
    const auto listed = type_then("11001", [](const TouchMap& m) { return list_has(m, "11001   CLASSIC"); });
    keep_screenshot("pelmora_x_back_office_86_list");
    ASSERT_TRUE(listed) << diagnostics();
    ASSERT_TRUE(enter_then(back_office_menu_shown)) << diagnostics();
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
    ASSERT_TRUE(enter_then(back_office_menu_shown)) << diagnostics();

    // Choice 9: 1004 deleted once the manager confirms.
    ASSERT_TRUE(driver->type("9")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    ASSERT_TRUE(driver->type("1004")) << diagnostics();
    const auto verify = driver->wait_for(confirm_box_shown);
    keep_screenshot("pelmora_x_back_office_delete");
    ASSERT_TRUE(verify) << diagnostics();
    ASSERT_TRUE(driver->touch(*verify->button("OK"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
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

// Server 1001 (on the clock since 08:00) clocked off at 09:30 today by choice 11, then his shift
// corrected to start at 09:15 from the list of choice 14, and the list printed.
TEST_F(BackOfficeOnX, TheManagerCorrectsAShiftFromTheDaysList) {
    namespace fs = std::filesystem;
    const fs::path queue_list = pos_dir / "TKV_QueList";
    fs::copy_file(POS_QUEUE_LIST_STANDIN, queue_list, fs::copy_options::overwrite_existing);
    fs::permissions(queue_list, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript manager{"9999", "60", {"CLASSIC"}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Mgr~Edits") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Mgr~Edits"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    const std::string mmdd = today_mmddyy().substr(0, 4);
    const std::string today = mmdd.substr(0, 2) + "/" + mmdd.substr(2, 2);

    // Choice 11: 1001 off at 09:30 today; the two boxes answered OK, CLEAR back to the menu.
    ASSERT_TRUE(type_then("11", [](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    ASSERT_TRUE(type_then("1001", [](const TouchMap& m) { return prompt_has(m, "Enter TIME OUT"); }))
        << diagnostics();
    ASSERT_TRUE(type_then("0930", [](const TouchMap& m) { return prompt_has(m, "Enter DATE OUT"); }))
        << diagnostics();
    ASSERT_TRUE(driver->type(mmdd)) << diagnostics();
    const auto allowed = driver->wait_for(load_box_shown);
    ASSERT_TRUE(allowed && driver->touch(*allowed->button("OK"))) << diagnostics();
    const auto verify = driver->wait_for(confirm_box_shown);
    ASSERT_TRUE(verify && driver->touch(*verify->button("OK"))) << diagnostics();
    const auto again = driver->wait_for([](const TouchMap& m) {
        return prompt_has(m, "Enter Employee Card#") && m.key("CLEAR") != nullptr && !confirm_box_shown(m);
    });
    ASSERT_TRUE(again && driver->touch(*again->key("CLEAR"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    const auto shift_of_1001 = [&]() -> std::string {
        const std::string queue = testsupport::read_file(find_without_case(pos_dir, "ORDER.QUE"));
        std::string found;
        for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != 0x1A; at += 128)
            if (queue[at + 8] == '2' && queue.compare(at + 17, 4, "1001") == 0) found = queue.substr(at, 128);
        return found;
    };
    std::string shift;
    ASSERT_TRUE(testsupport::poll_for([&] { return !(shift = shift_of_1001()).empty(); }, kScreenLimitMs))
        << "no shift record of 1001 in ORDER.QUE";
    EXPECT_EQ(shift.substr(75, 4), " 800");
    EXPECT_EQ(shift.substr(80, 4), " 930");

    // Choice 14: the queue list's lines; 1001's row touched, "Time In" for a new time in.
    const auto listed = type_then("14", [](const TouchMap& m) {
        return list_has(m, " 1001 ") && field_shows(m, "1st Select  T&A TRANSACTION");
    });
    keep_screenshot("pelmora_x_back_office_time_transactions");
    ASSERT_TRUE(listed) << diagnostics();
    const std::vector<std::string> lines = order_list_lines(*listed);
    int row = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(" 1001 ") != std::string::npos) row = static_cast<int>(i) + 1;
    ASSERT_GT(row, 0);
    const std::string number = shift.substr(15, 1) + shift.substr(0, 4);
    EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)].substr(0, 10), number + " 1001");
    ASSERT_TRUE(driver->touch(list_row(*listed->first("list"), row))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([&](const TouchMap& m) { return field_shows(m, number + " 1001"); }))
        << diagnostics();
    const auto time_in = driver->wait_for([](const TouchMap& m) { return m.key("Time In") != nullptr; });
    ASSERT_TRUE(time_in && driver->touch(*time_in->key("Time In"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "MMHH"); })) << diagnostics();
    ASSERT_TRUE(type_then("0915", [](const TouchMap& m) { return prompt_has(m, "mmdd"); })) << diagnostics();
    // The corrected record's line joins the list.
    ASSERT_TRUE(type_then(mmdd, [](const TouchMap& m) { return list_has(m, "In 09:15"); })) << diagnostics();
    keep_screenshot("pelmora_x_back_office_time_corrected");
    std::string corrected;
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return (corrected = shift_of_1001()).compare(75, 4, "0915") == 0; }, kScreenLimitMs))
        << corrected;
    EXPECT_EQ(corrected.substr(85, 4), mmdd);
    EXPECT_EQ(corrected.substr(100, 4), "0015");
    EXPECT_EQ(corrected[44], 'e');
    EXPECT_EQ(corrected.substr(70, 4), "9999");
    EXPECT_EQ(corrected.substr(0, 44), shift.substr(0, 44));
    EXPECT_EQ(corrected.substr(79, 6), shift.substr(79, 6));

    // PRINT: the stars, the clock's line, then a line per record listed.
    const auto print = driver->wait_for([](const TouchMap& m) { return m.key("PRINT") != nullptr; });
    ASSERT_TRUE(print && driver->touch(*print->key("PRINT"))) << diagnostics();
    // The time out and the date out as the record holds them (the file server's numbers stand
    // right-justified: " 930").
    const std::string printed = "1001" + shift.substr(32, 6) + " 09:15 " + today + " " + shift.substr(80, 2) +
                                ":" + shift.substr(82, 2) + " " + shift.substr(90, 2) + "/" +
                                shift.substr(92, 2) + " 00:15e";
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string tape = receipt_tape();
            const std::size_t from = tape.find(printed);
            return from != std::string::npos && tape.find("-------- cut --------", from) != std::string::npos;
        },
        kScreenLimitMs))
        << printed << "\n"
        << receipt_tape();
    EXPECT_NE(receipt_tape().find(std::string(40, '*')), std::string::npos);
    const auto cleared = driver->wait_for([](const TouchMap& m) { return m.key("CLEAR") != nullptr; });
    ASSERT_TRUE(cleared && driver->touch(*cleared->key("CLEAR"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
}

// Choice 6 recalls the day's closed orders: server 1001's order 47 of CLASSIC paid in cash first. The
// filters show the ranges searched in numbers (every range open: 0000 to 9999 and the like), the
// search lists the order with its transaction number, and the number typed shows the order as an
// order's text does: " Order 000047", its date, time and transaction number, its subtotal 8.95
// and tax 0.74 (8.25 % of 8.95 is 0.738). Re-Try and CLEAR twice go back to the menu.
TEST_F(BackOfficeOnX, TheManagerRecallsAClosedOrderByItsNumbersInWords) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript server{"1001", "47", {"CLASSIC"}, "TOTAL"};
    ASSERT_TRUE(sign_on(*driver, server)) << diagnostics();
    ASSERT_TRUE(open_order(*driver, server)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, server)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due     9.69") && m.key("CASH") != nullptr;
    })) << diagnostics();
    ASSERT_TRUE(type_then("1000", [](const TouchMap& m) { return prompt_has(m, "1000"); })) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "CASH")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << diagnostics();
    ASSERT_FALSE(orders_once_posted("TKV_FS: order 000047 posted from terminal 4, 2 lines\n").empty()) << console();

    const SaleScript manager{"9999", "58", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Mgr~Edits") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Mgr~Edits"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(driver->type("6")) << diagnostics();
    ASSERT_TRUE(enter_then([](const TouchMap& m) { return prompt_has(m, "ENTER Days PREVIOUS"); })) << diagnostics();

    // Today: the six filters, each with its open range in numbers.
    const auto filters = type_then("0", [](const TouchMap& m) {
        return order_list_lines(m).size() == 6 && list_has(m, " 000000 999999");
    });
    keep_screenshot("pelmora_x_back_office_recall_filters");
    ASSERT_TRUE(filters) << diagnostics();
    const std::vector<std::string> ranges = {" 0000   9999", " 000000 999999", " 0000   9999",
                                             " 0000   9999", " 00     99",     " 00000  99999"};
    const std::vector<std::string> labels = {"Time    HHMM   Hi Lo", "Order#  nnnnnn Hi-Lo", "Server  ssss   Hi-Lo",
                                             "Cashier cccc   Hi-Lo", "Terminal ##    Hi-Lo", "Trans # ttttt  Hi-Lo"};
    const auto lines = order_list_lines(*filters);
    for (std::size_t f = 0; f < ranges.size(); ++f) {
        EXPECT_EQ(lines[f].substr(0, 20), labels[f]) << f << joined(lines);
        EXPECT_NE(lines[f].find(ranges[f], 20), std::string::npos) << f << joined(lines);
    }
    for (const char* letters : {"HHMM   HHMM", "oooooo oooooo", "ssss   ssss", "cccc   cccc", "tt     tt", "TTTTT"})
        EXPECT_FALSE(list_has(*filters, letters)) << letters << joined(lines);

    // The search ("All~Orders"): order 47 listed with its transaction number.
    ASSERT_TRUE(touch_key(*driver, "All~Orders")) << diagnostics();
    const auto found =
        driver->wait_for([](const TouchMap& m) { return list_has(m, "> Trans#") && list_has(m, "000047"); });
    keep_screenshot("pelmora_x_back_office_recall_found");
    ASSERT_TRUE(found) << diagnostics();
    const std::string number = listed_transaction_number(*found, "000047");
    ASSERT_EQ(number.size(), 5u) << joined(order_list_lines(*found));

    // The number typed: the order in words and numbers.
    const auto shown = type_then(number, [&](const TouchMap& m) { return list_has(m, "Tr# " + number); });
    keep_screenshot("pelmora_x_back_office_recall_order");
    ASSERT_TRUE(shown) << diagnostics();
    const auto order = order_list_lines(*shown);
    const std::string mmddyy = today_mmddyy();
    const std::string date = mmddyy.substr(0, 2) + "/" + mmddyy.substr(2, 2) + "/" + mmddyy.substr(4, 2);
    EXPECT_TRUE(list_has(*shown, " Order 000047 " + date + " ")) << joined(order);
    EXPECT_TRUE(list_has(*shown, "Subtotal 8.95")) << joined(order);
    EXPECT_TRUE(list_has(*shown, "Tax  .74") || list_has(*shown, "Tax  0.74")) << joined(order);

    // Back to the filters ("Re-Try"), CLEAR to the transaction number, CLEAR to the menu; Enter
    // leaves it.
    ASSERT_TRUE(touch_key(*driver, "Re-Try")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return list_has(m, " 000000 999999"); })) << diagnostics();
    for (int i = 0; i < 2; ++i) {
        const auto clear = driver->wait_for([](const TouchMap& m) { return m.key("CLEAR") != nullptr; });
        ASSERT_TRUE(clear && driver->touch(*clear->key("CLEAR"))) << diagnostics();
        if (i == 0) {
            ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "ENTER Order Trans #"); }))
                << diagnostics();
        }
    }
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(enter_then(sign_on_dialog_shown)) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
