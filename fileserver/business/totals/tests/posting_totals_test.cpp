// Posting with the real totals: an order posted through the spool reaches the flash and the
// non-resettable totals and the table status, and a restart's rebuild gives back the same
// queue, index, table status and flash totals without counting the day twice.
#include <gtest/gtest.h>

#include "fileserver/business/totals/business_totals.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::biz {

namespace {

using queues::testing::card_line;
using queues::testing::DbRecord;
using queues::testing::fixture_records;
using queues::testing::item_line;
using queues::testing::order_header;
using queues::testing::QueueSite;
using queues::testing::Rec;

// Adds category group 1 with a single key, 12. Codes beginning with 12 go to category 0, and other
// item codes to the group's Other, category 1.
std::vector<DbRecord> records() {
    std::vector<DbRecord> r = fixture_records();
    DbRecord food("0016011");
    food.text(22, "FOOD        ").i32(142, 12);
    r.push_back(food);
    return r;
}

// Everything a restart must give back, in comparable form.
struct DayState {
    std::string queue, charge;
    std::vector<std::string> index;
    std::vector<std::string> tables;
    std::vector<std::string> flash;
    bool operator==(const DayState&) const = default;
};

DayState capture(QueueSite& site, BusinessTotals& totals) {
    DayState s;
    s.queue = site.file("ORDER.QUE");
    // The first 128 bytes of CHARGE.QUE are left out, so they may differ after a restart; substr
    // throws if the file is shorter than that.
    s.charge = site.file("CHARGE.QUE").substr(128);
    kdb::IndexControlBlock* index = site.kf->get_index(2);
    std::uint8_t key[32];
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    // firstkey gives the first entry and findkey with 3 steps on from it; either one returning 0
    // ends the walk.
    for (int more = kdb::firstkey(index, key, &value, &tag); more; more = kdb::findkey(index, 3, key, &value, &tag))
        s.index.push_back(std::string(reinterpret_cast<char*>(key), 13) + "=" + std::to_string(value));
    for (int t = 1; t < queues::kTableEntries; ++t) {
        const queues::TableStatusEntry& e = site.ctx->tables[static_cast<std::size_t>(t)];
        // Entries with change -1 are left out, so only table entries in use are compared.
        if (e.change == -1) continue;
        char line[160];
        // The precisions in %.6s and %.2s limit how much is read from the customer and terminal
        // fields, which then need no terminator.
        std::snprintf(line, sizeof line, "%d %d %d %d %02d%02d %d %02d%02d %02d%02d %02d%02d %d %d %.6s %.2s", t,
                      e.change, e.state, e.bus_code, e.opened_hour, e.opened_minute, e.line_count, e.first_hour,
                      e.first_minute, e.last_hour, e.last_minute, e.closed_hour, e.closed_minute, e.checks, e.owner,
                      e.customer, e.terminal);
        s.tables.push_back(line);
    }
    auto rows = [&](const char* what, const std::vector<FlashRow>& table) {
        // Every cell is written, the zero ones included, so an amount that moves to another
        // category after the restart shows up as a difference.
        for (const FlashRow& r : table)
            for (std::size_t c = 0; c < r.cells.size(); ++c)
                s.flash.push_back(std::string(what) + " " + std::to_string(r.number) + " " + std::to_string(c) + ": " +
                                  std::to_string(r.cells[c].units) + " " + std::to_string(r.cells[c].amount1) + " " +
                                  std::to_string(r.cells[c].amount2));
    };
    rows("facility", totals.flash().facilities());
    rows("location", totals.flash().locations());
    rows("server", totals.flash().servers());
    return s;
}

class PostingTotalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.create_db(records());
        start(site);
    }
    // The data base start-up's order: categories, the totals reset (which opens NONSET.tkv),
    // the rebuild, the day's files.
    void start(QueueSite& s) {
        // A restart needs new totals tied to the context, and the context must point to them
        // before anything is posted. The categories come next, since amounts posted without them
        // would find no cell.
        totals = std::make_unique<BusinessTotals>(*s.ctx);
        s.ctx->totals = totals.get();
        totals->flash().flsram(*s.ctx);
        queues::post_order_record(*s.ctx, 0, nullptr);
        s.start_up();
    }
    void post_day() {
        // Order 15 stays open. Its first item has quantity 2 at byte 28 and the amount 10.00, its
        // second falls to Other, and the card line carries the tips.
        ASSERT_EQ(site.post_spool(4, order_header("000015", 3),
                                  {item_line("000015", "12345", "   10.00").set(28, '2'),
                                   item_line("000015", "1    ", "    2.50"), card_line("000015")}),
                  3);
        // Order 42 is closed, with 27.50 sales, 1.20 tax, the second operator at byte 84 and the
        // closing time 22:15 at byte 122.
        Rec closed = order_header("000042", 1);
        closed.set(39, '1').at(45, "   27.50").at(53, "    1.20").at(84, "0202").at(122, "2215");
        ASSERT_EQ(site.post_spool(7, closed, {item_line("000042", "12000", "   25.00")}), 1);
    }
    QueueSite site;
    std::unique_ptr<BusinessTotals> totals;
};

