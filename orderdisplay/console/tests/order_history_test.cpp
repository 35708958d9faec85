/*
 * Hands hand-built order headers to an OrderHistory and checks which it keeps, where they stand
 * and which orders it gives out as waiting. A header accepted for a new record becomes entry 1 and
 * moves the others down, while TakeOldestWaiting works from the other end and turns the mark in
 * byte 121 from '0' to 'V'. The position of an order therefore shifts as later ones arrive. The
 * last test replays short scripts of adds and takes, since the answer for a header depends on what
 * was added and taken before it.
 */
#include "orderdisplay/console/order_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orderdisplay/console/tests/record_builder.h"

namespace pos::od {
namespace {

// The record number is split over the header: its last four digits go to bytes 0-3 with leading
// zeros and the ten-thousands to byte 15, so 12345 becomes "2345" and "1". The line count is the
// sum of the fields at 102 and 105, by default 2 + 1 = 3. Byte 121 starts as 'R', which differs
// from both marks the history writes there.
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
    // The refused header must leave no entry behind, so the count stays at 2.
    ASSERT_EQ(history.count(), 2);
    EXPECT_EQ(record_number(*history.Entry(1)), 30);
    EXPECT_EQ(record_number(*history.Entry(2)), 20);
    EXPECT_EQ((*history.Entry(1))[121], '0');
    // Positions start at 1, and one past the last entry gives an empty optional.
    EXPECT_FALSE(history.Entry(3).has_value());
    // Apart from byte 121 the entry is the header as received.
    OrderRecord expected = history_header(30);
    expected[121] = '0';
    EXPECT_EQ(*history.Entry(1), expected);
}

TEST(OrderHistory, TheHundredAndFirstDropsTheOldest) {
    shell::RecordTable tables;
    OrderHistory history(tables);
    // These are 101 headers with one order number but different record numbers, so each takes its
    // own place. Adding 1101 pushes out 1001 and leaves 1002 at position 100.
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
    // This number needs the digit in byte 15; read from bytes 0-3 alone it would come back as
    // 2345.
    history.AddToHistory(history_header(12345));
    EXPECT_EQ(history.TakeOldestWaiting(), 20);
    EXPECT_EQ((*history.Entry(2))[121], 'V');
    EXPECT_EQ((*history.Entry(1))[121], '0');
    // Arriving while 12345 still waits, this header moves it down to entry 2, yet 12345 must be
    // taken first.
    history.AddToHistory(history_header(40));
    EXPECT_EQ(history.TakeOldestWaiting(), 12345);
    EXPECT_EQ(history.TakeOldestWaiting(), 40);
    EXPECT_EQ(history.TakeOldestWaiting(), std::nullopt);
    EXPECT_EQ(history.count(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ((*history.Entry(k))[121], 'V') << k;
}

// An order's header written again by the server (sent again, closed, paid, added to) takes a
// place in the history only when it brings lines the console has not had, and that place stands
// for the new lines only. Each step either hands a header over (and says whether it was taken
// in) or takes the oldest waiting order (record number and lines had before; 0 for none).
TEST(OrderHistory, HeaderWrittenAgainWaitsOnlyWithNewLines) {
    struct Step {
        bool take;
        int record;
        const char* order;
        const char* posted;
        const char* fresh;
        bool closed;
        bool added;     // for a header
        int lines_had;  // for a take
    };
    auto put = [](int record, const char* order, const char* posted, const char* fresh, bool closed,
                  bool added) { return Step{false, record, order, posted, fresh, closed, added, 0}; };
    auto take = [](int record, int lines_had) {
        return Step{true, record, "", "", "", false, false, lines_had};
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The total is posted plus fresh lines. In "two lines added" the order is taken with 3 + 0,
    // then 3 + 2 makes 5, so it waits again with 3 lines had. In "sent again" 0 + 3 and 3 + 0 are
    // both 3, so nothing is new. A smaller total counts too: after 3 comes 2, and then 2 + 1
    // brings one new line after 2, although 3 were shown before. Another order number under the
    // same record starts from 0 lines had.
    const Case cases[] = {
        {"closed with the same lines",
         {put(20, "000022", "  3", "  0", false, true), take(20, 0),
          put(20, "000022", "  3", "  0", true, false), take(0, 0)}},
        {"sent again, the new lines now posted",
         {put(20, "000022", "  0", "  3", false, true), take(20, 0),
          put(20, "000022", "  3", "  0", false, false), take(0, 0)}},
        {"two lines added",
         {put(20, "000022", "  3", "  0", false, true), take(20, 0),
          put(20, "000022", "  3", "  2", false, true), take(20, 3), take(0, 0)}},
        {"lines added while the order still waits",
         {put(20, "000022", "  3", "  0", false, true), put(20, "000022", "  3", "  2", false, false),
          take(20, 0), take(0, 0)}},
        {"a line fewer, then one added",
         {put(20, "000022", "  3", "  0", false, true), take(20, 0),
          put(20, "000022", "  2", "  0", false, false), put(20, "000022", "  2", "  1", false, true),
          take(20, 2)}},
        {"the record serves another order",
         {put(20, "000022", "  3", "  0", false, true), take(20, 0),
          put(20, "000023", "  1", "  0", false, true), take(20, 0)}},
        {"other orders between",
         {put(20, "000022", "  1", "  0", false, true), put(30, "000023", "  1", "  0", false, true),
          take(20, 0), put(20, "000022", "  1", "  0", true, false),
          put(30, "000023", "  1", "  1", false, false), take(30, 0),
          put(20, "000022", "  1", "  1", true, true), take(20, 1), take(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse records 20 and 30, so each needs a history that has seen neither.
        shell::RecordTable tables;
        OrderHistory history(tables);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Step& s = c.steps[i];
            if (s.take) {
                auto got = history.TakeOldestWaitingOrder();
                if (s.record == 0) {
                    // The message is evaluated only on failure, when there is a value to read.
                    EXPECT_FALSE(got.has_value()) << got->record;
                    continue;
                }
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(got->record, s.record);
                EXPECT_EQ(got->lines_had, s.lines_had);
                continue;
            }
            OrderRecord h = history_header(s.record, s.posted);
            // The copies have fixed widths, so a header step must give exactly six characters for
            // the order and three for the count. Take steps hold empty strings there and have to
            // leave the loop body before this point.
            std::memcpy(h.data() + 20, s.order, 6);
            std::memcpy(h.data() + 105, s.fresh, 3);
            if (s.closed) h[39] = '1';
            EXPECT_EQ(history.AddToHistory(h), s.added);
        }
    }
}

}  // namespace
}  // namespace pos::od
