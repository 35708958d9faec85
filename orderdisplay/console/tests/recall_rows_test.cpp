/*
 * Checks how RecallRows turns order headers into rows of text columns and keeps them sorted by
 * descending record number, at most a hundred of them. Each test fills a list through AddRecallRow
 * alone and reads the result back through rows().
 */
#include "orderdisplay/console/recall_rows.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "orderdisplay/console/tests/record_builder.h"

namespace pos::od {
namespace {

TEST(RecallRows, HandWorkedRows) {
    for (const auto& c : oracle::recall_row_cases) {
        SCOPED_TRACE(c.name);
        RecallRows list;
        bool added = list.AddRecallRow(testing::build_record(c.header));
        EXPECT_EQ(added, !c.columns.empty());
        // A case without columns stands for a header that must be refused, leaving the list empty.
        if (c.columns.empty()) {
            EXPECT_TRUE(list.rows().empty());
            continue;
        }
        // This stops the test before rows()[0] is read from a list that has no row.
        ASSERT_EQ(list.rows().size(), 1u);
        std::vector<std::string> got(list.rows()[0].columns.begin(), list.rows()[0].columns.end());
        EXPECT_EQ(got, c.columns);
    }
}

// Builds a header with one line (1 + 0). A closed one also gets '1' at byte 39 and a time at 122,
// which shows in the third column as "12:15" where an open order has "Open".
OrderRecord header_at(int number, const char* order, bool closed = false) {
    char low[8];
    std::snprintf(low, sizeof low, "%04d", number % 10000);
    std::vector<oracle::Field> fields = {
        {0, low},    {4, "1130"},  {8, "0"},    {15, std::to_string(number / 10000)},
        {20, order}, {102, "  1"}, {105, "  0"}};
    if (closed) {
        fields.push_back({39, "1"});
        fields.push_back({122, "1215"});
    }
    return testing::build_record({number, fields});
}

std::vector<std::string> first_columns(const RecallRows& list) {
    std::vector<std::string> out;
    for (const auto& r : list.rows()) out.push_back(r.columns[0]);
    return out;
}

// Higher record numbers stand above lower ones whatever the order they came in; a header that
// comes again gets a second row next to its first.
TEST(RecallRows, DescendingByRecordNumberWithRepeats) {
    RecallRows list;
    list.AddRecallRow(header_at(20, "000012"));
    list.AddRecallRow(header_at(12345, "000031"));
    list.AddRecallRow(header_at(7, "000003"));
    list.AddRecallRow(header_at(20, "000012", true));
    EXPECT_EQ(first_columns(list), (std::vector<std::string>{"12345 000031       ", "00020 000012       ",
                                                             "00020 000012       ", "00007 000003       "}));
    // Rows with equal record numbers keep their order of arrival: the open header of record 20
    // came first and stays above the closed one.
    EXPECT_EQ(list.rows()[1].columns[2], "Open");
    EXPECT_EQ(list.rows()[2].columns[2], "12:15");
}

// The 101st row goes, and it is the lowest: here the newest header, which has the lowest number.
TEST(RecallRows, KeepsTheHundredHighest) {
    RecallRows list;
    for (int n = 101; n <= 200; ++n) list.AddRecallRow(header_at(n, "000001"));
    // The list is full with 101 to 200, so 50 would be the 101st row at the bottom and is itself
    // the one dropped.
    list.AddRecallRow(header_at(50, "000001"));
    ASSERT_EQ(list.rows().size(), 100u);
    EXPECT_EQ(list.rows().front().columns[0], "00200 000001       ");
    EXPECT_EQ(list.rows().back().columns[0], "00101 000001       ");

    // A higher number goes in at the top instead, and the lowest row, 101, makes room for it.
    list.AddRecallRow(header_at(300, "000001"));
    ASSERT_EQ(list.rows().size(), 100u);
    EXPECT_EQ(list.rows().front().columns[0], "00300 000001       ");
    EXPECT_EQ(list.rows().back().columns[0], "00102 000001       ");
}

}  // namespace
}  // namespace pos::od
