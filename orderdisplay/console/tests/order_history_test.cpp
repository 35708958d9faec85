#include "orderdisplay/console/order_history.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "orderdisplay/console/tests/record_builder.h"

namespace pos::od {
namespace {

OrderRecord history_header(int number, const char* lines_posted = "  2") {
    char low[8];
    std::snprintf(low, sizeof low, "%04d", number % 10000);
    return testing::build_record({number,
                                  {{0, low},
                                   {4, "1130"},
                                   {8, "0"},
                                   {15, std::to_string(number / 10000)},
                                   {20, "000012"},
                                   {102, lines_posted},
                                   {105, "  1"},
                                   {121, "R"}}});
}

TEST(OrderHistory, NewestFirstMarkedWaiting) {
    shell::RecordTable tables;
    OrderHistory history(tables);
    EXPECT_TRUE(history.AddToHistory(history_header(20)));
    EXPECT_TRUE(history.AddToHistory(history_header(30)));
    EXPECT_FALSE(history.AddToHistory(history_header(40, " 50")));  // 51 lines
    ASSERT_EQ(history.count(), 2);
    EXPECT_EQ(record_number(*history.Entry(1)), 30);
    EXPECT_EQ(record_number(*history.Entry(2)), 20);
    EXPECT_EQ((*history.Entry(1))[121], '0');
    EXPECT_FALSE(history.Entry(3).has_value());
    // Apart from byte 121 the entry is the header as received.
    OrderRecord expected = history_header(30);
    expected[121] = '0';
    EXPECT_EQ(*history.Entry(1), expected);
}

TEST(OrderHistory, TheHundredAndFirstDropsTheOldest) {
    shell::RecordTable tables;
    OrderHistory history(tables);
    for (int n = 1001; n <= 1101; ++n) history.AddToHistory(history_header(n));
    ASSERT_EQ(history.count(), 100);
    EXPECT_EQ(record_number(*history.Entry(1)), 1101);
    EXPECT_EQ(record_number(*history.Entry(100)), 1002);
}

// Oldest first, each once; an entry shown stays in the history marked 'V'.
TEST(OrderHistory, OldestWaitingTakenAndMarkedShown) {
    shell::RecordTable tables;
    OrderHistory history(tables);
    history.AddToHistory(history_header(20));
    history.AddToHistory(history_header(12345));
    EXPECT_EQ(history.TakeOldestWaiting(), 20);
    EXPECT_EQ((*history.Entry(2))[121], 'V');
    EXPECT_EQ((*history.Entry(1))[121], '0');
    history.AddToHistory(history_header(40));
    EXPECT_EQ(history.TakeOldestWaiting(), 12345);
    EXPECT_EQ(history.TakeOldestWaiting(), 40);
    EXPECT_EQ(history.TakeOldestWaiting(), std::nullopt);
    EXPECT_EQ(history.count(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ((*history.Entry(k))[121], 'V') << k;
}

}  // namespace
}  // namespace pos::od
