// Report 21 against definition files written by hand: the variants' files and looks, the
// sources (departments, counters, order totals, fuel), the levels, the ratio, the
// comma-separated form and the missing file.
#include <gtest/gtest.h>

#include "fileserver/business/reports/user_report.h"
#include "fileserver/business/reports/tests/report_site.h"

namespace pos::biz::testing {

namespace {

// Ten digits as five bytes of packed decimal.
std::string bcd(const char* ten_digits) {
    std::string out;
    for (int i = 0; i < 10; i += 2) out += static_cast<char>((ten_digits[i] - '0') << 4 | (ten_digits[i + 1] - '0'));
    return out;
}

// A DEPT0.QUE record: number, sales, units, frequency (ten digits each, three implied decimals).
std::string dept_record(int number, const char* sales, const char* units, const char* frequency) {
    std::string r;
    r += static_cast<char>(number & 0xFF);
    r += static_cast<char>(number >> 8);
    return r + bcd(sales) + bcd(units) + bcd(frequency) + std::string(12, '\0');
}

const std::string kRule = " " + std::string(39, '-');

class UserReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<DbRecord> records = queues::testing::fixture_records();
        DbRecord counters("17801");
        counters.u16(22 + 2 * (119 - 101), 1500).u16(22 + 2 * (158 - 101), static_cast<std::uint16_t>(-250));
        records.push_back(counters);
        records.push_back(DbRecord("17800").u16(22 + 2 * (119 - 101), 42));
        site.create_db(records);
        site.root.write("C/Pos/DEPT0.QUE", dept_record(1005, "0000123450", "0000003000", "0000002000") +
                                               dept_record(1001, "0000010000", "0000007000", "0000001000") +
                                               dept_record(1002, "0000020000", "0000003000", "0000001000") +
                                               dept_record(2001, "0000030000", "0000001000", "0000001000") +
                                               dept_record(19999, "0000001250", "0000002500", "0000004560"));
        ASSERT_TRUE(site.routines->departments().open_dept_file());
    }
    std::vector<std::string> report(const std::string& file, const std::string& definition, int server) {
        site.root.write("C/Pos/" + file, definition);
        site.request(5, 21, server);
        std::vector<std::string> lines = site.lines();
        while (!lines.empty() && lines.back() == blanks(40)) lines.pop_back();
        return lines;
    }
    static std::string pad(std::string s) {
        s.resize(40, ' ');
        return s;
    }
    ReportSite site;
};

// The definition of the department example: sales of 1005 with two decimals in slot 1, the line
// kept open; its units with three decimals in slot 2, printed.
const std::string kDepartmentExample = "100211 1005 DEPT 1005\r\n"
                                       "140302 1005 NOT SHOWN\r\n";

TEST_F(UserReportTest, VariantThreeReadsItsFileAndStartsWithARule) {
    EXPECT_EQ(report("RPT21C.DAT", kDepartmentExample, 3),
              (std::vector<std::string>{blanks(40), kRule, pad(" DEPT 1005      123.45   3.000")}));
}

TEST_F(UserReportTest, VariantSevenGivesCommaSeparatedLinesWithoutTheRule) {
    EXPECT_EQ(report("RPT21G.DAT", kDepartmentExample, 7),
              (std::vector<std::string>{pad(" DEPT 1005,  123.45,   3.000,0")}));
    // Variants 0, 10 and 11 or more read RPT21.DAT; 10 is comma-separated too.
    EXPECT_EQ(report("RPT21.DAT", kDepartmentExample, 10), (std::vector<std::string>{pad(" DEPT 1005,  123.45,   3.000,0")}));
    EXPECT_EQ(report("RPT21.DAT", kDepartmentExample, 256 + 12),
              (std::vector<std::string>{blanks(40), kRule, pad(" DEPT 1005      123.45   3.000")}));
}

// Levels: three departments added, their sum printed and cleared by command 3; command 2 of the
// cleared level then writes nothing, so the line keeps its own text there.
TEST_F(UserReportTest, PrintAndClearALevel) {
    const std::string definition = "100201 1001 A\n"
                                   "100201 1002 B\n"
                                   "100201 2001 C\n"
                                   "310201      SUM\n"
                                   "210201      AGAIN XXXXXXXXXXXXXXXXXXXXXXXXXX\n";
    EXPECT_EQ(report("RPT21A.DAT", definition, 1), (std::vector<std::string>{
                                                       blanks(40),
                                                       kRule,
                                                       pad(" A               10.00"),
                                                       pad(" B               20.00"),
                                                       pad(" C               30.00"),
                                                       pad(" SUM             60.00"),
                                                       pad(" AGAIN XXXXXXXXXXXXXXXXXXXXXXXXXX"),
                                                   }));
}

