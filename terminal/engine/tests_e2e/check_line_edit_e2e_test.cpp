// The line editor on the demo site with the real TKV_TS and TKV_FS: an item held in the editor
// goes to ORDER.QUE with 'H' and is released on a later open, in place; a sent item voided
// reaches the queue with 'V' and the operator and leaves the facility statement (report 05); a
// void never sent sends nothing; a line of a paid check settled by the manager is posted once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/engine/items/item_road.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

using testing::site_file;

class CheckLineEditE2E : public testing::DemoSiteEngineTest {
  protected:
    // The servers' day is the engine's: a report file is named by the date.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00"})); }

    // The facility statement's lines as the terminal reads them.
    std::vector<std::string> facility_statement() {
        show_server_report(engine, 5);
        std::vector<std::string> out;
        for (int n = 1; n <= engine.state.reports.line_count; ++n) {
            char l[128];
            engine.state.tables.read(Role::kDocumentLines, n, l);
            const char* end = static_cast<const char*>(std::memchr(l, '\r', sizeof l));
            out.emplace_back(l, end ? static_cast<std::size_t>(end - l) : sizeof l);
        }
        return out;
    }

    // The lines of an order in ORDER.QUE, by record number.
    std::vector<std::pair<int, std::string>> lines_of(const std::string& order) const {
        const std::string queue = site_file(pos_dir, "ORDER.QUE");
        std::vector<std::pair<int, std::string>> out;
        for (std::size_t at = 128; at + 128 <= queue.size(); at += 128)
            if (queue[at + 8] == '1' && queue.compare(at + 20, 6, order) == 0)
                out.emplace_back(static_cast<int>(at / 128) + 1, queue.substr(at, 128));
        return out;
    }

    // The main loop with keys, then the routine's hook left for the next script.
    void loop_with_keys(const std::vector<std::string>& steps) {
        ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(engine, bridge, steps));
        bridge.on_request = nullptr;
        bridge.stop_after_empty_reads(0);
    }

    // The facility statement's net sales line.
    std::string net_sales() {
        for (const std::string& l : facility_statement())
            if (l.find("     NET   Sales") == 0) return l;
        return std::string();
    }

    // Opens the order again: its lines come from the server as it opens.
    void reopen_with_lines(const std::string& number, const std::string& operator_number = "1001") {
        bridge.type(operator_number);
        bridge.type(number + "\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
    }

    void send() {
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    }
};

TEST_F(CheckLineEditE2E, AHeldItemGoesWithItsMarkAndItsReleaseRewritesTheSameRecord) {
    // CLASSIC, CHEESE, BACON; key 5 edits the lines: Enter to CHEESE, hold, end; Send.
    ASSERT_NO_FATAL_FAILURE(
        loop_with_keys({"1001", "12\r", "\xf5", "\xf4", "\xf3", "\x05", "\r", "H", "!", "\x08"}));
    auto lines = lines_of("000012");
    ASSERT_EQ(lines.size(), 3u);
    std::string marks;
    for (const auto& [n, l] : lines) marks += l.substr(30, 5) + l[29] + "|";
    EXPECT_EQ(marks, "11001 |11002H|11003 |");
    const int cheese = lines[1].first;

    ASSERT_NO_FATAL_FAILURE(reopen_with_lines("12"));
    ASSERT_EQ(engine.state.check.line_count, 3);
    engine.state.main_loop.pending_line_edit = 2;  // CHEESE touched on the list
    bridge.type("H!");
    edit_sent_check_lines(engine);
    ASSERT_NO_FATAL_FAILURE(send());
    lines = lines_of("000012");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].first, cheese);
    EXPECT_EQ(lines[1].second.substr(30, 5), "11002");
    EXPECT_EQ(lines[1].second[29], ' ');
}

