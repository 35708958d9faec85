// DEPT0.QUE and report 09: the record bytes posting leaves, the order totals record, the file's
// repair of a torn last record, and the report's class blocks, written out from the layouts.
#include <gtest/gtest.h>

#include "fileserver/business/reports/dept_report.h"
#include "fileserver/business/reports/tests/report_site.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::biz::testing {

namespace {

using queues::testing::Rec;

// Builds an item line with the units in byte 28 and the department in bytes 98-101; the tests
// below vary just these and the amount.
Rec dept_line(std::string_view department, char units, std::string_view amount8) {
    Rec r = queues::testing::item_line("001001", "00101", amount8);
    r.set(28, units).at(98, department);
    return r;
}

// Appends byte by byte so that zeros stay in the string; a string built from a plain literal would
// end at the first zero.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

class DeptTest : public ::testing::Test {
protected:
    // The posting state must be live before mode 0 is called, because in the replay state mode 0
    // leaves DEPT0.QUE closed and later postings would write nothing.
    void SetUp() override {
        site.create_db();
        site.ctx->posting_state = queues::kPostingLive;
        std::memcpy(site.ctx->order.header, queues::testing::order_header("001001").b.data(), 128);
        dept().update_dept_que(0, nullptr);
    }
    DeptTotals& dept() { return site.routines->departments(); }
    std::string file() { return site.file("DEPT0.QUE"); }

    ReportSite site;
};

struct LineCase {
    const char* department;
    int number;
};

// The first byte gives the class and the other three the number within it. In these cases a class
// such as 3 or blank falls back to 1, and a number of 0, over 99 or with a letter becomes 100:
// "2000" gives 2100 and "9150" gives 9100. A blank inside the number counts as 0, so "1 07" gives
// 1007.
TEST_F(DeptTest, ClassAndNumberOfALine) {
    const LineCase cases[] = {{"1005", 1005}, {"3005", 1005}, {"2000", 2100}, {"9150", 9100}, {"2099", 2099},
                              {"9001", 9001}, {"    ", 1100}, {"1 07", 1007}, {"1A07", 1100}};
    for (const LineCase& c : cases) {
        Rec r = dept_line(c.department, '1', "    1.00");
        EXPECT_EQ(line_department(r.b.data()), c.number) << c.department;
    }
    // A tender is counted with the receipts (class 9) whatever its item index says; a paid-out
    // (97xxx) and the gratuity charge (99998) keep the class of their bytes 98-101.
    const struct {
        const char* item;
        const char* department;
        int number;
    } tenders[] = {{"91101", "0012", 9012}, {"92101", "1005", 9005}, {"93101", "0450", 9100},
                   {"97113", "0012", 1012}, {"99998", "0012", 1012}};
    // Items 91101, 92101 and 93101 force class 9 but keep the number rule: "1005" gives 9005,
    // while "0450" is over 99 and gives 9100. The last two items keep their class byte '0', which
    // falls back to class 1.
    for (const auto& t : tenders) {
        Rec r = dept_line(t.department, '1', "    1.00");
        r.at(30, t.item);
        EXPECT_EQ(line_department(r.b.data()), t.number) << t.item;
    }
}

// A record starts with the department number, low byte first (0x07D1 is 2001), then three packed
// decimal fields of five bytes with three decimals: amount, units, lines. With 12 zero bytes after
// them it is 17 + 12 = 29 bytes long. The third posting adds to the first record, 3.50 + 1.25 =
// 4.750, and appends nothing.
TEST_F(DeptTest, PostingWritesRecordsInOrderOfFirstUse) {
    dept().update_dept_que(1, dept_line("2001", '2', "    3.50").b.data());
    dept().update_dept_que(1, dept_line("1005", '1', "   10.00").b.data());
    dept().update_dept_que(1, dept_line("2001", '1', "    1.25").b.data());
    // 2001: 4.75 (47500 / 10 = cents x 10), 3 units, 2 lines; 1005: 10.00, 1 unit, 1 line.
    EXPECT_EQ(file(), bytes({0xD1, 0x07, 0, 0, 0, 0x47, 0x50, 0, 0, 0, 0x30, 0x00, 0, 0, 0, 0x20, 0x00}) +
                          std::string(12, '\0') +
                          bytes({0xED, 0x03, 0, 0, 0x01, 0x00, 0x00, 0, 0, 0, 0x10, 0x00, 0, 0, 0, 0x10, 0x00}) +
                          std::string(12, '\0'));
}

// Record 19999 (0x4E1F) uses the same three fields for change, tips and tax. Tips are gathered
// from the card lines in mode 1 and reach the record when mode 2 posts the header.
TEST_F(DeptTest, EndOfOrderPostsChangeTipsAndTaxToTheOrderTotals) {
    // A card line with a 3.00 tip, then the header: change 1.50 at 69-76, tax 1.20 at 53-60.
    Rec card = queues::testing::card_line("001001", "   20.00", "    3.00");
    card.at(98, "9001");
    dept().update_dept_que(1, card.b.data());
    Rec header = queues::testing::order_header("001001");
    header.at(53, "    1.20").at(69, "    1.50");
    dept().update_dept_que(2, header.b.data());
    DeptRecord r;
    ASSERT_TRUE(dept().read_dept_record(19999, r));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r), 17),
              bytes({0x1F, 0x4E, 0, 0, 0, 0x15, 0x00, 0, 0, 0, 0x30, 0x00, 0, 0, 0, 0x12, 0x00}));
    // The accumulator starts again: the next order adds no tips.
    dept().update_dept_que(2, header.b.data());
    ASSERT_TRUE(dept().read_dept_record(19999, r));
    // Bytes 7-11 are the tips: still 3.000 after the second header, so the 3.00 was not added
    // twice.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 7), 5), bytes({0, 0, 0, 0x30, 0x00}));
    EXPECT_FALSE(dept().read_dept_record(19998, r));
}

