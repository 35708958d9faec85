#include "orderdisplay/console/item_ranges.h"

#include <gtest/gtest.h>

#include "orderdisplay/console/tests/order_display_cases.h"
#include "platform/testsupport/temp_site.h"

namespace pos::od {
namespace {

TEST(ItemRanges, HandWorkedRangeFiles) {
    for (const auto& c : oracle::item_range_cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempSiteRoot site;
        bool has_file = c.file_text != "<none>";
        if (has_file) site.write("C/pos/VpluList.doc", c.file_text);
        ItemRanges ranges;
        EXPECT_EQ(ranges.Load(item_range_file(), c.console), has_file);
        std::vector<std::pair<int, int>> got;
        for (const auto& r : ranges.ranges()) got.push_back({r.low, r.high});
        EXPECT_EQ(got, c.ranges);
        for (const auto& [item, concerns] : c.concerns) EXPECT_EQ(ranges.Concerns(item), concerns) << item;
    }
}

// The site's file is written on Windows with CR LF; the name is found whatever its case.
TEST(ItemRanges, ReadsCrLfLinesOfTheSiteFile) {
    testsupport::TempSiteRoot site;
    site.write("C/POS/vplulist.DOC", "2,21001,21999\r\n\r\n2,300,400\r\n");
    ItemRanges ranges;
    ASSERT_TRUE(ranges.Load(item_range_file(), 2));
    EXPECT_EQ(ranges.ranges(), (std::vector<ItemRange>{{21001, 21999}}));
}

// A second load starts again from the default, not from what the first one read.
TEST(ItemRanges, ReloadReplacesTheTable) {
    testsupport::TempSiteRoot site;
    site.write("C/pos/VpluList.doc", "1,100,200\n");
    ItemRanges ranges;
    ranges.Load(item_range_file(), 1);
    ranges.Load(item_range_file(), 2);
    EXPECT_EQ(ranges.ranges(), (std::vector<ItemRange>{{1, 99999}}));
}

}  // namespace
}  // namespace pos::od
