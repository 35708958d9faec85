// The time clock at the order-open screen of terminal 4, by touch on the real Pelmora with the
// demo site's servers and its receipt printer: server 1004 is off the clock, so his first sign-on
// clocks him in ("Time In" confirmed) and ends there; his next sign-on reaches the order prompt.
// Time Out clocks him out: "Time Out" confirmed, Yes to the end of the day, 5.00 of tips typed on
// the keypad and taken with ACCEPT. The file server then holds his time record clocked out, one checkout
// record (kind '7') and one shift record (kind '2') in ORDER.QUE, and his checkout slip is on the tape.
// The manager who signs on next finds nothing of it left on line 1. Pictures:
// pelmora_x_clock_*.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {

bool yes_no_box_shown(const TouchMap& m) { return m.button("Yes") != nullptr && m.button("No") != nullptr; }

// The records of a kind (byte 8) in ORDER.QUE: 128-byte records after the file's header record.
int queued_of_kind(const std::string& queue, char kind) {
    int n = 0;
    for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != 0x1A; at += 128)
        if (queue[at + 8] == kind) ++n;
    return n;
}

class TimeClockOnX : public SharedDemoSite {};

TEST_F(TimeClockOnX, AServerClocksInAtSignOnAndOutWithTheDaysTipsAndCheckout) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    const SaleScript server{"1004", "52", {"CLASSIC"}, "Send"};

    // The first sign-on: the clock-in asks "Time In"; OK clocks him in and the pass ends.
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    ASSERT_TRUE(driver->type(server.employee_code) && driver->press_key("Return")) << diagnostics();
    const auto time_in = driver->wait_for(confirm_box_shown);
    keep_screenshot("pelmora_x_clock_in");
    ASSERT_TRUE(time_in) << diagnostics();
    ASSERT_TRUE(driver->touch(*time_in->button("OK"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for_change(time_in->generation, sign_on_dialog_shown)) << diagnostics();
    std::string record;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            record = stored_record("191004");
            return record.size() == 256 && record_word(record, 82) == 0 && record_word(record, 246) == 0;
        },
        kScreenLimitMs))
        << "the time record is not clocked in";
    EXPECT_EQ(record_word(stored_record("191004            0002"), 84), 1);

    // The next sign-on reaches the orders; Time Out clocks out.
    ASSERT_TRUE(sign_on(*driver, server)) << diagnostics();
    const auto prompt = driver->wait_for([](const TouchMap& m) { return m.key("Time Out") != nullptr; });
    ASSERT_TRUE(prompt && driver->touch(*prompt->key("Time Out"))) << diagnostics();
    const auto time_out = driver->wait_for(confirm_box_shown);
    keep_screenshot("pelmora_x_clock_out");
    ASSERT_TRUE(time_out) << diagnostics();
    ASSERT_TRUE(driver->touch(*time_out->button("OK"))) << diagnostics();
    const auto ending = driver->wait_for(yes_no_box_shown);
    ASSERT_TRUE(ending) << diagnostics();
    ASSERT_TRUE(driver->touch(*ending->button("Yes"))) << diagnostics();

    // His tips: the allocation report on the list, 5.00 declared, then taken with '!'.
    const auto tips = driver->wait_for([](const TouchMap& m) { return field_shows(m, "TIPS   Reported"); });
    keep_screenshot("pelmora_x_clock_tips");
    ASSERT_TRUE(tips) << diagnostics();
    // On the keypad under the list: 5, 0, 0 (cents) and Enter; then ACCEPT.
    for (const char* digit : {"5", "0", "0", "Enter"}) ASSERT_TRUE(driver->touch_button(digit)) << digit;
    const auto declared = driver->wait_for_change(tips->generation, [](const TouchMap& m) {
        return field_shows(m, "TIPS   Reported") && m.key("ACCEPT") != nullptr;
    });
    keep_screenshot("pelmora_x_clock_tips_declared");
    ASSERT_TRUE(declared) << diagnostics();
    ASSERT_TRUE(driver->touch(*declared->key("ACCEPT"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    // The manager who signs on next finds line 1 of his screen blank, as at any sign-on: not the
    // clock-out's "Time Out", nor the tip declaration's "Rptd Tips xxxxx"; CLEAR at his empty
    // order number signs him off again.
    const SaleScript manager{"9999", "53", {}, "Send"};
    ASSERT_TRUE(sign_on(*driver, manager)) << diagnostics();
    const auto managers = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Enter  Order #") && field_caption(m, top_view::kLine2).rfind("9999", 0) == 0;
    });
    keep_screenshot("pelmora_x_clock_manager_after_clock_out");
    ASSERT_TRUE(managers) << diagnostics();
    EXPECT_EQ(field_caption(*managers, top_view::kLine1).find_first_not_of(' '), std::string::npos)
        << field_caption(*managers, top_view::kLine1);
    ASSERT_TRUE(driver->touch(*managers->key("CLEAR"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    // The file server: his time record clocked out with the time worked, his declaration, one
    // checkout record and one shift record.
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            record = stored_record("191004");
            return record.size() == 256 && record_word(record, 82) == 1;
        },
        kScreenLimitMs))
        << "the time record is not clocked out";
    EXPECT_GT(record_word(record, 246) + record_word(record, 250), 0);
    EXPECT_EQ(record_word(record, 252), 1);  // the day ended
    EXPECT_GE(record_word(record, 242), 0);
    EXPECT_EQ(record_word(record, 230), 500);  // declared 5.00
    EXPECT_EQ(record_word(stored_record("191004            0002"), 84), 0);
    EXPECT_EQ(record_word(stored_record("191004            0002"), 98), 500);
    std::string queue;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            queue = testsupport::read_file(find_without_case(pos_dir, "ORDER.QUE"));
            return queued_of_kind(queue, '7') >= 1 && queued_of_kind(queue, '2') >= 1;
        },
        kScreenLimitMs));
    EXPECT_EQ(queued_of_kind(queue, '7'), 1);
    EXPECT_EQ(queued_of_kind(queue, '2'), 1);

    // His checkout slip on the receipt printer, line by line as its layout has it (the printer's
    // text keeps no trailing blanks): his number and short name, the time and today's date, the
    // rule, the amount lines (all 0, so no amount shows, but the 5.00 of tips), the media lines,
    // then the time record's lines, and the cut.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return receipt_tape().find("-------- cut --------") != std::string::npos; }, kScreenLimitMs))
        << receipt_tape();
    const std::string tape = receipt_tape();
    const std::vector<std::string> printed = slip_lines(tape, " 1004 GREEN SA");
    ASSERT_FALSE(printed.empty()) << tape;
    const std::string header = printed[0];
    ASSERT_EQ(header.size(), 26u) << header;
    EXPECT_EQ(header.substr(0, 14), " 1004 GREEN SA");
    EXPECT_EQ(header[16], ':');
    EXPECT_EQ(header.substr(20, 6), today_mmddyy());
    EXPECT_EQ(printed, checkout_slip(header, "    5.00", record)) << tape;
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream(kept / "checkout_slip_x.txt") << tape.substr(tape.find(" 1004 GREEN SA"));
}

