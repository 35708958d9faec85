#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {
namespace {

class CheckTotalsTest : public ItemRoadTest {
  protected:
    std::string amount(int n) { return columns(n, 70, 77); }

    // A food-stamp tender line: code 93001, type '3', "FdSt" and the tendered amount.
    void food_stamp_tender(int n, const std::string& amount8) {
        put_line(n, "93001", amount8, '0', '3');
        char line[128];
        engine.state.tables.read(Role::kCheckLines, n, line);
        std::memcpy(line + 45, "FdSt", 4);
        std::memcpy(line + 49, amount8.data(), 8);
        engine.state.tables.write(Role::kCheckLines, n, line);
    }

    // The totals line as written out from its layout.
    static std::string totals_line(const std::string& sales8, const std::string& tax7, const std::string& caption6,
                                   const std::string& due8) {
        return std::string("Sales     ") + sales8 + " " + "Tx " + tax7 + std::string(6, ' ') + caption6 + due8 + " ";
    }
};

TEST_F(CheckTotalsTest, RetailTruncationAppliesInBothTaxModes) {
    add_item({"11001", "STEAK", 1503}, 1);
    ring(preset(1));
    // 15.03 at 8.25 % is 1.239975.
    struct Case {
        int retail;
        int whole_check;
        double tax;
        const char* tax7;
        const char* due8;
    } cases[] = {
        {0, 0, 1.24, "   1.24", "   16.27"},
        {0, 1, 1.24, "   1.24", "   16.27"},
        {1, 0, 1.23, "   1.23", "   16.26"},
        {1, 1, 1.23, "   1.23", "   16.26"},
    };
    for (const auto& c : cases) {
        engine.state.facility.totals.retail_mode = static_cast<std::int16_t>(c.retail);
        engine.state.facility.totals.whole_check_tax = static_cast<std::int16_t>(c.whole_check);
        refresh_check_totals(engine, 0);
        std::string what = "retail " + std::to_string(c.retail) + " whole " + std::to_string(c.whole_check);
        EXPECT_DOUBLE_EQ(totals().TaxTotal, c.tax) << what;
        EXPECT_DOUBLE_EQ(totals().AmountDue, 15.03 + c.tax) << what;
        EXPECT_EQ(line4(), totals_line("   15.03", c.tax7, "TOTAL ", c.due8)) << what;
        if (c.whole_check == 0) {
            EXPECT_DOUBLE_EQ(engine.state.check_totals.split[0].tax, c.tax) << what;
            EXPECT_DOUBLE_EQ(engine.state.check_totals.split[0].due, 15.03 + c.tax) << what;
        }
    }
}

TEST_F(CheckTotalsTest, AFoodStampTenderSpillsFromTheLowestRateToTheNext) {
    FacilityParameters& f = engine.state.facility;
    f.totals.TaxRates[0] = 1000;  // class 2: 10 %
    f.totals.TaxRates[1] = 500;   // class 3: 5 %
    TestItem bread{"11001", "BREAD", 1000};
    add_item(bread, 1);
    TestItem milk{"11002", "MILK", 1000};
    milk.tax_code = 2;
    add_item(milk, 2);
    ring(preset(1));
    ring(preset(2));
    struct Case {
        const char* tendered;
        double tax;
        double eligible_due;
    } cases[] = {
        // 15.00 covers class 2's 10.00 and 5.00 of class 3: 5.00 at 5 %.
        {"   15.00", 0.25, 5.00},
        // 5.00 covers half of class 2: 5.00 at 10 % and 10.00 at 5 %.
        {"    5.00", 1.00, 15.00},
        {"   25.00", 0.00, 0.00},
    };
    for (int whole = 0; whole <= 1; ++whole) {
        f.totals.whole_check_tax = static_cast<std::int16_t>(whole);
        for (const auto& c : cases) {
            food_stamp_tender(3, c.tendered);
            refresh_check_totals(engine, 0);
            std::string what = std::string(c.tendered) + (whole ? " whole check" : " per split");
            EXPECT_DOUBLE_EQ(totals().TaxTotal, c.tax) << what;
            EXPECT_DOUBLE_EQ(engine.state.check_totals.display.food_stamp_eligible_due, c.eligible_due) << what;
        }
    }
}

TEST_F(CheckTotalsTest, FiveSeventyTwoDealItemsSellAtHalfPriceUntilAVoid) {
    TestItem deal{"72001", "DEAL", 200};
    deal.prompt_kind = 7;  // 'd': a deal item
    add_item(deal, 1);
    for (int n = 1; n <= 4; ++n) ring(preset(1));
    EXPECT_DOUBLE_EQ(totals().SubTotal, 8.00);
    EXPECT_EQ(columns(1, 36, 36), "d");
    ring(preset(1));
    EXPECT_DOUBLE_EQ(totals().SubTotal, 5.00);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(amount(n), "    1.00") << n;
        EXPECT_EQ(columns(n, 82, 82), "1") << n;
    }
    // A void brings the net count to four: the list price comes back on the next pass.
    std::string line = check_line(2);
    line[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 2, line.data());
    refresh_check_totals(engine, 0);
    EXPECT_DOUBLE_EQ(totals().SubTotal, 8.00);
    EXPECT_EQ(amount(1), "    2.00");
    EXPECT_EQ(amount(5), "    2.00");
    EXPECT_EQ(amount(2), "    1.00");
}