// Mode 3 closes the file. In the replay state neither mode 0 nor mode 1 opens it again, so lines
// read back from the queue can't be counted a second time.
TEST_F(DeptTest, TheReplayOfTheQueueLeavesTheFileAlone) {
    dept().update_dept_que(3, nullptr);
    site.ctx->posting_state = queues::kPostingReplay;
    dept().update_dept_que(0, nullptr);
    dept().update_dept_que(1, dept_line("1005", '1', "   10.00").b.data());
    EXPECT_FALSE(dept().is_open());
    EXPECT_EQ(file(), "");
}

// A record torn by a crash is not indexed and the next new department takes its place, so the
// records after it stay at multiples of 29.
TEST_F(DeptTest, ATornLastRecordIsWrittenOver) {
    dept().update_dept_que(1, dept_line("1005", '1', "   10.00").b.data());
    // The file is closed before the test appends to it, so that the next mode 0 builds its index
    // from the damaged bytes.
    dept().update_dept_que(3, nullptr);
    // Now 29 + 10 = 39 bytes, which is one whole record and a part of one.
    site.root.write("C/Pos/DEPT0.QUE", file() + std::string(10, '\x77'));
    dept().update_dept_que(0, nullptr);
    ASSERT_EQ(dept().entries().size(), 1u);
    dept().update_dept_que(1, dept_line("2001", '1', "    1.00").b.data());
    // Department 2001 goes to offset 29, over the ten torn bytes, and ends at 58. Appended at
    // offset 39 it would have made the file 68 bytes long.
    EXPECT_EQ(file().size(), 58u);
    DeptRecord r;
    ASSERT_TRUE(dept().read_dept_record(2001, r));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r), 7), bytes({0xD1, 0x07, 0, 0, 0, 0x10, 0x00}));
    ASSERT_TRUE(dept().read_dept_record(1005, r));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r), 7), bytes({0xED, 0x03, 0, 0, 0x01, 0x00, 0x00}));
}

// The fault is set after the file is open, so it strikes the record write itself. The index must
// stay empty, or it would name a record that the file does not hold.
TEST(DeptFile, AShortWriteIsLoggedAndTheDepartmentNotPosted) {
    testsupport::FaultFileSystem faults;
    ReportSite site(faults);
    site.create_db();
    site.ctx->posting_state = queues::kPostingLive;
    DeptTotals& dept = site.routines->departments();
    dept.update_dept_que(0, nullptr);
    faults.fail_after_writes(0);
    dept.update_dept_que(1, dept_line("1005", '1', "   10.00").b.data());
    EXPECT_TRUE(site.logged("[update_dept_que] Short write of department 1005"));
    faults.heal();
    EXPECT_EQ(dept.entries().size(), 0u);
}

TEST(DeptFile, AFileThatCannotBeOpenedIsShown) {
    ReportSite site;
    site.create_db();
    site.ctx->posting_state = queues::kPostingLive;
    // A directory in the file's place makes the open fail.
    site.root.mkdir("C/Pos/DEPT0.QUE");
    site.routines->departments().update_dept_que(0, nullptr);
    EXPECT_EQ(site.status.count(queues::kErrorText, "Cannot create/open DEPT0.QUE-2"), 1);
}

struct FormatCase {
    std::vector<int> field;
    int width, decimals, point, setting;
    const char* shown;
};