// The amount a printed slip line shows: its characters from 18, or "" when the printer's text
// ends before them (a zero amount prints blank). "?" when no line begins with the label.
std::string slip_amount(const std::vector<std::string>& slip, const std::string& label) {
    for (const std::string& line : slip) {
        if (line.rfind(label, 0) != 0) continue;
        std::string amount = line.size() > 18 ? line.substr(18) : "";
        amount.erase(0, amount.find_first_not_of(' '));
        return amount;
    }
    return "?";
}

// An employee's first record of a kind (byte 8) in ORDER.QUE, 128 bytes; empty when none.
std::string employee_record_of_kind(const std::string& queue, char kind, const std::string& employee) {
    for (std::size_t at = 128; at + 128 <= queue.size() && queue[at] != 0x1A; at += 128)
        if (queue[at + 8] == kind && queue.compare(at + 17, 4, employee) == 0) return queue.substr(at, 128);
    return {};
}

// Server 1002, on the clock since the morning, sells CLASSIC, CHEESE and BACON (28.95, tax 2.39,
// due 31.34) for 50.00 cash, then ends his day: Time Out, "Time Out" confirmed, Yes to the end of
// the day. His tips are tracked: the allocation is 8 % of his sales, the items before tax, 28.95
// x 8 % = 2.32 (not of the 50.00 he took), and ACCEPT takes the suggestion. His checkout slip
// prints on the terminal's receipt printer with the money of his day: 50.00 tendered, 18.66
// change handed back, 31.34 net cash, all of it due in cash and received; the sales 28.95; the
// tips 2.32. The checkout record carries the same amounts, the file server's shift record the
// same sales. Pictures: pelmora_x_clock_day_*.png.
TEST_F(PelmoraOnDemoSite, AServersDayEndsWithTheTipDeclarationAndTheCheckoutOfHisSales) {
    const SaleScript s{"1002", "31", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(s)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "TOTAL")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "Balance Due    31.34") && m.key("CASH") != nullptr;
    })) << driver->describe_map();
    ASSERT_TRUE(driver->type("5000"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return field_caption(m, top_view::kPromptLine).find("5000") != std::string::npos;
    })) << driver->describe_map();
    ASSERT_TRUE(touch_key(*driver, "CASH")) << driver->describe_map();
    ASSERT_TRUE(driver->wait_for(waits_for_sign_on)) << driver->describe_map();
    ASSERT_EQ(orders_once_posted("TKV_FS: order 000031 posted from terminal 4, 4 lines\n").size(), 1u) << console();

    // The end of his day.
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();
    ASSERT_TRUE(sign_on(*driver, s)) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Time Out")) << driver->describe_map();
    const auto time_out = driver->wait_for(confirm_box_shown);
    ASSERT_TRUE(time_out) << diagnostics();
    ASSERT_TRUE(driver->touch(*time_out->button("OK"))) << diagnostics();
    const auto ending = driver->wait_for(yes_no_box_shown);
    keep_screenshot("pelmora_x_clock_day_ending");
    ASSERT_TRUE(ending) << diagnostics();
    ASSERT_TRUE(driver->touch(*ending->button("Yes"))) << diagnostics();

    // The tip declaration, with the allocation on his sales listed.
    const auto tips = driver->wait_for([](const TouchMap& m) {
        return field_shows(m, "TIPS   Reported") && m.key("ACCEPT") != nullptr;
    });
    keep_screenshot("pelmora_x_clock_day_tips");
    ASSERT_TRUE(tips) << diagnostics();
    const std::string report = joined(order_list_lines(*tips));
    EXPECT_NE(report.find("@ Sales          28.95 *   8% =   2.32"), std::string::npos) << report;
    ASSERT_TRUE(driver->touch(*tips->key("ACCEPT"))) << diagnostics();
    ASSERT_TRUE(driver->wait_for(sign_on_dialog_shown)) << diagnostics();

    // His checkout slip on the receipt printer.
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return !slip_lines(receipt_tape(), " 1002 JONES MA").empty(); }, kScreenLimitMs))
        << receipt_tape();
    const std::vector<std::string> slip = slip_lines(receipt_tape(), " 1002 JONES MA");
    struct Figure {
        const char* label;
        const char* amount;
    };
    // Net cash = 50.00 tendered - 18.66 change = 31.34; no card tips, so the cash due is the net
    // cash; no charges, so the total due and the receipts are the cash.
    for (const Figure f : {Figure{" CASH Tendered", "50.00"}, Figure{"  Change", "-18.66"},
                           Figure{"      NET Cash", "31.34"}, Figure{"  Charge Tips", ""},
                           Figure{"      CASH Due", "31.34"}, Figure{"      TOTAL Charge", ""},
                           Figure{"         TOTAL Due", "31.34"}, Figure{"  Cash   Media", "31.34"},
                           Figure{"         RECEIPTS", "31.34"}, Figure{"  SALES", "28.95"},
                           Figure{"  TIPS   Reported", "2.32"}})
        EXPECT_EQ(slip_amount(slip, f.label), f.amount) << f.label << "\n" << joined(slip);
    const std::filesystem::path kept = testsupport::built_path("test-artifacts") / "receipts";
    std::filesystem::create_directories(kept);
    std::ofstream out(kept / "checkout_slip_day_x.txt");
    for (const std::string& line : slip) out << line << '\n';

    // The checkout record: the twelve amounts at 40 + 7k, cash tendered first, the change at
    // 110-116 and the sales at 117-123; the file server's shift record: the sales of the shift
    // in cents at 104-109.
    std::string record;
    std::string shift;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string queue = testsupport::read_file(find_without_case(pos_dir, "ORDER.QUE"));
            record = employee_record_of_kind(queue, '7', "1002");
            shift = employee_record_of_kind(queue, '2', "1002");
            return !record.empty() && !shift.empty();
        },
        kScreenLimitMs));
    EXPECT_EQ(record.substr(40, 7), "  50.00") << record;
    EXPECT_EQ(record.substr(110, 7), " -18.66") << record;
    EXPECT_EQ(record.substr(117, 7), "  28.95") << record;
    EXPECT_EQ(shift.substr(104, 6), "002895") << shift;
    // The time record keeps the sales of the shift and the allocated tips.
    const std::string time_record = stored_record("191002");
    ASSERT_EQ(time_record.size(), 256u);
    EXPECT_EQ(record_word(time_record, 206), 2895);
    EXPECT_EQ(record_word(time_record, 234), 232);
}

