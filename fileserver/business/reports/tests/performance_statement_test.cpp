// The performance statements 05, 06 and 07 from flash totals put in by hand; the expected lines
// are written out column by column from the statement's layout.
#include <gtest/gtest.h>

#include "fileserver/business/reports/tests/report_site.h"
#include "fileserver/business/totals/tests/flash_group_record.h"

namespace pos::biz::testing {

namespace {

// Sales groups FOOD (key 1) and DRINKS (key 2), no adjustments, receipts VISA (key 92100).
class StatementTest : public ::testing::Test {
protected:
    // The group records must be in the vector before create_db, and flsram runs once the database
    // exists. Group record 1 holds the sales groups and 4 the receipts.
    void SetUp() override {
        auto records = queues::testing::fixture_records();
        records.push_back(group_record(1, {{1, "FOOD"}, {2, "DRINKS"}}));
        records.push_back(group_record(4, {{92100, "VISA"}}));
        site.create_db(records);
        site.routines->flsram();
    }
    // The same totals the site's reports read, so amounts added here show in the next request.
    FlashTotals& flash() { return site.business_totals->flash(); }

    ReportSite site;
};

// One blank and 39 dashes, a full line of 40.
const std::string kRule = " ---------------------------------------";

TEST_F(StatementTest, FacilityStatement) {
    // Units, then the amount and the forward amount, both in cents: 3 units and 125.00. The
    // leading 1 of the key ties it to group FOOD, as the 2 below does to DRINKS.
    flash().up_facil(1, "10001 ", 3, 12500, 0);
    // The forward amount 2.50 prints as "2." on this line, because the share is laid over its last
    // two places. The NET line has no share and shows it whole.
    flash().up_facil(1, "20001 ", 5, 37500, 250);
    // The 4 units of TAX are the customer count of the statement.
    flash().up_facil(1, "TAX   ", 4, 3000, 0);
    // Tips appear on the Chg Srv line and are summed with the tax under TAX, Etc.
    flash().up_facil(1, "TIPS  ", 0, 500, 0);
    flash().up_facil(1, "92100 ", 0, 40000, 0);
    flash().up_facil(1, "XSALE ", 0, 700, 0);
    flash().up_facil(1, "XTRAN ", 0, 300, 0);
    site.request(5, 5);
    std::string customers = " Customers  Avg $/C          Count      ";
    // The average per customer: 500.00 net sales over 4 customers is 125.00.
    customers.replace(19, 8, "  125.00");
    customers.replace(35, 5, "    4");
    // Columns: title 3-12, units 13-17, amounts 18-26 and 27-35, share 34-39 (over the second
    // amount's last two places).
    const std::vector<std::string> expected = {
        " 05 Performance STATEMENT by   FACILITY ",
        blanks(40),
        " SALES Group  Freq  $ Sales   FWD  % Sls",
        "   FOOD      " + std::string("    3") + "   125.00" + blanks(7) + "  25.0",
        "   DRINKS    " + std::string("    5") + "   375.00" + "     2." + "  75.0",
        "    Other    " + blanks(27),
        "     NET   Sales  " + std::string("   500.00") + "   2.50" + blanks(6),
        blanks(40),
        customers,
        blanks(40),
        " ======= X-Over      SERVER     Other   ",
        "    Tax      " + blanks(5) + "    30.00" + blanks(13),
        "    Chg Srv  " + blanks(5) + "     5.00" + blanks(13),
        "     TAX, Etc     " + std::string("    35.00") + blanks(13),
        blanks(40),
        "   VISA      " + blanks(5) + "   400.00" + blanks(13),
        "    Other    " + blanks(27),
        "     RECEIPTS     " + std::string("   400.00") + blanks(13),
        "   NET   Sales +  " + std::string("   500.00") + "     2.50" + blanks(4),
        "   Adjustments -  " + blanks(22),
        "   ADJ   Net      " + std::string("   500.00") + "     2.50" + blanks(4),
        "   TAX, Etc    +  " + std::string("    35.00") + blanks(13),
        "      TOTAL Due   " + std::string("   535.00") + "     2.50" + blanks(4),
        "      RECEIPTS    " + std::string("   400.00") + blanks(13),
        "         *        " + std::string("   135.00") + blanks(13),
        blanks(40),
        "    PAID Out " + blanks(27),
        "    PAID In  " + blanks(27),
        "         *" + blanks(30),
        blanks(40),
        kRule,
        "         OPEN " + blanks(4) + "   135.00" + blanks(13),
        "    X-Tender    " + blanks(2) + "     7.00" + blanks(13),
        "    X-Transfers " + blanks(2) + "     3.00" + blanks(13),
        "         Net Open" + blanks(1) + "   145.00" + blanks(13),
        kRule,
    };
    std::vector<std::string> lines = site.lines();
    while (!lines.empty() && lines.back() == blanks(40)) lines.pop_back();  // the end frame
    EXPECT_EQ(lines, expected);
}

// The third argument of the request picks the server, and the heading shows it in four digits.
// With a single group sold, its share is 100.0.
TEST_F(StatementTest, ServerStatementShowsTheServerNumber) {
    flash().up_serv(12, "10001 ", 1, 1000, 0);
    site.request(5, 6, 12);
    auto lines = site.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " 06 Performance STATEMENT   SERVER 0012 ");
    // The third line says Units where the facility statement says Freq.
    EXPECT_EQ(lines[2], " SALES Group Units  $ Sales   FWD  % Sls");
    EXPECT_EQ(lines[3], "   FOOD      " + std::string("    1") + "    10.00" + blanks(7) + " 100.0");
}

// The sale is added to location 1 and the statement asked for location 3, so an amount shown here
// would have come from the wrong location. The sales, receipts and total lines drop out, and the
// open block stays with blank amounts.
TEST_F(StatementTest, LocationWithoutTotalsHasHeaderEndAndRules) {
    flash().up_loc(1, "10001 ", 1, 1000, 0);
    site.request(5, 7, 3);
    auto lines = site.lines();
    while (!lines.empty() && lines.back() == blanks(40)) lines.pop_back();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         " 07 Performance STATEMENT Location 0003 ",
                         blanks(40),
                         " SALES Group Units  $ Sales   FWD  % Sls",
                         kRule,
                         "         OPEN " + blanks(26),
                         "    X-Tender    " + blanks(24),
                         "    X-Transfers " + blanks(24),
                         "         Net Open" + blanks(23),
                         kRule,
                     }));
}

