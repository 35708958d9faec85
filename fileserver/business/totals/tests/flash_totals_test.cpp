// The flash totals: the category table, which category a code falls to, the rows and the reads.
#include <gtest/gtest.h>

#include "fileserver/business/totals/flash_totals.h"
#include "fileserver/business/totals/tests/flash_group_record.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::biz {

namespace {

using queues::testing::DbRecord;
using queues::testing::fixture_records;
using queues::testing::QueueSite;
using pos::biz::testing::group_record;

// Group 1 has two slots numbered 0, one with a title and one without; neither may become a
// category. The keys 1 and 12 overlap, so the lookup test can tell table order from longest match.
std::vector<DbRecord> with_groups() {
    std::vector<DbRecord> records = fixture_records();
    records.push_back(group_record(1, {{1, "FOOD"}, {0, "UNUSED"}, {0, ""}, {12, "DRINKS"}}));
    records.push_back(group_record(2, {{1203, "DISCOUNT"}}));
    records.push_back(group_record(4, {{92100, "VISA"}}));
    return records;
}

// Gives group|key|title. The key is cut by its own length, so an Other entry, whose key is empty,
// shows as "1|| Other    "; only ten characters of the title are compared.
std::string describe(const CategoryDef& c) {
    return std::to_string(c.code) + "|" + std::string(c.key, static_cast<std::size_t>(c.key_length)) + "|" +
           std::string(c.title, 10);
}

class FlashTotalsTest : public ::testing::Test {
protected:
    // The data base must hold the group records before flsram runs, because the category table is
    // built from them there.
    void SetUp() override {
        site.create_db(with_groups());
        flash.flsram(*site.ctx);
    }
    QueueSite site;
    FlashTotals flash;
};

TEST_F(FlashTotalsTest, CategoryTableInGroupOrder) {
    std::vector<std::string> got;
    for (const CategoryDef& c : flash.categories()) got.push_back(describe(c));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "1|1|FOOD      ", "1|12|DRINKS    ", "1|| Other    ", "2|1203|DISCOUNT  ", "3|TAX| Tax      ",
                       "3|TIPS| Chg Srv  ", "4|92100|VISA      ", "4|| Other    ", "5|971| PAID Out ",
                       "5|972| PAID Srvc", "5|973| PAID In  ", "6|XSALE| X-Sales  ", "7|XTRAN|X-Trans   "}));
}

// Group 4's Other comes before the fixed keys of group 5, so it takes every code beginning
// with 9 that no sales, adjustment or receipt key claims, "971" included.
TEST_F(FlashTotalsTest, FirstMatchInTableOrderWins) {
    struct Case {
        const char* code;
        int category;
    };
    // Positions count from 0 in the table of the test above. A key matches as a prefix: "12345 "
    // and "12030S" both stop at key 1 (position 0), before DRINKS (12) and DISCOUNT (1203) are
    // tried. "20000 " falls to group 1's Other (2), and "97100 " to group 4's Other (7) instead of
    // PAID Out (8).
    for (const Case& c : {Case{"12345 ", 0}, Case{"20000 ", 2}, Case{"12030S", 0}, Case{"921006", 6},
                          Case{"930006", 7}, Case{"93000b", -1}, Case{"TAX   ", 4}, Case{"TIPS  ", 5},
                          Case{"XSALE ", 11}, Case{"XTRAN ", 12}, Case{"911   ", 7}, Case{"97100 ", 7}}) {
        EXPECT_EQ(flash.find_category(c.code), c.category) << c.code;
    }
}