// Manager 9999 by touch: "Mgr~Edits", 11 and server 1001's card number on the keypad. Server
// 1001 is on the clock since the demo's morning: the time clock lists his time record with its
// time in, 8:00, and its date in as a day of the year ("MM/DD" with the month 1-12 and the day
// 1-31, the record's own), not the "0/00" of a record without a date in. Pictures:
// pelmora_x_clock_manager_*.png.
TEST_F(TimeClockOnX, TheManagersTimeClockShowsTheDayAServerClockedIn) {
    ASSERT_TRUE(start_to_sign_on()) << diagnostics();
    ASSERT_TRUE(sign_on_by_touch(*driver, "9999")) << diagnostics();
    ASSERT_TRUE(touch_key(*driver, "Mgr~Edits")) << diagnostics();
    ASSERT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "11")) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return prompt_has(m, "Enter Employee Card#"); }))
        << diagnostics();
    ASSERT_TRUE(touch_keypad(*driver, "1001")) << diagnostics();
    const auto shown = driver->wait_for([](const TouchMap& m) {
        return prompt_has(m, "Enter TIME OUT") && list_has(m, "Time  In");
    });
    keep_screenshot("pelmora_x_clock_manager_time_out");
    ASSERT_TRUE(shown) << diagnostics();
    const std::string record = stored_record("191001");
    ASSERT_EQ(record.size(), 256u);
    const int date_in = record_word(record, 248);
    const int month = date_in / 100, day = date_in % 100;
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << date_in;
    char expected[32];
    std::snprintf(expected, sizeof expected, "Time  In  8:00 %2d/%02d", month, day);
    std::string line;
    for (const std::string& l : order_list_lines(*shown))
        if (l.find("Time  In") != std::string::npos) line = l;
    EXPECT_EQ(line.substr(0, 20), expected) << joined(order_list_lines(*shown));
    ASSERT_TRUE(touch_key(*driver, "CLEAR")) << diagnostics();
    EXPECT_TRUE(driver->wait_for(back_office_menu_shown)) << diagnostics();
}

}  // namespace
}  // namespace pos::xtest