TEST_F(CheckTotalsTest, ADueBelowHalfACentShowsTheChangeCaption) {
    add_item({"11001", "COFFEE", 100}, 1);
    ring(preset(1));  // 1.00 and 0.08 tax
    struct Case {
        const char* tender;
        const char* caption;
        const char* due8;
        bool line1;
    } cases[] = {
        {"    5.00", "Change", "   -3.92", true},
        {"    1.08", "Change", "        ", false},
        {"    1.07", "TOTAL ", "     .01", true},
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        put_line(2, "91101", c.tender, '0');
        refresh_check_totals(engine, 0);
        EXPECT_EQ(line4(), totals_line("    1.00", "    .08", c.caption, c.due8)) << c.tender;
        auto line1 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1);
        ASSERT_EQ(line1.size(), c.line1 ? 1u : 0u) << c.tender;
        if (c.line1) {
            EXPECT_EQ(line1[0].raw.substr(0, 30), line4().substr(30, 20) + std::string(10, ' '));
        }
    }
}

// The automatic gratuity's line (item 99998, line type 'g') is a charge to the guest: 15 % of a
// 100.00 check is due on top of it, 115.00 untaxed; with the steak taxed at 8.25 %, 100.00 + 8.25
// + 15.00 = 123.25; a gratuity with tax code 1 is taxed too: 8.25 % of 115.00 = 9.4875, 9.49,
// due 124.49. A cash tender of the due leaves nothing. (It was booked as a payment: 85.00 due.)
TEST_F(CheckTotalsTest, TheGratuityIsAChargeNotAPayment) {
    struct Case {
        int item_tax_code;
        char gratuity_tax_code;
        double tax;
        double due;
        const char* tax7;  // the totals line's tax and due
        const char* due8;
    } cases[] = {
        {0, '0', 0, 115.00, "       ", "  115.00"},
        {1, '0', 8.25, 123.25, "   8.25", "  123.25"},
        {1, '1', 9.49, 124.49, "   9.49", "  124.49"},
    };
    TestItem untaxed{"11001", "STEAK", 10000};
    untaxed.tax_code = 0;
    add_item(untaxed, 1);
    add_item({"11002", "STEAK", 10000}, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item_tax_code) + c.gratuity_tax_code);
        engine.state.check.line_count = 0;
        bridge.clear_calls();
        ring(preset(c.item_tax_code == 0 ? 1 : 2));
        put_line(2, "99998", "   15.00", c.gratuity_tax_code, 'g');
        refresh_check_totals(engine, 0);
        EXPECT_DOUBLE_EQ(totals().SubTotal, 100.00);
        EXPECT_NEAR(totals().TaxTotal, c.tax, 1e-9);
        EXPECT_DOUBLE_EQ(totals().ChargeTotal, 15.00);
        EXPECT_DOUBLE_EQ(totals().DiscountTotal, 0);
        EXPECT_NEAR(totals().AmountDue, c.due, 1e-9);
        EXPECT_DOUBLE_EQ(engine.state.check_totals.split[0].charge, 15.00);
        EXPECT_NEAR(engine.state.check_totals.split[0].due, c.due, 1e-9);
        EXPECT_DOUBLE_EQ(engine.state.check_totals.display.charge, 15.00);
        EXPECT_EQ(line4(), totals_line("  100.00", c.tax7, "TOTAL ", c.due8));
        char paid[9];
        std::snprintf(paid, sizeof paid, "%8.2f", c.due);
        put_line(3, "91101", paid, '0');
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(totals().DiscountTotal, c.due, 1e-9);
        EXPECT_NEAR(totals().AmountDue, 0, 1e-9);
    }
}

