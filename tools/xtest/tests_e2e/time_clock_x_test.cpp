// The time clock at the order-open screen of terminal 4, by touch on the real Pelmora with the
// demo site's servers and its receipt printer: server 1004 is off the clock, so his first sign-on
// clocks him in ("Time In" confirmed) and ends there; his next sign-on reaches the order prompt.
// Time Out clocks him out: "Time Out" confirmed, Yes to the end of the day, 5.00 of tips typed on
// the keypad and taken with ACCEPT. The file server then holds his time record clocked out, one checkout
// record (kind '7') and one shift record (kind '2') in ORDER.QUE, and his checkout slip is on the tape.
// Pictures: pelmora_x_clock_*.png.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pos::xtest
