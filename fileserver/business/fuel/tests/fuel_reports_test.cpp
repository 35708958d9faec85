// The fuel reports and rolls as terminals ask for them through the report dispatch, and the
// closing's day roll.
#include <gtest/gtest.h>

#include <filesystem>

#include "fileserver/business/fuel/tests/fuel_site.h"

namespace pos::biz {

namespace fuel_report_tests {

using testing::counter;
using testing::FuelSite;
using testing::report_lines;
using Rec = testing::FuelRec;

// Sets only the line fields these tests need. The amount must have 7 characters and the volume 8,
// right-aligned, and the product must be a single digit.
Rec sale(int dispenser, int product, const std::string& amount7, const std::string& volume8) {
    Rec r;
    char d[8];
    std::snprintf(d, sizeof d, "%03d", dispenser);
    r.at(20, "001042").set(34, static_cast<char>('0' + product)).at(36, d).at(45, amount7).at(69, volume8).set(79, 'F');
    return r;
}

// Dispenser 2: product 1 (blend 25 %) 10.50 for 4.125 and 20.00 for 8.000, product 3 -3.25 for
// -1.300; dispenser 72: product 9 1200.00 for 480.000.
void post_sales(FuelSite& site) {
    // The totals expected below follow from these lines: dispenser 2 has 10.50 + 20.00 - 3.25 =
    // 27.25 for 10.825 in 3 sales, and all dispensers together 1227.25 for 490.825 in 4.
    for (const Rec& r : {sale(2, 1, "  10.50", "   4.125"), sale(2, 1, "  20.00", "   8.000"),
                         sale(2, 3, "  -3.25", "  -1.300"), sale(72, 9, "1200.00", " 480.000")}) {
        site.fuel().post_fuel_transaction(1, r.b.data());
    }
}

std::vector<std::string> block_of(const std::vector<std::string>& lines, const std::string& heading) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A block is the heading and the 12 lines after it: column titles, nine products, the rule
        // and the totals. A heading that is missing or has fewer lines behind it gives an empty
        // vector, which then fails the caller's comparison.
        if (lines[i] == heading && i + 12 < lines.size()) return {lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i) + 13};
    }
    return {};
}

TEST(FuelReports, ByDispenserEveryBlockTheLastIncluded) {
    FuelSite site;
    site.start_fuel();
    post_sales(site);
    const auto frames = site.report(70);
    // The heading frame, 72 blocks of 14 lines three to a frame, the end frame.
    ASSERT_EQ(frames.size(), 1u + 72 * 14 / 3 + 1);
    EXPECT_EQ(frames.front().substr(6, 2), "70");
    EXPECT_EQ(frames.front()[5 + 30], '0');
    EXPECT_EQ(frames.front().substr(5 + 33, 6), "031424");
    EXPECT_EQ(frames.back()[0], 3);
    // The heading and end frames carry no report lines and are cut off first; otherwise all line
    // positions would be shifted.
    const auto lines = report_lines({frames.begin() + 1, frames.end() - 1});
    // The 14th line of each block is this blank one in front of the heading, which block_of leaves
    // out.
    EXPECT_EQ(lines[0], std::string(40, ' '));
    EXPECT_EQ(lines[1], " DISPENSER # 01  Sales & Volume  SHIFT  ");
    EXPECT_EQ(block_of(lines, " DISPENSER # 02  Sales & Volume  SHIFT  "),
              (std::vector<std::string>{
                  " DISPENSER # 02  Sales & Volume  SHIFT  ",
                  " # Name  B% Count    $ Sales  Gal Volume",
                  " 1 PRD1  25     2     30.500      12.125",
                  " 2 PRD2                                 ",
                  " 3 PRD3         1     -3.250      -1.300",
                  " 4 PRD4                                 ",
                  " 5 PRD5                                 ",
                  " 6 PRD6                                 ",
                  " 7 PRD7                                 ",
                  " 8 PRD8                                 ",
                  " 9 PRD9                                 ",
                  "   Totals ------------------------------",
                  "10              3     27.250      10.825",
              }));
    const auto last = block_of(lines, " DISPENSER # 72  Sales & Volume  SHIFT  ");
    ASSERT_EQ(last.size(), 13u);
    EXPECT_EQ(last[10], " 9 PRD9         1   1200.000     480.000");
    // The report ends with the totals of dispenser 72, with no blank line or grand total after
    // them.
    EXPECT_EQ(lines.back(), "10              1   1200.000     480.000");
}

TEST(FuelReports, ByProductThreeSections) {
    FuelSite site;
    site.start_fuel();
    post_sales(site);
    // Rolled before the report so that the three sections differ; otherwise a section reading the
    // wrong period would go unnoticed.
    site.report(90);  // the shift rolled: the shift section is empty, day and to date keep the sales
    const auto frames = site.report(80);
    ASSERT_EQ(frames.size(), 1u + 45 / 3 + 1);
    const auto lines = report_lines({frames.begin() + 1, frames.end() - 1});
    ASSERT_EQ(lines.size(), 45u);
    const char* words[] = {"SHIFT  ", "DAY    ", "To DATE"};
    for (int period = 0; period < 3; ++period) {
        SCOPED_TRACE(words[period]);
        // A section has 15 lines: two blank, the heading, the column titles, nine products from +
        // 4 to + 12, the rule and the totals. Three of them fill 15 frames.
        const std::size_t at = 15 * static_cast<std::size_t>(period);
        EXPECT_EQ(lines[at], std::string(40, ' '));
        EXPECT_EQ(lines[at + 1], std::string(40, ' '));
        EXPECT_EQ(lines[at + 2], std::string("       PRODUCT   Sales & Volume  ") + words[period]);
        EXPECT_EQ(lines[at + 3], " # Name     Count    $ Sales  Gal Volume");
        EXPECT_EQ(lines[at + 13], "   Totals ------------------------------");
        if (period == 0) {
            // Counters at zero print as blanks, not as 0.000, in the product lines and in the
            // totals.
            EXPECT_EQ(lines[at + 4], " 1 PRD1                                 ");
            EXPECT_EQ(lines[at + 14], "10                                      ");
        } else {
            EXPECT_EQ(lines[at + 4], " 1 PRD1         2     30.500      12.125");
            EXPECT_EQ(lines[at + 6], " 3 PRD3         1     -3.250      -1.300");
            EXPECT_EQ(lines[at + 12], " 9 PRD9         1   1200.000     480.000");
            EXPECT_EQ(lines[at + 14], "10              4   1227.250     490.825");
        }
    }
}