TEST_F(CheckTotalsTest, AnEmptyCheckHasNoTotals) {
    refresh_check_totals(engine, 0);
    EXPECT_EQ(totals().SubTotal, 0.0);
    EXPECT_EQ(totals().TaxTotal, 0.0);
    EXPECT_EQ(totals().AmountDue, 0.0);
    EXPECT_EQ(line4(), totals_line("        ", "       ", "Change", "        "));
    EXPECT_EQ(bridge.count(shell::REQ_GET_SELECTED_LINE), 1);
}

// The limit's word is also the maximum entry in cents, so item entry itself never rings a check
// past it; lines that other writers add can pass it.
TEST_F(CheckTotalsTest, TheCheckLimitWarnsOnLineOne) {
    engine.state.facility.totals.check_limit = 14;
    add_item({"11002", "TEA", 50}, 2);
    ring(preset(2));
    EXPECT_EQ(line_count(), 0) << "0.50 is above the maximum entry of 0.14";
    EXPECT_EQ(boxes().size(), 1u);
    bridge.clear_calls();
    put_line(1, "11002", "     .50", '1');
    refresh_check_totals(engine, 0);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 0);
    put_line(2, "11001", "   15.03", '1');
    refresh_check_totals(engine, 0);
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 1);
    auto line1 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1);
    ASSERT_FALSE(line1.empty());
    EXPECT_EQ(line1.back().raw.substr(0, 30), std::string("Check LIMIT Exceeded") + std::string(10, ' '));
}

// Every booked item line shows the count so far on the Active panel; coupons, deductions and
// voided lines show nothing.
TEST_F(CheckTotalsTest, EachBookedItemLineShowsTheItemCountOnTheActivePanel) {
    put_line(1, "11001", "    1.00", '1');
    put_line(2, "11002", "    3.00", '1');
    std::string two = check_line(2);
    two.replace(60, 6, "    2.");  // quantity 2
    engine.state.tables.write(Role::kCheckLines, 2, two.data());
    put_line(3, "11003", "    -.50", '1', 'c');  // a coupon line
    put_line(4, "91001", "     .25", '0');       // a deduction
    put_line(5, "11004", "    2.00", '1');
    std::string voided = check_line(5);
    voided[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 5, voided.data());
    put_line(6, "11005", "    1.50", '1');
    engine.seams.log.clear();
    refresh_check_totals(engine, 0);
    std::vector<std::string> shown;
    for (const auto& c : engine.seams.log.calls())
        if (c.name == "update_active_panel" && !c.args.empty() && c.args[0] == 50) shown.push_back(c.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"   1", "   3", "   4"}));
    EXPECT_EQ(engine.state.check_totals.ItemCount, 4);
}

TEST_F(CheckTotalsTest, LinesNotSentAndLinesChangedAreCounted) {
    add_item({"11001", "COFFEE", 100}, 1);
    for (int n = 1; n <= 3; ++n) ring(preset(1));
    EXPECT_EQ(engine.state.check_totals.send.not_sent, 3);
    EXPECT_EQ(engine.state.check_totals.send.changed, 0);
    std::string line = check_line(1);
    line[80] = '1';  // sent
    line[81] = '1';  // changed since
    engine.state.tables.write(Role::kCheckLines, 1, line.data());
    line = check_line(2);
    line[29] = 'V';  // void, never sent
    engine.state.tables.write(Role::kCheckLines, 2, line.data());
    refresh_check_totals(engine, 0);
    EXPECT_EQ(engine.state.check_totals.send.not_sent, 1);
    EXPECT_EQ(engine.state.check_totals.send.changed, 1);
    EXPECT_DOUBLE_EQ(totals().SubTotal, 2.00);
}

