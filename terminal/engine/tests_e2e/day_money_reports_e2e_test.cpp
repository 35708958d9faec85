// A day of cash sales on the demo site with the real TKV_TS and TKV_FS, rung as a cashier rings
// them (sales paid with change, a partial tender left open, a sent item voided, an amount off an
// item), then the facility statement (report 05), server 1001's statement (report 06) and the
// department totals (report 09) as the terminal reads them, against the figures a cashier counts
// by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/items/discounts.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {

class DayMoneyReportsE2E : public testing::DemoSiteEngineTest {
  protected:
    // The servers' day is the engine's: a report file is named by the date.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site({"POS_FAKE_TIME=2024-03-01 10:00:00"})); }

    void loop_with_keys(const std::vector<std::string>& steps) {
        ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(engine, bridge, steps));
        bridge.on_request = nullptr;
        bridge.stop_after_empty_reads(0);
    }

    // A report's lines as the terminal reads them from its file; `server` for report 06.
    std::vector<std::string> report(std::int16_t number, std::int16_t server = 0) {
        engine.state.reports.sub_code = server;
        show_server_report(engine, number);
        engine.state.reports.sub_code = 0;
        std::vector<std::string> out;
        for (int n = 1; n <= engine.state.reports.line_count; ++n) {
            char l[128];
            engine.state.tables.read(Role::kDocumentLines, n, l);
            const char* end = static_cast<const char*>(std::memchr(l, '\r', sizeof l));
            out.emplace_back(l, end ? static_cast<std::size_t>(end - l) : sizeof l);
        }
        return out;
    }

    static std::string dump(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += "|" + l + "|\n";
        return out;
    }

    // The line of `lines` that begins with `caption` ("" when there is none).
    static std::string line_of(const std::vector<std::string>& lines, const std::string& caption) {
        for (const std::string& l : lines)
            if (l.compare(0, caption.size(), caption) == 0) return l;
        return std::string();
    }

    // The amount a statement or report line shows in columns [at, at + width), blanks trimmed.
    static std::string amount_at(const std::string& line, std::size_t at, std::size_t width) {
        if (line.size() < at) return "<missing>";
        std::string t = line.substr(at, width);
        const auto first = t.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        return t.substr(first, t.find_last_not_of(' ') - first + 1);
    }

    // Opens the order again: its lines come from the server as it opens.
    void reopen_with_lines(const std::string& operator_number, const std::string& number) {
        bridge.type(operator_number);
        bridge.type(number + "\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
    }

    // The tender screen: `cents` typed and CASH.
    void cash(const std::string& cents) {
        bridge.type(cents + "\x07");
        bridge.stop_after_empty_reads(200);
        std::uint16_t status = 0;
        tender_payment(engine, status);
        bridge.stop_after_empty_reads(0);
        ASSERT_EQ(engine.state.order.header[39], '1');  // paid: the order closed
    }

    void send() {
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0) << testsupport::read_file(site.path() / "ts.out");
    }
};