TEST(FuelReports, NumbersWithoutAFuelReportAnswerAnEmptyReport) {
    FuelSite site;
    site.start_fuel();
    post_sales(site);
    const std::string before = site.que();
    for (int number : {73, 79, 84, 85, 89}) {
        const auto frames = site.report(number);
        // Just the end frame, without the heading frame that a real report sends even when it has
        // no lines.
        ASSERT_EQ(frames.size(), 1u) << number;
        EXPECT_EQ(frames[0][0], 3) << number;
    }
    EXPECT_TRUE(site.que() == before);
}

TEST(FuelRolls, WhatEachRollClears) {
    struct Case {
        const char* name;
        int number;
        bool from_terminal;  // through the dispatch, else as the closing calls it
        bool shift, day;     // cleared
        std::size_t frames;
    };
    const std::vector<Case> cases = {
        {"ShiftFromATerminal", 90, true, true, false, 1},
        {"DayAsTheClosingRollsIt", 91, false, true, true, 0},
        {"NumbersBelowTheRolls", 85, false, false, false, 1},
        {"LastNumberBelowTheRolls", 89, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FuelSite site;
        site.start_fuel();
        post_sales(site);
        const std::string before = site.que();
        std::vector<std::string> frames;
        if (c.from_terminal) {
            frames = site.report(c.number);
        } else {
            // As the closing reaches it through the report routines.
            ASSERT_EQ(site.business->later.fuel(), &site.business->fuel);
            // Called directly with the number, past the dispatch. Roll 91 must send nothing on
            // this path, whereas 85 and 89 still send an end frame.
            site.business->later.fuel()->report_fuel_products(c.number);
            frames = site.sent_since();
        }
        EXPECT_EQ(frames.size(), c.frames);
        if (!frames.empty()) {
            EXPECT_EQ(frames[0][0], 3);
        }
        const std::string after = site.que();
        for (int n = 1; n <= 648; ++n) {
            const std::string was = before.substr(static_cast<std::size_t>(n - 1) * 128, 128);
            const std::string is = after.substr(static_cast<std::size_t>(n - 1) * 128, 128);
            // The shift counters: amount, rest and blend share at 26, 32 and 38, volume at 80,
            // number of sales at 98.
            for (std::size_t at : {26u, 32u, 38u, 80u, 98u}) {
                const auto zero = std::make_pair(0, static_cast<std::int16_t>(0));
                EXPECT_EQ(counter(is, at), c.shift ? zero : counter(was, at)) << n << " " << at;
                // The same counter for the day is 18 bytes on in the money groups and 6 bytes on
                // for volume and count, so 26 leads to 44 and 80 to 86. To date is twice that
                // distance.
                EXPECT_EQ(counter(is, at + (at < 80 ? 18 : 6)), c.day ? zero : counter(was, at + (at < 80 ? 18 : 6))) << n;
                const std::size_t to_date = at + (at < 80 ? 36 : 12);
                // No roll may touch the to-date counters, whichever periods it clears.
                EXPECT_EQ(counter(is, to_date), counter(was, to_date)) << n;
            }
            // Date, names, dispenser, product and setup words come before the first counter, and
            // the last counter ends at byte 116. A roll must leave both sides as they were.
            EXPECT_EQ(is.substr(0, 26), was.substr(0, 26)) << n;
            EXPECT_EQ(is.substr(116), was.substr(116)) << n;
        }
        // The records after 648, pump sale entries included, are outside the reach of a roll.
        EXPECT_TRUE(after.substr(648 * 128) == before.substr(648 * 128));
    }
}

TEST(FuelReports, WithoutFuelQueEveryReportIsEmptyAndNothingIsMade) {
    // start_fuel is not called, so there is no FUEL.QUE when the reports are asked for.
    FuelSite site;
    for (int number : {70, 71, 72, 80, 83}) {
        const auto frames = site.report(number);
        ASSERT_EQ(frames.size(), 2u) << number;  // the heading frame and the end frame
        EXPECT_EQ(frames[1][0], 3);
    }
    // A roll asked for by a terminal is still answered with one frame although there is nothing to
    // clear; the direct call below stays silent.
    EXPECT_EQ(site.report(90).size(), 1u);
    site.business->fuel.report_fuel_products(91);
    EXPECT_TRUE(site.sent_since().empty());
    EXPECT_FALSE(std::filesystem::exists(site.pos("FUEL.QUE")));
}

}  // namespace fuel_report_tests
}  // namespace pos::biz
