#include "orderdisplay/console/order_records.h"

#include <gtest/gtest.h>

#include "orderdisplay/console/tests/record_builder.h"

namespace pos::od {
namespace {

TEST(OrderRecords, HandWorkedDisplayableHeaders) {
    for (const auto& c : oracle::displayable_cases) {
        SCOPED_TRACE(c.name);
        OrderRecord r = testing::build_record(c.header);
        EXPECT_EQ(IsDisplayableHeader(r), c.displayable);
        EXPECT_EQ(line_count(r), c.line_count);
        EXPECT_EQ(record_number(r), c.header.number);
    }
}

// The journal hands on headers of any length above 0 lines; only the count bound differs.
TEST(OrderRecords, JournalTestHasNoUpperBound) {
    struct Row {
        const char* name;
        const char* posted;
        const char* fresh;
        char type;
        bool journal;
        bool displayable;
    };
    const Row rows[] = {
        {"51 lines", " 50", "  1", 'D', true, false}, {"999 lines", "999", "  0", 'D', true, false},
        {"0 lines", "  0", "  0", 'D', false, false}, {"type T", "  2", "  1", 'T', false, false},
        {"3 lines", "  2", "  1", 'D', true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OrderRecord r = testing::build_record({7,
                                               {{0, "0007"},
                                                {8, "0"},
                                                {15, "0"},
                                                {98, std::string(1, row.type)},
                                                {102, row.posted},
                                                {105, row.fresh}}});
        EXPECT_EQ(IsJournalHeader(r), row.journal);
        EXPECT_EQ(IsDisplayableHeader(r), row.displayable);
    }
}

TEST(OrderRecords, RecordNumberIsByte15ThenBytes0To3) {
    OrderRecord r = testing::build_record({0, {{0, "2345"}, {15, "6"}}});
    EXPECT_EQ(record_number(r), 62345);
    r[15] = 0x1A;  // a free record reads as no number
    EXPECT_EQ(record_number(r), 0);
}

// Only a record of NUL bytes alone is a stretch never written; a NUL anywhere in a written
// record is one of its bytes.
TEST(OrderRecords, GapIsNulBytesOnly) {
    OrderRecord r{};
    EXPECT_TRUE(is_gap(r));
    r[127] = '\n';
    EXPECT_FALSE(is_gap(r));
    r = testing::build_record({1, {{0, "0001"}, {102, std::string(4, '\0')}}});
    EXPECT_FALSE(is_gap(r));
}

}  // namespace
}  // namespace pos::od