// The ratio: 7.000 over 3.000 with two decimals is 2.33 in slot 1; a negative value is added
// negated; slot digit 0 is slot 3.
TEST_F(UserReportTest, RatioAndNegatedValues) {
    const std::string definition = "140310 1001 RATIO\n"
                                   "140312 1002\n"
                                   "5  200\n"
                                   "101201 1005 MINUS\n";
    EXPECT_EQ(report("RPT21B.DAT", definition, 2), (std::vector<std::string>{
                                                       blanks(40),
                                                       kRule,
                                                       pad(" RATIO            2.33   3.000     7.000"),
                                                       pad(" MINUS         -123.45"),
                                                   }));
}

// The other sources, each on a line of its own: the counters of "17801" and "17800", the order
// totals, the fuel counters of FUEL.QUE, and numbers out of range.
TEST_F(UserReportTest, CountersOrderTotalsAndFuel) {
    std::string fuel(20 * 128, ' ');
    // Dispenser 2, product 3 is record 12; field '5' is the counter at byte 32.
    const std::size_t at = 11 * 128 + 32;
    fuel[at] = 12;
    fuel[at + 1] = fuel[at + 2] = fuel[at + 3] = 0;
    fuel[at + 4] = static_cast<char>(345 & 0xFF);
    fuel[at + 5] = static_cast<char>(345 >> 8);
    site.root.write("C/Pos/FUEL.QUE", fuel);
    struct Case {
        std::string line;
        std::string shown;  // slot 1, columns 14-21
    };
    // The text of a line reaches slot 1 (columns 14-21) from its 14th character on.
    auto untouched = [](const std::string& head) { return head + std::string(13 - (head.size() - 12), ' ') + "XXXXXXXX"; };
    const Case cases[] = {
        {"110301 1119 C119", "   1.500"},
        {"110301 0119 C119 OF 17800", "    .042"},
        {"110301 1158 C158", "   -.250"},
        {untouched("110301 1118 C118"), "XXXXXXXX"},
        {"120201    1 CHANGE", "    1.25"},
        {"120201    2 TIPS", "    2.50"},
        {"120201    3 TAX", "    4.56"},
        {"130301 0235 FUEL", "  12.345"},
        {untouched("130301 0035 DISP 00"), "XXXXXXXX"},
        {untouched("130301 7335 DISP 73"), "XXXXXXXX"},
        {untouched("130301 0205 PROD 0"), "XXXXXXXX"},
        {untouched("130301 023X FIELD X"), "XXXXXXXX"},
        {untouched("100201 1999 NO DEPT"), "XXXXXXXX"},
    };
    std::string definition;
    for (const Case& c : cases) definition += c.line + "\n";
    std::vector<std::string> lines = report("RPT21A.DAT", definition, 1);
    ASSERT_EQ(lines.size(), 2 + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[2 + i].substr(14, 8), cases[i].shown) << cases[i].line;
}

TEST(CommaSeparated, RangesKeepLeadingBlanksAndEmptyOnesShowZero) {
    struct Case {
        const char* name, *first, *second, *third, *fourth;
        std::string csv;
    };
    const Case cases[] = {
        {"all four", " NAME", "   12.00", "   3.000", "    45.000", " NAME,   12.00,   3.000,   45.000"},
        {"first and third blank", "", "   12.00", "", "    45.000", ",   12.00,0,   45.000"},
        {"all blank", "", "", "", "", ",0,0,0"},
    };
    for (const Case& c : cases) {
        ReportLine l;
        l.put(0, c.first).put(14, c.second).put(22, c.third).put(30, c.fourth);
        comma_separated_line(l);
        EXPECT_EQ(std::string(l.view()), c.csv + blanks(40 - c.csv.size())) << c.name;
    }
}

// A missing definition file: the short report and two log lines, the request's bytes only as
// far as they were received.
TEST_F(UserReportTest, AMissingDefinitionFileIsReportedAndLogged) {
    platform::put_u16(site.ctx->message + 4, 12);
    platform::put_u16(site.ctx->message + 6, 2000);
    site.ctx->message_length = 12;
    site.request(5, 21, 4);
    std::vector<std::string> lines = site.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], kRule);
    EXPECT_EQ(lines[1], pad(" RPT21D.DAT Def File Not Found"));
    EXPECT_EQ(lines[2], kRule);
    EXPECT_TRUE(site.logged("Message Type: 12, Len: 2000, Msg: [<15><00><04><00>]"));
    EXPECT_TRUE(site.logged("Error Opening Report 21 Data File: RPT21D.DAT"));
}

}  // namespace

}  // namespace pos::biz::testing