TEST_F(CheckTotalsTest, DiscountGroupsSumTheLinesOfActiveDefinitions) {
    clock.advance_ms(30 * 60 * 1000);  // 10:30 on 03/01/24
    add_item({"11001", "BURGER", 495}, 1);
    DiscountGroups& g = engine.state.discount_groups;
    engine.state.documents.discount_count = 3;
    struct Definition {
        const char* code;
        const char* start;
        const char* end;
    } definitions[] = {
        {"110  ", "02/01/24 09:00", "03/01/24 10:15"},  // ends this hour: still active
        {"11001", "02/01/24 09:00", "03/01/24 09:59"},  // ended an hour ago
        {"110  ", "03/02/24 00:00", "03/09/24 00:00"},  // starts tomorrow
    };
    for (int k = 0; k < 3; ++k) {
        std::memcpy(engine.state.documents.discount_codes[static_cast<std::size_t>(k)].data(), definitions[k].code, 5);
        char record[128];
        std::memset(record, ' ', sizeof record);
        std::memcpy(record + 64, definitions[k].start, 14);
        std::memcpy(record + 79, definitions[k].end, 14);
        engine.state.tables.write(Role::kDiscountDefinitions, k + 1, record);
    }
    // The groups' discounts are turned from the sums after the line loop; here only that call counts.
    check_seams(engine).apply_discount_groups = [](Engine& e) { e.seams.log.record("apply_discount_groups", {}); };
    ring("2" + preset(1));
    EXPECT_DOUBLE_EQ(g.amount[0], 9.90);
    EXPECT_DOUBLE_EQ(g.quantity[0], 2.0);
    EXPECT_EQ(g.tax_code[0], 1);
    EXPECT_EQ(g.amount[1], 0.0);
    EXPECT_EQ(g.amount[2], 0.0);
    EXPECT_EQ(engine.seams.log.count("apply_discount_groups"), 1);
    EXPECT_EQ(compare_with_now(engine, "03/01/24 10:59"), 0);
    EXPECT_EQ(compare_with_now(engine, "03/01/24 11:00"), -1);
    EXPECT_EQ(compare_with_now(engine, "12/31/99 23:00"), 1);
}

// An engine with only the program's own messages, as the load leaves it before the site's
// message file changes any.
class BuiltInCaptionsTest : public EngineTest {
  protected:
    BuiltInCaptionsTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
    }

    // Check line n: status '1', check 1, the code, the amount and its tax code.
    void put_line(int n, const std::string& code, const std::string& amount8, char tax_code) {
        std::string line(128, ' ');
        line[8] = '1';
        line[26] = '1';
        line.replace(30, 5, code);
        line.replace(69, 8, amount8);
        line[77] = tax_code;
        engine.state.tables.write(Role::kCheckLines, n, line.data());
        engine.state.check.line_count = static_cast<std::int16_t>(n);
    }

    std::string line4() const {
        auto calls = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
        return calls.empty() ? std::string() : calls.back().raw.substr(0, 50);
    }
};

TEST_F(BuiltInCaptionsTest, TheTotalsLineReadsSalesTxAndTotalOrChange) {
    put_line(1, "11001", "    8.95", '1');
    refresh_check_totals(engine, 0);
    // No tax rate: the tax is 0, an empty amount.
    EXPECT_EQ(line4(), "Sales         8.95 Tx              TOTAL     8.95 ");
    // A cash line of 20.00 leaves change: the change caption takes TOTAL's place.
    put_line(2, "91101", "   20.00", '0');
    refresh_check_totals(engine, 0);
    EXPECT_EQ(line4(), "Sales         8.95 Tx              Change  -11.05 ");
}

}  // namespace
}  // namespace pos::engine
