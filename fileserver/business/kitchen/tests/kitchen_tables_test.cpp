// The routing tables as loaded from the kitchen's records.
#include <gtest/gtest.h>

#include "fileserver/business/kitchen/tests/kitchen_test_site.h"

namespace pos::biz::testing {
namespace {

// Word 1 of each group is its category code and words 2 to 4 its printers; an empty printer word
// takes the one before it. Group 1 goes in as 11, 0, 4, 0 and comes out as 11, 0, 4, 4: the first
// printer word stays 0, since a category code is never carried into a printer word.
TEST(KitchenTables, GroupsFillTheirEmptyPrinterWordsForward) {
    RoutingTables t;
    auto set = [&](int g, std::array<std::int16_t, 4> w) {
        for (int i = 0; i < 4; ++i)
            t.rows[4][static_cast<std::size_t>(g * 4 + i)] = w[static_cast<std::size_t>(i)];
    };
    set(0, {10, 3, 0, 0});
    set(1, {11, 0, 4, 0});
    set(2, {12, 2, 0, 6});
    // The extra groups lie in an array of their own and follow the same rule: 40, 5, 0, 0 becomes
    // 40, 5, 5, 5.
    t.extra[0] = 40;
    t.extra[1] = 5;
    fill_forward(t);
    EXPECT_EQ(std::vector<std::int16_t>(t.rows[4].begin(), t.rows[4].begin() + 12),
              (std::vector<std::int16_t>{10, 3, 3, 3, 11, 0, 4, 4, 12, 2, 2, 6}));
    EXPECT_EQ(std::vector<std::int16_t>(t.extra.begin(), t.extra.begin() + 4),
              (std::vector<std::int16_t>{40, 5, 5, 5}));
}

TEST(KitchenTables, LoadFromTheRoutingRecords) {
    KitchenSite k;
    const RoutingTables& t = k.kitchen.tables();
    EXPECT_EQ(t.printers[3].location, 1);
    EXPECT_EQ(t.printers[3].channel, 3);
    EXPECT_EQ(t.printers[3].type, 13);
    EXPECT_EQ(t.printers[5].type, 22);
    EXPECT_EQ(t.printers[2].location, 0);
    std::uint8_t b = 0;
    // The location byte holds the port in its high four bits and the channel in its low four: port
    // 2, channel 2 gives 0x22. Printer 2 has location 0 and so no byte.
    EXPECT_TRUE(t.location_byte(5, &b));
    EXPECT_EQ(b, 0x22);
    EXPECT_FALSE(t.location_byte(2, &b));
    // Categories: "170000" gives 1 to 8, "170002" 9 to 16; item codes left-justified.
    EXPECT_EQ(t.categories[1].code, 10);
    EXPECT_EQ(std::string(t.categories[1].items[0].data(), 4), "101 ");
    EXPECT_EQ(std::string(t.categories[1].items[1].data(), 4), "102 ");
    // An item word of 0 loads as four blanks, not as the digit 0.
    EXPECT_EQ(std::string(t.categories[1].items[2].data(), 4), "    ");
    EXPECT_EQ(std::string(t.categories[2].items[0].data(), 4), "5   ");
    EXPECT_EQ(t.categories[9].code, 40);
    EXPECT_EQ(std::string(t.categories[9].items[0].data(), 4), "777 ");
    // Terminal 4's row and the extra groups, filled forward.
    EXPECT_TRUE(t.terminal_routed(4));
    EXPECT_FALSE(t.terminal_routed(5));
    const std::int16_t* g2 = t.group(4, 2);
    EXPECT_EQ(std::vector<std::int16_t>(g2, g2 + 4), (std::vector<std::int16_t>{20, 5, 5, 5}));
    // A terminal's row holds 18 groups, so group 19 is the first of the extra groups.
    const std::int16_t* x = t.group(4, 19);
    EXPECT_EQ(std::vector<std::int16_t>(x, x + 4), (std::vector<std::int16_t>{40, 5, 5, 5}));
    EXPECT_EQ(k.kitchen.journal().mode(), 2);
    // The ports are indexed from 0, so [2] is printer 3 on COM1 and [4] is printer 5 on COM2.
    EXPECT_EQ(k.kitchen.printer_ports()[2], 1);
    EXPECT_EQ(k.kitchen.printer_ports()[4], 2);
}

TEST(KitchenTables, TheSecondHalfOfARowComesFromItsOwnRecord) {
    auto records = kitchen_records();
    // Terminal 7 gets no first-half record here, so whatever routes it must come from this one.
    Rec half("170003        07");
    for (int w = 0; w < 36; ++w) half.u16(126 + 2 * w, 0);
    half.u16(126, 20).u16(128, 5);  // words 37-40: group 10
    records.push_back(half);
    KitchenSite k(records);
    EXPECT_TRUE(k.kitchen.tables().terminal_routed(7));
    const std::int16_t* g = k.kitchen.tables().group(7, 10);
    EXPECT_EQ(std::vector<std::int16_t>(g, g + 4), (std::vector<std::int16_t>{20, 5, 5, 5}));
    // Item 50100 begins with category 20's code 5, which only group 10 of this terminal sends to
    // printer 5.
    k.post({item("50100", "COLA    ").at(16, "07")});
    EXPECT_EQ(occurrences(k.spooled(5), "COLA"), 1);
}

}  // namespace
}  // namespace pos::biz::testing
