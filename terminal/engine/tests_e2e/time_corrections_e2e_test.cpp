// The manager's time corrections on terminal 4 against the demo site's real TKV_TS and TKV_FS, the
// engine on a scripted bridge and a clock pinned at Friday 1 March 2024, 10:00, manager 9999
// signed on. An order-queue shift record of server 1004 (clocked on at 08:30 and off at 10:00 by
// the manager) is corrected to 08:15: the file server rewrites that record of ORDER.QUE. The window
// side's queue list is stood in for here: the listing it loads is the queue's shift records, as
// the queue list program lists them. Then a TIME.QUE of the site's C:\Pos is edited through the
// terminal server: one record of employee 1001 is rewritten where it stands and the time log
// printed.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "terminal/engine/labor/time_clock_actions.h"
#include "terminal/engine/labor/time_transactions.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

class TimeCorrectionsE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_site());
        ASSERT_NO_FATAL_FAILURE(sign_on_manager_9999());
    }

    // 1004 clocked on at 08:30 and off at 10:00 today by the manager: one more shift record.
    void clock_1004_on_and_off() {
        ASSERT_NO_FATAL_FAILURE(clock_off_if_on("1004"));
        run_manager_clock(12,
                          "1004"
                          "0830"
                          "0301"
                          "\x14");
        run_manager_clock(11,
                          "1004"
                          "1000"
                          "0301"
                          "\x14");
    }
};

TEST_F(TimeCorrectionsE2E, AShiftRecordOfTheOrderQueueIsCorrectedInPlace) {
    ASSERT_NO_FATAL_FAILURE(clock_1004_on_and_off());
    const std::vector<std::string> shifts = queued_records('2');
    ASSERT_FALSE(shifts.empty());
    const std::string shift = shifts.back();
    ASSERT_EQ(shift.substr(17, 4), "1004");
    EXPECT_EQ(shift.substr(74, 10), "  830 1000");
    const std::string number = shift.substr(15, 1) + shift.substr(0, 4);

    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_RUN_ORDER_QUEUE_LIST) return;
        const std::vector<std::string> listing = queued_records('2');
        for (std::size_t i = 0; i < listing.size(); ++i) {
            std::string line = listing[i].substr(0, 126);
            line.resize(128, '\0');
            engine.state.tables.write(Role::kCheckLines, static_cast<int>(i + 1), line.data());
        }
        b.answer(shell::REQ_RUN_ORDER_QUEUE_LIST, static_cast<std::uint16_t>(listing.size()));
    };
    // Only 1004's records, the first row of the page, a new time in of 08:15 on 03/01, CLEAR.
    bridge.type(
        "C"
        "1004"
        "1"
        "B"
        "0815"
        "0301"
        "\x14");
    load_time_transactions(engine);
    EXPECT_EQ(bridge.keys_left(), 0u);

    std::string corrected;
    for (const auto& r : queued_records('2'))
        if (r.substr(15, 1) + r.substr(0, 4) == number) corrected = r;
    ASSERT_EQ(corrected.size(), 128u);
    EXPECT_EQ(corrected.substr(75, 4), "0815");
    EXPECT_EQ(corrected.substr(85, 4), "0301");
    EXPECT_EQ(corrected.substr(100, 4), "0145");  // 08:15 to 10:00
    EXPECT_EQ(corrected[44], 'e');
    EXPECT_EQ(corrected.substr(70, 4), "9999");
    // Everything else as the file server wrote it.
    EXPECT_EQ(corrected.substr(0, 44), shift.substr(0, 44));
    EXPECT_EQ(corrected.substr(45, 25), shift.substr(45, 25));
    EXPECT_EQ(corrected.substr(79, 6), shift.substr(79, 6));
    EXPECT_EQ(corrected.substr(89, 11), shift.substr(89, 11));
    EXPECT_EQ(corrected.substr(104), shift.substr(104));
    EXPECT_EQ(queued_records('2').size(), shifts.size());
}

// A record as a time queue file holds it: blanks but for the fields given.
std::string queue_record(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string r(128, ' ');
    for (const auto& [at, text] : fields) r.replace(static_cast<std::size_t>(at), text.size(), text);
    r.replace(126, 2, "\r\n");
    return r;
}

TEST_F(TimeCorrectionsE2E, ATimeQueueRecordIsRewrittenWhereItStandsAndTheLogPrinted) {
    const std::string head = queue_record({{0, "0001"}, {5, "TIME.QUE"}});
    const std::string t1 = queue_record({{0, "0101"},
                                         {4, "0800"},
                                         {8, "2"},
                                         {9, "022924"},
                                         {15, "0"},
                                         {16, "I"},
                                         {17, "1001"},
                                         {32, "ALICE SMITH"},
                                         {74, "00755"},
                                         {79, "01600"},
                                         {84, "00229"},
                                         {89, "00229"},
                                         {99, "00805"}});
    const std::string other =
        queue_record({{0, "0102"}, {8, "2"}, {17, "1002"}, {74, " 1000"}, {79, " 1415"}});
    const std::string t2 = queue_record({{0, "0103"},
                                         {4, "0855"},
                                         {8, "2"},
                                         {9, "030124"},
                                         {15, "0"},
                                         {16, "O"},
                                         {17, "1001"},
                                         {32, "ALICE SMITH"},
                                         {74, "  900"},
                                         {79, " 1700"},
                                         {84, "  301"},
                                         {89, "  301"},
                                         {99, "  800"}});
    const std::string file = head + t1 + other + t2;
    site.write("C/Pos/TIME.QUE", file);

    // Down Arrow past the first record; the second's times 08:00 to 16:30 taken with Enter; CLEAR
    // on the empty time in ends; Enter writes, Enter prints the log.
    bridge.type(
        "\x0a"
        "0800"
        "1630"
        "\r"
        "\x14"
        "\r"
        "\r");
    edit_time_queue_file(engine, 5, "1001");
    EXPECT_EQ(bridge.keys_left(), 0u);

    const std::string after = testing::site_file(pos_dir, "TIME.QUE");
    ASSERT_EQ(after.size(), file.size());
    EXPECT_EQ(after.substr(0, 3 * 128), file.substr(0, 3 * 128));
    const std::string rewritten = after.substr(3 * 128, 128);
    EXPECT_EQ(rewritten.substr(74, 30), "00800016300030100301     00830");
    EXPECT_EQ(rewritten.substr(0, 74), t2.substr(0, 74));
    EXPECT_EQ(rewritten.substr(104), t2.substr(104));

    const std::string expected =
        "\r\n 1000 030124       1001  ALICE SMIT     "
        "\r\n HHMM^MMDDYY^HHMM^HHMM^MMDD^MMDD^HHMM^mm"
        "\r\n 0800 022924 0755 1600 0229 0229 0805# I"
        "\r\n 0855 030124 0800 1630 0301 0301 0830* O";
    const std::string tape = print_tape(bridge);
    EXPECT_NE(tape.find(expected), std::string::npos) << decode_tape(tape);
}

}  // namespace
}  // namespace pos::engine