TEST_F(FlashTotalsTest, RowsAddUpAndAreReadBack) {
    // up_serv returns 1 when a category took the amounts and 0 when none did. Both codes of server
    // 17 begin with 1, so cell 0 becomes 2 + 1 units, 1000 + 500 and 0 + 7.
    EXPECT_EQ(flash.up_serv(17, "12345 ", 2, 1000, 0), 1);
    EXPECT_EQ(flash.up_serv(17, "12000 ", 1, 500, 7), 1);
    EXPECT_EQ(flash.up_serv(18, "93000b", 1, 500, 0), 0) << "no category, but the row is made";
    std::int32_t u = 0, a1 = 0, a2 = 0;
    EXPECT_EQ(flash.get_flash_totals(6, 17, 0, &u, &a1, &a2), 1);
    EXPECT_EQ(std::make_tuple(u, a1, a2), std::make_tuple(3, 1500, 7));
    EXPECT_EQ(flash.get_flash_totals(6, 18, 0, &u, &a1, &a2), 1);
    EXPECT_EQ(std::make_tuple(u, a1, a2), std::make_tuple(0, 0, 0));
    EXPECT_EQ(flash.get_flash_totals(6, 19, 0, &u, &a1, &a2), 0);
    // In these reads 5 is the facility table, 6 the servers and 7 the locations. Number 19 has
    // just failed among the servers; that miss must not hide the location row made next.
    EXPECT_EQ(flash.get_flash_totals(7, 19, 0, &u, &a1, &a2), 0) << "looked up afresh";
    flash.up_loc(19, "TAX   ", 0, 40, 0);
    EXPECT_EQ(flash.get_flash_totals(7, 19, 4, &u, &a1, &a2), 1);
    EXPECT_EQ(a1, 40);
    EXPECT_EQ(flash.get_flash_totals(5, 99, 4, &u, &a1, &a2), 0) << "no facility row yet";
    flash.up_facil(1, "TAX   ", 0, 40, 0);
    // The row was made for facility 1, yet number 99 finds it.
    EXPECT_EQ(flash.get_flash_totals(5, 99, 4, &u, &a1, &a2), 1);
    EXPECT_EQ(flash.get_flash_totals(-1, 0, 0, nullptr, nullptr, nullptr), 1);
    flash.free_flash_totals();
    EXPECT_EQ(flash.get_flash_totals(6, 17, 0, &u, &a1, &a2), 0);
}

// Servers 0 to 249 fill the table. Server 250 is refused with the alert, and 251 is refused
// silently.
TEST_F(FlashTotalsTest, FullServerTableLeavesTheNewServerOutWithOneAlert) {
    std::vector<std::string> alerts;
    flash.set_alert([&](std::string_view t) { alerts.emplace_back(t); });
    for (int s = 0; s < kMaxServers; ++s) ASSERT_EQ(flash.up_serv(s, "TAX   ", 0, 1, 0), 1);
    EXPECT_EQ(flash.up_serv(kMaxServers, "TAX   ", 0, 1, 0), 0);
    EXPECT_EQ(flash.up_serv(kMaxServers + 1, "TAX   ", 0, 1, 0), 0);
    EXPECT_EQ(flash.up_serv(0, "TAX   ", 0, 1, 0), 1) << "existing rows go on counting";
    EXPECT_EQ(alerts, std::vector<std::string>{"Flash totals full: no room for server 250"});
    EXPECT_EQ(flash.servers().size(), static_cast<std::size_t>(kMaxServers));
}

// Group 1 gives 10 keys and its Other (11), group 2 gives 10 (21), TAX and TIPS make 23, group 4
// with its Other 34, and PAID Out is the 35th. The later fixed keys are dropped.
TEST(FlashCategories, AtMost35AreKept) {
    QueueSite site;
    std::vector<DbRecord> records = fixture_records();
    for (int g : {1, 2, 4}) {
        std::vector<std::pair<int, std::string>> slots;
        for (int i = 1; i <= 10; ++i) slots.emplace_back(g * 100 + i, "T" + std::to_string(i));
        records.push_back(group_record(g, slots));
    }
    site.create_db(records);
    FlashTotals flash;
    flash.flsram(*site.ctx);
    ASSERT_EQ(flash.categories().size(), 35u);
    EXPECT_EQ(describe(flash.categories().back()), "5|971| PAID Out ");
}

TEST(FlashAmount, FormatsTheStatementFields) {
    struct Case {
        std::int32_t value;
        int decimals, width;
        bool no_point;
        const char* expected;
    };
    // A value below one unit gets no zero before the point (-5 gives "-.05"), and zero leaves the
    // field as it was.
    for (const Case& c : {Case{12345, 2, 9, false, "   123.45"}, Case{-5, 2, 9, false, "     -.05"},
                          Case{0, 2, 9, false, "#########"}, Case{12345, 2, 9, true, "    12345"},
                          Case{7, 0, 4, false, "   7"}, Case{-123456, 0, 6, false, "123456"}}) {
        char field[16];
        std::memset(field, '#', sizeof field);
        // Other values get a blank field first, as the formatter is not expected to clear it; for
        // zero the # signs stay, to show that nothing was written.
        if (c.value != 0) std::memset(field, ' ', static_cast<std::size_t>(c.width));
        format_flash_amount(c.value, c.decimals, c.width, field, c.no_point);
        std::string got(field, static_cast<std::size_t>(c.width));
        if (c.value == -123456) {
            EXPECT_EQ(got, "-23456") << "a full field takes the sign in its first position";
        } else {
            EXPECT_EQ(got, c.expected) << c.value;
        }
    }
}

}  // namespace
}  // namespace pos::biz
