// The order file log: ageing at start-up, the list of 100 names, the files' layout and the table
// of recent orders.
#include "terminal/shell/files/order_file_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "terminal/shell/files/tests/file_ops_fixture.h"

namespace pos::shell {
namespace {

namespace fs = std::filesystem;
using testing::set_mtime;

// The order's closing record: byte 15 the name's letter, bytes 0-3 its four characters, bytes
// 20-25 the order number.
std::vector<std::uint8_t> closing(char letter, const char* four, const char* order) {
    // The letter and the four characters together make the file name: 'K' and "0042" give
    // ORDK0042.ord. The copies take exactly 4 and 6 bytes, so both strings must be at least that
    // long.
    std::vector<std::uint8_t> r(128, ' ');
    std::memcpy(r.data(), four, 4);
    r[15] = static_cast<std::uint8_t>(letter);
    std::memcpy(r.data() + 20, order, 6);
    return r;
}

std::vector<std::uint8_t> line(char c) {
    return std::vector<std::uint8_t>(128, static_cast<std::uint8_t>(c));
}

class OrderLogTest : public testing::FileOpsTest {
  protected:
    OrderLogTest() { site.mkdir("C/POS"); }
    // Table 6: the order's n lines in records 1..n and its closing record in n + 1.
    void put_order(const std::vector<std::vector<std::uint8_t>>& lines, std::vector<std::uint8_t> close) {
        int k = 1;
        // l is a copy, so the table call works on a buffer of its own and not on the caller's
        // const line.
        for (auto l : lines) access_record_table(tables, kTableWrite, k++, 6, l.data());
        // k is now one past the last line. WriteOrderFile(n) gets only the number of lines, so the
        // closing record has to stand at n + 1.
        access_record_table(tables, kTableWrite, k, 6, close.data());
    }
    fs::path order_file(const std::string& name) const { return site.path() / "C/POS" / name; }
    // The age is set against the test's clock, not the real time, so the ageing rule can be tested
    // to the second.
    void young_file(const std::string& name, std::time_t age = 60) {
        site.write("C/POS/" + name, "x");
        set_mtime(order_file(name), clock.now() - age);
    }
    // The table is one block of 20-byte slots without terminators, counted here from 0: a
    // 12-character name, a space, the 6-digit order number and a space.
    std::string recent_slot(int n) {
        return std::string(reinterpret_cast<const char*>(log.recent_orders().data()) + 20 * n, 20);
    }

    // Members are built in the order of their declaration, and log is constructed from log_env and
    // tables, so both have to stay above it.
    FileOpsEnv log_env = env();
    RecordTable tables;
    COrderLog log{log_env, tables};
};

TEST_F(OrderLogTest, AFileADayOldGoesAtTheScanAndOneASecondYoungerStays) {
    // 86400 seconds is exactly one day: a file goes as soon as it reaches that age, while 86399
    // still keeps it.
    young_file("ORDA0001.ord", 86400);
    young_file("ORDB0002.ord", 86399);
    young_file("ORDC0003.ORD", 10);
    site.write("C/POS/other.txt", "not an order file");
    log.ScanOrderFiles();
    EXPECT_FALSE(fs::exists(order_file("ORDA0001.ord")));
    EXPECT_TRUE(fs::exists(order_file("ORDB0002.ord")));
    EXPECT_EQ(log.names(), (std::vector<std::string>{"ORDB0002.ord", "ORDC0003.ORD"}));
    EXPECT_TRUE(fs::exists(site.path() / "C/POS/other.txt"));
}

TEST_F(OrderLogTest, WithAHundredAndOneYoungFilesTheScanKeepsAHundredAndDeletesTheFirstInNameOrder) {
    // The files are made from 100 down to 0 and all get the same age, so the loss of ORDA0000
    // shows that the order of the names decides, not that of creation.
    for (int n = 100; n >= 0; --n) {
        char name[16];
        std::snprintf(name, sizeof name, "ORDA%04d.ord", n);
        young_file(name);
    }
    log.ScanOrderFiles();
    ASSERT_EQ(log.names().size(), 100u);
    EXPECT_EQ(log.names().front(), "ORDA0001.ord");
    EXPECT_EQ(log.names().back(), "ORDA0100.ord");
    EXPECT_FALSE(fs::exists(order_file("ORDA0000.ord")));
    EXPECT_TRUE(fs::exists(order_file("ORDA0001.ord")));
}

TEST_F(OrderLogTest, AnOrderFileHoldsTheClosingRecordThenItsLines) {
    put_order({line('1'), line('2'), line('3')}, closing('K', "0042", "001234"));
    // The argument is the number of lines without the closing record, which is read from record 4
    // here but written first in the file.
    log.WriteOrderFile(3);
    const std::string expected =
        std::string(reinterpret_cast<const char*>(closing('K', "0042", "001234").data()), 128) +
        std::string(128, '1') + std::string(128, '2') + std::string(128, '3');
    EXPECT_EQ(site.read("C/POS/ORDK0042.ord"), expected);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"ORDK0042.ord"}));
    EXPECT_EQ(recent_slot(0), "ORDK0042.ord 001234 ");
    EXPECT_EQ(recent_slot(1), std::string(20, ' '));
}