TEST_F(PostingTotalsTest, OrdersReachTheFlashTotalsAndTheTable) {
    post_day();
    std::int32_t u = 0, a1 = 0, a2 = 0;
    // Category 0 is key 12 of group 1: items 12345 and 12000.
    ASSERT_EQ(totals->get_flash_totals(5, 0, 0, &u, &a1, &a2), 1);
    // 2 + 1 units and 10.00 + 25.00. The amount of a line is its total and is not multiplied by
    // the quantity.
    EXPECT_EQ(std::make_tuple(u, a1, a2), std::make_tuple(3, 3500, 0));
    // Group 1's Other: item 1.
    ASSERT_EQ(totals->get_flash_totals(5, 0, 1, &u, &a1, &a2), 1);
    EXPECT_EQ(std::make_tuple(u, a1, a2), std::make_tuple(1, 250, 0));
    // Tax of the closed order: owner 0101 and second operator 0202.
    int tax = totals->flash().find_category("TAX   ");
    ASSERT_EQ(totals->get_flash_totals(6, 101, tax, &u, &a1, &a2), 1);
    // Both operators get the same units, but the tax of 1.20 goes to the second amount of the
    // owner and to the first amount of the second operator.
    EXPECT_EQ(std::make_tuple(u, a1, a2), std::make_tuple(2, 0, 120));
    ASSERT_EQ(totals->get_flash_totals(6, 202, tax, &u, &a1, &a2), 1);
    EXPECT_EQ(std::make_tuple(u, a1, a2), std::make_tuple(2, 120, 0));
    // Tips of the card line.
    ASSERT_EQ(totals->get_flash_totals(7, 1, totals->flash().find_category("TIPS  "), &u, &a1, &a2), 1);
    EXPECT_EQ(a1, 300);

    // The order number picks the table entry: 000015 is entry 15, open with three lines, and
    // 000042 is entry 42, closed.
    const queues::TableStatusEntry& t15 = site.ctx->tables[15];
    EXPECT_EQ(t15.state, 1);
    EXPECT_EQ(t15.line_count, 3);
    EXPECT_EQ(site.ctx->tables[42].state, 2);
    EXPECT_EQ(site.ctx->tables[42].closed_hour, 22);
    // Only the closed order's 27.50 is in the grand total. The explicit length 7 keeps the zero
    // bytes of the literal.
    EXPECT_EQ(site.file("NONSET.tkv").substr(0, 7), std::string("\0\0\0\0\x00\x27\x50", 7));
}

TEST_F(PostingTotalsTest, RestartRebuildGivesBackTheSameDay) {
    post_day();
    DayState before = capture(site, *totals);
    std::string nonset = site.file("NONSET.tkv");
    // Without this, two empty captures would compare equal and the test would prove nothing.
    ASSERT_FALSE(before.flash.empty());
    ASSERT_EQ(before.index.size(), 1u) << "the open order";

    // The old totals give up NONSET.tkv before start opens it again through a new object.
    totals->update_nonset_totals(2, nullptr);
    site.restart();
    start(site);
    DayState after = capture(site, *totals);
    EXPECT_EQ(after.queue, before.queue);
    EXPECT_EQ(after.charge, before.charge);
    EXPECT_EQ(after.index, before.index);
    EXPECT_EQ(after.tables, before.tables);
    EXPECT_EQ(after.flash, before.flash);
    // Unlike the flash totals, which are counted again from the queue, this file outlives the
    // restart. If the replay added to it, the sales would read 55.00 instead of 27.50.
    EXPECT_EQ(site.file("NONSET.tkv"), nonset) << "the replay does not count the day again";
}

}  // namespace
}  // namespace pos::biz