// Keys of the main loop: a preset key per item (0xf5 CLASSIC 8.95, 0xf4 CHEESE 9.50, 0xf3 BACON
// 10.50), TOTAL (0x12), an amount in cents and CASH (0x07), CLEAR (0x14) leaves the tender screen
// with a balance, SEND (0x08). The demo site charges a sales tax of 8.25 % on every item, on the
// order's total, rounded half up to the cent.
TEST_F(DayMoneyReportsE2E, ReportsFiveSixAndNineShowWhatTheCashierCounts) {
    // Order 41: CLASSIC + CHEESE + BACON = 8.95 + 9.50 + 10.50 = 28.95; tax 2.388375 -> 2.39;
    //           due 31.34; 50.00 in cash, 18.66 back.
    // Order 42: CLASSIC + CHEESE = 18.45; tax 1.522125 -> 1.52; due 19.97; 20.00 in cash, 0.03 back.
    // Order 43: BACON + CHEESE = 20.00; tax 1.65; due 21.65; 5.00 in cash, the rest (16.65) left
    //           open and sent.
    ASSERT_NO_FATAL_FAILURE(
        loop_with_keys({"1001", "41\r", "\xf5", "\xf4", "\xf3", "\x12", "5000", "\x07",  //
                        "1001", "42\r", "\xf5", "\xf4", "\x12", "2000", "\x07",          //
                        "1001", "43\r", "\xf3", "\xf4", "\x12", "500", "\x07", "\x14", "\x08",
                        // Order 44: CLASSIC + CHEESE sent unpaid, to be voided later.
                        "1001", "44\r", "\xf5", "\xf4", "\x08"}));

    // Order 44 opened again with its lines; the sent CHEESE voided (Enter moves to line 2, V
    // voids it, ! ends the editor); then 10.00 in cash for the 8.95 left with its tax
    // (0.738375 -> 0.74): 9.69, 0.31 back.
    ASSERT_NO_FATAL_FAILURE(reopen_with_lines("1001", "44"));
    ASSERT_EQ(engine.state.check.line_count, 2);
    engine.state.orders.settings.resend_voids = 0;
    bridge.type("\nV!");
    edit_check_lines(engine);
    ASSERT_NO_FATAL_FAILURE(cash("1000"));
    ASSERT_NO_FATAL_FAILURE(send());

    // Order 45, the manager's: CLASSIC sent, opened again, 1.00 off the line (the amount-off
    // choice, 7): 8.95 - 1.00 = 7.95; tax on what is left, 0.655875 -> 0.66; due 8.61; 10.00 in
    // cash, 1.39 back.
    ASSERT_NO_FATAL_FAILURE(loop_with_keys({"9999", "45\r", "\xf5", "\x08"}));
    ASSERT_NO_FATAL_FAILURE(reopen_with_lines("9999", "45"));
    ASSERT_EQ(engine.state.check.line_count, 1);
    engine.state.main_loop.pending_line_edit = 1;
    bridge.answer(shell::REQ_EDITS_PANEL_SHOW, '7');
    bridge.type("100\r");
    choose_item_discount_for(engine, kDiscountListLine, nullptr);
    char discounted[128];
    engine.state.tables.read(Role::kCheckLines, 1, discounted);
    ASSERT_EQ(std::string(discounted + 69, 8), "    7.95");
    ASSERT_NO_FATAL_FAILURE(cash("1000"));
    ASSERT_NO_FATAL_FAILURE(send());

    // What the cashier counts (an order's tax goes into the books when it is paid: order 43's
    // 1.65 is not there yet, so what is still owed on the books is its 15.00 of sales):
    //   server 1001     items sold  28.95 + 18.45 + 20.00 + 8.95      = 76.35
    //                   tax         2.39 + 1.52 + 0.74                =  4.65  (orders 41, 42, 44)
    //                   total due   76.35 + 4.65                      = 81.00
    //                   money kept  (50.00 - 18.66) + (20.00 - 0.03) + 5.00 + (10.00 - 0.31)
    //                               = 31.34 + 19.97 + 5.00 + 9.69     = 66.00
    //                   still owed  81.00 - 66.00                     = 15.00  (order 43)
    //   manager 9999    items sold  8.95 - 1.00                       =  7.95
    //                   tax                                              0.66
    //                   money kept  10.00 - 1.39                      =  8.61
    //   the day         items sold  76.35 + 7.95                      = 84.30  (net sales)
    //                   tax         4.65 + 0.66                       =  5.31
    //                   total due   84.30 + 5.31                      = 89.61
    //                   money kept  66.00 + 8.61                      = 74.61  (receipts)
    //                   change      18.66 + 0.03 + 0.31 + 1.39        = 20.39
    //                   still owed  89.61 - 74.61                     = 15.00
    const auto r05 = report(5);
    const auto r06 = report(6, 1001);
    const auto r09 = report(9);
    SCOPED_TRACE("05:\n" + dump(r05) + "06:\n" + dump(r06) + "09:\n" + dump(r09));
    const struct {
        const std::vector<std::string>* lines;
        const char *sales, *tax, *due, *receipts;
    } statements[] = {{&r05, "84.30", "5.31", "89.61", "74.61"}, {&r06, "76.35", "4.65", "81.00", "66.00"}};
    for (const auto& s : statements) {
        EXPECT_EQ(amount_at(line_of(*s.lines, "     NET   Sales  "), 18, 9), s.sales);
        EXPECT_EQ(amount_at(line_of(*s.lines, "    Tax      "), 18, 9), s.tax);
        EXPECT_EQ(amount_at(line_of(*s.lines, "     TAX, Etc     "), 18, 9), s.tax);
        EXPECT_EQ(amount_at(line_of(*s.lines, "   TAX, Etc    +  "), 18, 9), s.tax);
        EXPECT_EQ(amount_at(line_of(*s.lines, "      TOTAL Due   "), 18, 9), s.due);
        EXPECT_EQ(amount_at(line_of(*s.lines, "     RECEIPTS     "), 18, 9), s.receipts);
        EXPECT_EQ(amount_at(line_of(*s.lines, "         *        "), 18, 9), "15.00");
        EXPECT_EQ(amount_at(line_of(*s.lines, "         OPEN "), 18, 9), "15.00");
    }
    // The sales that 1001's checkout slip and tip screen show, kept in his employee record on the
    // server, are the items he sold: the voided CHEESE is not among them.
    const std::string smith = stored_record("191001            0002");
    ASSERT_EQ(smith.size(), 258u);
    EXPECT_EQ(platform::get_i32(reinterpret_cast<const std::uint8_t*>(smith.data()) + 146), 7635);
    // Report 09: the departments' sales add up to the items sold, the tax is the orders' tax and
    // the gross sales both together; the receipts are the money kept, and the change is what went
    // back.
    EXPECT_EQ(amount_at(line_of(r09, " NET Sales"), 16, 9), "84.30");
    EXPECT_EQ(amount_at(line_of(r09, " TAX"), 16, 9), "5.31");
    EXPECT_EQ(amount_at(line_of(r09, " GROSS Sales"), 16, 9), "89.61");
    EXPECT_EQ(amount_at(line_of(r09, " TOTAL Receipts"), 16, 9), "74.61");
    EXPECT_EQ(amount_at(line_of(r09, " Change"), 16, 9), "20.39");
}

}  // namespace
}  // namespace pos::engine