// A check line of 128 characters: '1' at column 9, the text from column 37, the line type at
// column 80.
std::vector<std::uint8_t> check_line(const std::string& from_37, char type) {
    // Columns count from 1 and indexes from 0, so column 9 is l[8], column 37 is l[36] and column
    // 80 is l[79]. The replacement covers as many characters as it inserts, so the line stays at
    // 128.
    std::string l(128, ' ');
    l[8] = '1';
    l.replace(36, from_37.size(), from_37);
    l[79] = type;
    return std::vector<std::uint8_t>(l.begin(), l.end());
}

std::string text_of(const std::vector<std::uint8_t>& r) {
    return std::string(r.begin(), r.end());
}

TEST_F(OrderLogTest, CardNumbersAreWrittenWithTheirLastFourDigitsOnly) {
    struct Case {
        std::string line;  // columns 37 on
        char type;
        std::string written;
    };
    const Case cases[] = {
        {"VISA     4111111111111111   16.05   16.05", '6', "VISA     xxxxxxxxxxxx1111   16.05   16.05"},
        {"DEBIT    5500000000000004    9.00    9.00", '4', "DEBIT    xxxxxxxxxxxx0004    9.00    9.00"},
        {"AMEX     378282246310005     4.00    4.00", '6', "AMEX     xxxxxxxxxxx0005     4.00    4.00"},
        // A check tender ('C' at column 45) and an item line keep their text.
        {"CHECK   C000123456789       5.00    5.00", '6', "CHECK   C000123456789       5.00    5.00"},
        {"BURGER   1234567890123456    1.00    8.95", ' ', "BURGER   1234567890123456    1.00    8.95"},
    };
    std::vector<std::vector<std::uint8_t>> lines;
    for (const Case& c : cases) lines.push_back(check_line(c.line, c.type));
    put_order(lines, closing('K', "0043", "001235"));
    log.WriteOrderFile(static_cast<int>(std::size(cases)));
    const std::string file = site.read("C/POS/ORDK0043.ord");
    // The file has one record more than there are cases because the closing record comes first,
    // which is also why case i is compared at record i + 1.
    ASSERT_EQ(file.size(), 128u * (std::size(cases) + 1));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<std::uint8_t> expected = check_line(cases[i].written, cases[i].type);
        EXPECT_EQ(file.substr(128 * (i + 1), 128), text_of(expected)) << cases[i].line;
    }
    // The engine's own lines stay as they were.
    std::vector<std::uint8_t> kept(128);
    access_record_table(tables, kTableRead, 1, 6, kept.data());
    EXPECT_EQ(text_of(kept), text_of(check_line(cases[0].line, '6')));
}

