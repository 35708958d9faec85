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
        for (auto l : lines) access_record_table(tables, kTableWrite, k++, 6, l.data());
        access_record_table(tables, kTableWrite, k, 6, close.data());
    }
    fs::path order_file(const std::string& name) const { return site.path() / "C/POS" / name; }
    void young_file(const std::string& name, std::time_t age = 60) {
        site.write("C/POS/" + name, "x");
        set_mtime(order_file(name), clock.now() - age);
    }
    std::string recent_slot(int n) {
        return std::string(reinterpret_cast<const char*>(log.recent_orders().data()) + 20 * n, 20);
    }

    FileOpsEnv log_env = env();
    RecordTable tables;
    COrderLog log{log_env, tables};
};

TEST_F(OrderLogTest, AFileADayOldGoesAtTheScanAndOneASecondYoungerStays) {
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
    log.WriteOrderFile(3);
    const std::string expected =
        std::string(reinterpret_cast<const char*>(closing('K', "0042", "001234").data()), 128) +
        std::string(128, '1') + std::string(128, '2') + std::string(128, '3');
    EXPECT_EQ(site.read("C/POS/ORDK0042.ord"), expected);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"ORDK0042.ord"}));
    EXPECT_EQ(recent_slot(0), "ORDK0042.ord 001234 ");
    EXPECT_EQ(recent_slot(1), std::string(20, ' '));
}

TEST_F(OrderLogTest, AnOrderWrittenTwiceReplacesItsFileAndIsListedTwiceSoItsFileOutlivesTheFirstName) {
    put_order({line('a')}, closing('K', "0042", "001234"));
    log.WriteOrderFile(1);
    put_order({line('b'), line('c')}, closing('K', "0042", "001234"));
    log.WriteOrderFile(2);
    EXPECT_EQ(site.read("C/POS/ORDK0042.ord").size(), 3u * 128);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"ORDK0042.ord", "ORDK0042.ord"}));
    // 99 more orders push the first name out; the file is still named by the second.
    for (int n = 0; n < 99; ++n) {
        char four[8];
        std::snprintf(four, sizeof four, "%04d", n);
        put_order({line('x')}, closing('M', four, "000001"));
        log.WriteOrderFile(1);
    }
    ASSERT_EQ(log.names().size(), 100u);
    EXPECT_EQ(log.names().front(), "ORDK0042.ord");
    EXPECT_TRUE(fs::exists(order_file("ORDK0042.ord")));
    // One more drops the second name too, and the file with it.
    put_order({line('x')}, closing('M', "0099", "000001"));
    log.WriteOrderFile(1);
    EXPECT_FALSE(fs::exists(order_file("ORDK0042.ord")));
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
    EXPECT_EQ(recent_slot(8), "ORDD0008.ord 001008 ");
    EXPECT_EQ(recent_slot(9), std::string(20, ' '));
    EXPECT_EQ(log.names().size(), 10u);
}

TEST_F(OrderLogTest, ANameThatIsNoFileNameIsRefusedAndAFileThatCannotBeWrittenLeavesTheListAsItWas) {
    put_order({line('x')}, closing('/', "0001", "000001"));
    log.WriteOrderFile(1);
    put_order({line('x')}, closing('A', "..\\x", "000001"));
    log.WriteOrderFile(1);
    EXPECT_TRUE(log.names().empty());
    EXPECT_EQ(recent_slot(0), std::string(20, ' '));
    faults.fail_after_bytes(100);
    put_order({line('x')}, closing('A', "0001", "000002"));
    log.WriteOrderFile(1);
    EXPECT_TRUE(log.names().empty());
    EXPECT_FALSE(fs::exists(order_file("ORDA0001.ord")));
    EXPECT_EQ(recent_slot(0), "ORDA0001.ord 000002 ");
}

TEST_F(OrderLogTest, PositionAndNames) {
    EXPECT_EQ(log.StepPosition(0), 1);
    std::string name;
    EXPECT_EQ(log.GetNameAtPosition(&name), 0);
    put_order({line('x')}, closing('A', "0001", "000001"));
    log.WriteOrderFile(1);
    EXPECT_EQ(log.StepPosition(0), 1);
    EXPECT_EQ(log.GetNameAtPosition(&name), 1);
    EXPECT_EQ(name, "ORDA0001.ord");
    EXPECT_EQ(log.StepPosition(1), 1);  // just past the last name
    EXPECT_EQ(log.GetNameAtPosition(&name), 0);
    EXPECT_EQ(log.StepPosition(1), 0);
}

}  // namespace
}  // namespace pos::shell