TEST_F(CheckLineEditE2E,
       ASentItemVoidedReachesTheQueueWithItsOperatorLeavesReportFiveAndAnUnsentVoidSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(loop_with_keys({"1001", "13\r", "\xf5", "\xf4", "\x08"}));
    ASSERT_EQ(lines_of("000013").size(), 2u);
    const auto before = facility_statement();
    ASSERT_NO_FATAL_FAILURE(reopen_with_lines("13"));
    ASSERT_EQ(engine.state.check.line_count, 2);
    engine.state.orders.settings.resend_voids = 0;
    // BACON rung and voided before it was ever sent; CHEESE, sent, voided.
    ASSERT_TRUE(ring_up_key(engine, 243).committed);
    ASSERT_EQ(engine.state.check.line_count, 3);
    char second[128];
    engine.state.tables.read(Role::kCheckLines, 2, second);
    const std::string voided(second + 30, 5);
    // Enter (10) to line 2, void; Enter to BACON, void; end.
    bridge.type("\nV\nV!");
    edit_check_lines(engine);
    ASSERT_NO_FATAL_FAILURE(send());
    const auto after = facility_statement();
    // Report 05's net sales drop the voided item's amount.
    auto net_sales = [](const std::vector<std::string>& report) {
        for (const std::string& l : report)
            if (l.find("     NET   Sales") == 0) return l;
        return std::string();
    };
    EXPECT_EQ(net_sales(before), "     NET   Sales      18.45             ");
    EXPECT_EQ(net_sales(after), voided == "11001" ? "     NET   Sales       9.50             "
                                                  : "     NET   Sales       8.95             ");
    const auto lines = lines_of("000013");
    ASSERT_EQ(lines.size(), 2u);  // no BACON
    for (const auto& [n, l] : lines) {
        SCOPED_TRACE(l.substr(30, 5));
        ASSERT_NE(l.substr(30, 5), "11003");
        const bool is_voided = l.substr(30, 5) == voided;
        EXPECT_EQ(l[29], is_voided ? 'V' : ' ');
        if (is_voided) {
            EXPECT_EQ(l.substr(122, 4), "1001");
        }
    }
}

// CHEESE on check 2, paid there: the manager settles it. The copy that records the settling goes
// to ORDER.QUE as a message record of the order, and report 05's net sales do not take CHEESE
// again.
TEST_F(CheckLineEditE2E, ASettledLineOfAPaidCheckIsPostedOnce) {
    ASSERT_NO_FATAL_FAILURE(loop_with_keys({"1001", "14\r", "\xf5", "\xf4", "\x08"}));
    ASSERT_NO_FATAL_FAILURE(reopen_with_lines("14"));
    ASSERT_EQ(engine.state.check.line_count, 2);
    char cheese[128];
    engine.state.tables.read(Role::kCheckLines, 2, cheese);
    ASSERT_EQ(std::string(cheese + 30, 5), "11002");
    cheese[26] = '2';
    cheese[81] = '1';
    engine.state.tables.write(Role::kCheckLines, 2, cheese);
    // Check 2 paid in cash: CHEESE 9.50 and its tax of 8.25 % (0.78375 -> 0.78), 10.28.
    std::string cash(128, ' ');
    cash[8] = '1';
    cash.replace(20, 6, "000014");
    cash[26] = '2';
    cash.replace(30, 5, "91101");
    cash.replace(36, 8, "CASH    ");
    cash.replace(69, 8, "   10.28");
    cash[77] = '0';
    cash[80] = '0';
    cash[81] = '1';
    cash.replace(90, 4, "1001");
    cash.replace(94, 4, "1001");
    cash.replace(126, 2, "\r\n");
    const std::int16_t n = ++engine.state.check.line_count;
    engine.state.tables.write(Role::kCheckLines, n, cash.data());
    engine.state.tables.write(Role::kLineMarks, n, "1");
    ASSERT_NO_FATAL_FAILURE(send());
    const std::string paid = net_sales();
    ASSERT_FALSE(paid.empty());

    ASSERT_NO_FATAL_FAILURE(reopen_with_lines("14", "9999"));
    ASSERT_EQ(engine.state.check.line_count, 3);
    std::int16_t at = 0;
    for (std::int16_t i = 1; i <= 3; ++i) {
        char l[128];
        engine.state.tables.read(Role::kCheckLines, i, l);
        if (std::string(l + 30, 5) == "11002") at = i;
    }
    ASSERT_GT(at, 0);
    engine.state.main_loop.pending_line_edit = at;
    bridge.type("S!");
    edit_sent_check_lines(engine);
    ASSERT_EQ(engine.state.check.line_count, 4);
    ASSERT_NO_FATAL_FAILURE(send());
    EXPECT_EQ(net_sales(), paid);
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::string kinds;
    for (std::size_t r = 128; r + 128 <= queue.size(); r += 128)
        if (queue.compare(r + 20, 6, "000014") == 0 && queue.compare(r + 30, 5, "11002") == 0)
            kinds += queue[r + 8];
    std::string dump;
    for (std::size_t r = 128; r + 128 <= queue.size(); r += 128)
        if (queue[r + 8] != '\x1a') dump += queue.substr(r, 126) + "\n";
    EXPECT_EQ(kinds, "14") << dump;  // the order line, and the settling's message record
}

}  // namespace
}  // namespace pos::engine