TEST_F(OrderLogTest, AnOrderWrittenTwiceReplacesItsFileAndIsListedTwiceSoItsFileOutlivesTheFirstName) {
    put_order({line('a')}, closing('K', "0042", "001234"));
    log.WriteOrderFile(1);
    put_order({line('b'), line('c')}, closing('K', "0042", "001234"));
    log.WriteOrderFile(2);
    EXPECT_EQ(site.read("C/POS/ORDK0042.ord").size(), 3u * 128);
    // The list does not merge equal names. A file is deleted only when the last entry that names
    // it is dropped.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"ORDK0042.ord", "ORDK0042.ord"}));
    // 99 more orders push the first name out; the file is still named by the second.
    for (int n = 0; n < 99; ++n) {
        char four[8];
        std::snprintf(four, sizeof four, "%04d", n);
        put_order({line('x')}, closing('M', four, "000001"));
        log.WriteOrderFile(1);
    }
    // 2 + 99 names are one over the limit of 100, so just the older ORDK0042.ord entry has been
    // dropped.
    ASSERT_EQ(log.names().size(), 100u);
    EXPECT_EQ(log.names().front(), "ORDK0042.ord");
    EXPECT_TRUE(fs::exists(order_file("ORDK0042.ord")));
    // One more drops the second name too, and the file with it.
    put_order({line('x')}, closing('M', "0099", "000001"));
    log.WriteOrderFile(1);
    EXPECT_FALSE(fs::exists(order_file("ORDK0042.ord")));
    // ORDM0000 is now the oldest name of a full list, so the next order written would push it out.
    EXPECT_TRUE(fs::exists(order_file("ORDM0000.ord")));
}

TEST_F(OrderLogTest, ATenthRecentOrderIsWrittenButGetsNoSlot) {
    for (int n = 0; n < 10; ++n) {
        char four[8];
        char order[8];
        std::snprintf(four, sizeof four, "%04d", n);
        std::snprintf(order, sizeof order, "%06d", 1000 + n);
        put_order({line('x')}, closing('D', four, order));
        log.WriteOrderFile(1);
    }
    EXPECT_TRUE(fs::exists(order_file("ORDD0009.ord")));
    // Nine slots are filled, 0 to 8, and the ninth order carries number 1000 + 8. The tenth leaves
    // the table as it is, though its file and its list entry are made.
    EXPECT_EQ(recent_slot(8), "ORDD0008.ord 001008 ");
    EXPECT_EQ(recent_slot(9), std::string(20, ' '));
    EXPECT_EQ(log.names().size(), 10u);
}

TEST_F(OrderLogTest, ANameThatIsNoFileNameIsRefusedAndAFileThatCannotBeWrittenLeavesTheListAsItWas) {
    // '/' and the backslash in "..\x" are path separators, so a name built from them could point
    // outside the order folder. The refusal comes before the list and the recent orders are
    // changed.
    put_order({line('x')}, closing('/', "0001", "000001"));
    log.WriteOrderFile(1);
    put_order({line('x')}, closing('A', "..\\x", "000001"));
    log.WriteOrderFile(1);
    EXPECT_TRUE(log.names().empty());
    EXPECT_EQ(recent_slot(0), std::string(20, ' '));
    // The file would take 256 bytes, a closing record and one line, so the failure falls in the
    // middle of the writing. No partial file may remain under the order's name.
    faults.fail_after_bytes(100);
    put_order({line('x')}, closing('A', "0001", "000002"));
    log.WriteOrderFile(1);
    EXPECT_TRUE(log.names().empty());
    EXPECT_FALSE(fs::exists(order_file("ORDA0001.ord")));
    // The slot is filled even though the write failed, so an entry among the recent orders does
    // not prove that its file exists.
    EXPECT_EQ(recent_slot(0), "ORDA0001.ord 000002 ");
}

TEST_F(OrderLogTest, PositionAndNames) {
    // A step of 0 is accepted even on an empty list, where no name can be fetched yet.
    EXPECT_EQ(log.StepPosition(0), 1);
    std::string name;
    EXPECT_EQ(log.GetNameAtPosition(&name), 0);
    put_order({line('x')}, closing('A', "0001", "000001"));
    log.WriteOrderFile(1);
    EXPECT_EQ(log.StepPosition(0), 1);
    EXPECT_EQ(log.GetNameAtPosition(&name), 1);
    EXPECT_EQ(name, "ORDA0001.ord");
    // The position may stand one past the last name, where GetNameAtPosition returns 0. A further
    // step forward is refused with 0.
    EXPECT_EQ(log.StepPosition(1), 1);  // just past the last name
    EXPECT_EQ(log.GetNameAtPosition(&name), 0);
    EXPECT_EQ(log.StepPosition(1), 0);
}

}  // namespace
}  // namespace pos::shell