// The ten digits have three decimals, and a negative value is held as its ten's complement:
// 9999996500 stands for 3500 below zero, shown as -3.50. A value wider than the column loses its
// leading digits, as 1234567.890 does in nine places. With point 0 just the whole part appears.
// Setting 2 drops the point from two-decimal amounts, keeps it with three decimals, and ends a
// whole count with one.
TEST(DeptFormat, PackedValuesAsTheReportShowsThem) {
    const FormatCase cases[] = {
        {{0, 0, 0, 0x35, 0x00}, 9, 2, 1, 0, "     3.50"},
        {{0, 0, 0, 0x35, 0x00}, 9, 3, 1, 0, "    3.500"},
        {{0, 0, 0, 0x05, 0x00}, 9, 2, 1, 0, "      .50"},
        {{0x99, 0x99, 0x99, 0x65, 0x00}, 9, 2, 1, 0, "    -3.50"},
        {{0, 0, 0, 0x20, 0x00}, 4, 0, 1, 0, "   2"},
        {{0x99, 0x99, 0x99, 0x90, 0x00}, 4, 0, 1, 0, "  -1"},
        {{0x12, 0x34, 0x56, 0x78, 0x90}, 9, 2, 1, 0, "234567.89"},
        {{0, 0, 0, 0x35, 0x67}, 9, 2, 1, 0, "     3.56"},  // cut, not rounded
        {{0, 0, 0, 0x35, 0x00}, 9, 2, 0, 0, "        3"},
        // The site that shows amounts without a point.
        {{0, 0, 0, 0x35, 0x00}, 9, 2, 1, 2, "      350"},
        {{0, 0, 0, 0x35, 0x00}, 9, 3, 1, 2, "    3.500"},
        {{0, 0, 0, 0x20, 0x00}, 4, 0, 1, 2, "  2."},
    };
    for (const FormatCase& c : cases) {
        std::uint8_t field[5];
        for (int i = 0; i < 5; ++i) field[i] = static_cast<std::uint8_t>(c.field[static_cast<std::size_t>(i)]);
        std::string shown(static_cast<std::size_t>(c.width), ' ');
        format_bcd_field(field, shown.data(), c.width, c.decimals, c.point, c.setting);
        EXPECT_EQ(shown, c.shown) << c.shown;
    }
    // A zero value writes nothing at all, so a caller that wants blanks there must fill the field
    // beforehand, as the loop above does.
    std::uint8_t zero[5] = {};
    std::string untouched = "abcd";
    format_bcd_field(zero, untouched.data(), 4, 0, 1, 0);
    EXPECT_EQ(untouched, "abcd");
}

// Sales classes 1 and 2 close with the net, tax and gross block; the first receipts department
// (class 9) gives back the change; tips, change and the uncategorized line end the report.
TEST_F(DeptTest, ReportNineByClass) {
    dept().update_dept_que(1, dept_line("1005", '1', "   10.00").b.data());
    dept().update_dept_que(1, dept_line("1010", '2', "    5.00").b.data());
    dept().update_dept_que(1, dept_line("2001", '1', "    3.00").b.data());
    Rec card = queues::testing::card_line("001001", "   20.00", "    3.00");
    card.at(98, "9001");
    dept().update_dept_que(1, card.b.data());
    Rec header = queues::testing::order_header("001001");
    header.at(53, "    1.20").at(69, "    1.50");
    dept().update_dept_que(2, header.b.data());

    site.request(5, 9);
    const std::string rule = " " + std::string(39, '-');
    // The pieces add up to the 40 columns of a report line: 1 + 4 + 11 + 9 + 1 + 9 + 1 + 4.
    auto dept_line_text = [](const char* number, const char* sales, const char* units, const char* freq) {
        return std::string(" ") + number + blanks(11) + sales + " " + units + " " + freq;
    };
    const std::vector<std::string> expected = {
        " 09 Department    TOTALS                ",
        blanks(40),
        " Dept Descrption    Sales     Units Freq",
        rule,
        dept_line_text("1005", "    10.00", "    1.000", "   1"),
        dept_line_text("1010", "     5.00", "    2.000", "   1"),
        rule,
        " NET Sales" + blanks(6) + "    15.00" + " " + "    3.000" + " " + "   2",
        blanks(40),
        " TAX" + blanks(12) + "     1.20" + blanks(15),
        blanks(40),
        " GROSS Sales" + blanks(4) + "    16.20" + blanks(15),
        blanks(40),
        rule,
        dept_line_text("2001", "     3.00", "    1.000", "   1"),
        rule,
        // 20.00 tendered by card less 1.50 handed back in change: 18.50 kept.
        dept_line_text("9001", "    18.50", "    1.000", "   1"),
        rule,
        // 3.00 of class 2 and the 18.50 kept.
        " TOTAL Receipts" + blanks(1) + "    21.50" + blanks(15),
        rule,
        " Charged Tips" + blanks(3) + "     3.00" + blanks(15),
        rule,
        " Change" + blanks(9) + "     1.50" + blanks(15),
        rule,
        " Uncategorized" + blanks(26),
    };
    // Blank lines at the end are dropped before comparing, since they fill up the last frame and
    // are not part of the report's text.
    std::vector<std::string> lines = site.lines();
    while (!lines.empty() && lines.back() == blanks(40)) lines.pop_back();
    EXPECT_EQ(lines, expected);
    // The change was taken off for the report only.
    DeptRecord r;
    ASSERT_TRUE(dept().read_dept_record(9001, r));
    // The stored amount is still 20.000, although the report showed 18.50. Were the change taken
    // off in the file, each further run of the report would lower the receipts again.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 2), 5), bytes({0, 0, 0x02, 0x00, 0x00}));
}

}  // namespace
}  // namespace pos::biz::testing