// 3 000 000 cents times 1000 does not fit in 32 bits; the share must still be right.
TEST_F(StatementTest, LargeCategoriesGetTheirShare) {
    // The share is reckoned in tenths of a percent: 3,000,000 x 1000 is 3,000,000,000, above the
    // 32-bit limit of 2,147,483,647. Divided by the 6,000,000 of both groups it gives 500, printed
    // as 50.0.
    flash().up_facil(1, "10001 ", 1, 3000000, 0);
    flash().up_facil(1, "20001 ", 1, 3000000, 0);
    site.request(5, 5);
    auto lines = site.lines();
    ASSERT_GE(lines.size(), 5u);
    // The share fills the last six columns, from 34 on.
    EXPECT_EQ(lines[3].substr(34), "  50.0");
    EXPECT_EQ(lines[4].substr(34), "  50.0");
}

// The statement to a file: report 15 writes RP050314 (14 March), the same lines as text.
TEST_F(StatementTest, ReportFifteenGoesToTheFile) {
    // One sale is enough, as only the start and the end of the file are compared.
    flash().up_facil(1, "10001 ", 1, 1000, 0);
    site.request(5, 15);
    auto frames = site.frames();
    // The terminal gets just the end frame, marked 3; the lines themselves go to the file.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
    std::string file = site.file("RP050314");
    // Each line takes 42 bytes in the file, 40 characters with CR and LF, so this covers the first
    // three lines.
    EXPECT_EQ(file.substr(0, 42 * 3), " 05 Performance STATEMENT by   FACILITY \r\n" + blanks(40) + "\r\n" +
                                          " SALES Group  Freq  $ Sales   FWD  % Sls\r\n");
    // The closing rule is the very last text, with no filler bytes behind it.
    EXPECT_EQ(file.substr(file.size() - 42), kRule + "\r\n");
}

}  // namespace
}  // namespace pos::biz::testing
