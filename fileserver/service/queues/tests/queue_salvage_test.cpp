// The start-up's check of the day's records: a damaged or empty record among the orders, a
// header whose chain reaches past a cut queue, and a terminal's header that still points there.
#include <gtest/gtest.h>

#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::empty_record;
using testing::item_line;
using testing::link_of;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

constexpr char kBlank6[] = "      ";
constexpr std::size_t kR = 128;

std::string order_number(int i) { return std::to_string(100100 + i); }

// Record n of a file image.
std::string record_of(const std::string& file, long n) { return file.substr(static_cast<std::size_t>(n - 1) * kR, kR); }

// The control record that stands in for a record the start-up could not keep, at record 17 on
// 14 March 2024 at 10:30, by the layout table: link "0017" and '0', time, kind '3', date, terminal
// "00", code "000", no name, no numbers.
std::string filler_at_17() {
    Rec r;
    r.at(0, "0017").at(4, "1030").set(8, '3').at(9, "031424").set(15, '0').at(16, "00").at(23, "000");
    return r.str();
}

class SalvageTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.create_db();
        site.start_up();
    }
    long index_of(const std::string& order) {
        long n = 0;
        return setinx(*site.ctx, 2, ' ', order.c_str(), kBlank6, &n) == SX_EXISTS ? n : -1;
    }
    std::string event_log() const { return site.file("EVENT0.LOG"); }
    bool logged(const std::string& text) const {
        for (const std::string& l : site.log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    QueueSite site;
};

enum class After { kAsBefore, kAsFound, kFiller };

struct DamageCase {
    const char* name;
    long record;            // 16 is the 8th order's header, 17 its line
    std::size_t at;
    std::string bytes;      // written over the record
    bool block_aside;       // ORDERDMG.QUE cannot be written
    const char* shown;      // the status view's error text
    const char* event;      // the event log's text
    After after;            // the damaged record after the start-up
    bool chain_cut;         // the 8th order's header loses its chain (its line is gone)
};

class DamagedRecord : public SalvageTest, public ::testing::WithParamInterface<DamageCase> {};

// Twenty orders of one line each: order i has its header at 2 + 2i and its line at 3 + 2i. One
// record of the 8th order is damaged before a restart: the 12 orders after it stay whole,
// indexed, readable and out of the way of the next order.
TEST_P(DamagedRecord, LaterOrdersStayAndTheRecordIsMovedAside) {
    const DamageCase& c = GetParam();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(site.post_spool(4, order_header(order_number(i), 1), {item_line(order_number(i), "12345")}), 1);
    }
    ASSERT_EQ(site.ctx->queue.next_free, 42);
    site.restart();
    const std::string before = site.file("ORDER.QUE");
    std::string damaged = before;
    damaged.replace(static_cast<std::size_t>(c.record - 1) * kR + c.at, c.bytes.size(), c.bytes);
    site.root.write("C/Pos/order.que", damaged);
    if (c.block_aside) site.root.mkdir("C/Pos/ORDERDMG.QUE");
    site.log.clear();

    site.start_up();
    const std::string after = site.file("ORDER.QUE");
    ASSERT_EQ(after.size(), before.size());
    for (long n = 2; n <= 10000; ++n) {
        if (n == 16 || n == 17) continue;
        ASSERT_EQ(record_of(after, n), record_of(before, n)) << "record " << n << " is never written over";
    }
    const std::string expected = c.after == After::kAsBefore ? record_of(before, c.record)
                                 : c.after == After::kAsFound ? record_of(damaged, c.record)
                                                              : filler_at_17();
    EXPECT_EQ(record_of(after, c.record), expected);
    const std::string header = record_of(after, 16);
    EXPECT_EQ(header.substr(111, 10), c.chain_cut ? std::string(10, ' ') : "0001700017");
    EXPECT_EQ(header.substr(0, 111), record_of(before, 16).substr(0, 111));

    EXPECT_EQ(site.ctx->queue.next_free, 42) << "the next order goes after the last one";
    for (int i = 0; i < 20; ++i) EXPECT_EQ(index_of(order_number(i)), 2 + 2 * i) << i;
    EXPECT_EQ(site.status.count(kErrorText, c.shown), 1);
    EXPECT_TRUE(logged(c.shown));
    EXPECT_NE(event_log().find(c.event), std::string::npos) << "in the event log";

    // What the start-up changed is kept as it was found.
    std::string aside = site.file("ORDERDMG.QUE");
    if (!c.block_aside) {
        std::string kept = c.bytes == empty_record() ? "" : record_of(damaged, c.record);
        if (c.chain_cut) kept += record_of(damaged, 16);
        EXPECT_EQ(aside, kept);
    }

    // Readers see past the damage now: the journal holds every record of the day.
    const long journal_records = c.block_aside ? 16 : 41;
    EXPECT_EQ(site.file("OrderQ.Seq"), after.substr(0, journal_records * kR));
    ASSERT_EQ(site.post_spool(4, order_header("100200", 1), {item_line("100200", "12345")}), 1);
    EXPECT_EQ(link_of(site.record("ORDER.QUE", 42)), 42);
    EXPECT_EQ(site.record("ORDER.QUE", 43).substr(116, 5), "00042");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    ::testing::Values(
        DamageCase{"FillByteAtAHeadersStart", 16, 0, "\x1a", false, "ORDER.QUE: 1 damaged link fields restored",
                   "1 damaged link fields restored", After::kAsBefore, false},
        DamageCase{"FillBytesInALinesLinkField", 17, 0, "\x1a\x1a\x1a\x1a", false,
                   "ORDER.QUE: 1 damaged link fields restored", "1 damaged link fields restored", After::kAsBefore,
                   false},
        DamageCase{"FillRunIntoALine", 17, 0, std::string(40, '\x1a'), false,
                   "ORDER.QUE: 1 damaged records moved to ORDERDMG.QUE",
                   "1 damaged records moved to ORDERDMG", After::kFiller, true},
        DamageCase{"EmptyRecordAmongTheOrders", 17, 0, empty_record(), false,
                   "ORDER.QUE: 1 empty records among the orders filled",
                   "1 empty records among orders filled", After::kFiller, true},
        DamageCase{"DamageThatCannotBeKeptAsideStays", 17, 0, std::string(40, '\x1a'), true,
                   "Cannot write: ORDERDMG.QUE", "Cannot write: ORDERDMG.QUE", After::kAsFound,
                   true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Order 000015 has lines 3, 6 and 7, order 000016 header 4 and line 5. The queue is cut after
// record 5: the header of 000015 names line 7, which is gone, and the next order takes record 6.
TEST_F(SalvageTest, ChainPastACutQueueIsCutAndNeverJoinsTheNextOrder) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    ASSERT_EQ(site.post_spool(5, order_header("000016", 1), {item_line("000016", "120  ")}), 1);
    Rec again = order_header("000015", 2);
    again.at(0, "0002").set(15, '0');
    ASSERT_EQ(site.post_spool(4, again, {item_line("000015", "1    "), item_line("000015", "12   ")}), 2);
    ASSERT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300007");
    site.restart();
    const std::string found_header = site.record("ORDER.QUE", 2);
    std::filesystem::resize_file(site.pos("ORDER.QUE"), 5 * kR);
    site.log.clear();

    site.start_up();
    std::string header = site.record("ORDER.QUE", 2);
    EXPECT_EQ(header.substr(111, 10), "0000300003") << "cut to the last line that is left";
    EXPECT_EQ(header.substr(0, 111), found_header.substr(0, 111));
    EXPECT_EQ(site.status.count(kErrorText, "ORDER.QUE: 1 order chains cut"), 1);
    EXPECT_TRUE(logged("ORDER.QUE record 2: order 000015: chain 00003-00007 past the day's records, cut to 00003-00003"));
    EXPECT_NE(site.file("EVENT0.LOG").find("1 order chains cut"), std::string::npos);
    EXPECT_EQ(site.file("ORDERDMG.QUE"), found_header);
    EXPECT_EQ(site.ctx->queue.next_free, 6);

    // A new order takes records 6 to 8; the next lines of 000015 follow its own line 3.
    ASSERT_EQ(site.post_spool(6, order_header("000017", 2), {item_line("000017", "1    "), item_line("000017", "12   ")}), 2);
    EXPECT_EQ(site.record("ORDER.QUE", 7).substr(111, 10), "0000000006");
    Rec more = order_header("000015", 1);
    more.at(0, "0002").set(15, '0');
    ASSERT_EQ(site.post_spool(4, more, {item_line("000015", "120  ")}), 1);
    EXPECT_EQ(site.record("ORDER.QUE", 9).substr(111, 10), "0000300002");
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300009");
    EXPECT_EQ(site.record("ORDER.QUE", 6).substr(111, 10), "0000700008") << "the new order's chain is its own";
}

// A terminal that took the header of 000015 before the cut still sends it with line 7 as the
// last: by now record 7 is a line of another order, and posting must not chain to it.
TEST_F(SalvageTest, TerminalsStaleLastLineIsNotFollowedIntoAnotherOrder) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    ASSERT_EQ(site.post_spool(5, order_header("000016", 2), {item_line("000016", "1    "), item_line("000016", "12   ")}), 2);
    // Records: 2 header 000015, 3 its line, 4 header 000016, 5 and 6 its lines.
    Rec stale = order_header("000015", 1);
    stale.at(0, "0002").set(15, '0').at(111, "00003").at(116, "00006");
    std::memcpy(site.ctx->order.header, stale.b.data(), kR);
    std::vector<OrderLine> lines = {item_line("000015", "120  ").line()};
    site.log.clear();
    ASSERT_EQ(post_taken_order(*site.ctx, lines, false), 1);

    EXPECT_EQ(site.record("ORDER.QUE", 7).substr(111, 10), "0000300002") << "chained to its own last line";
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300007");
    EXPECT_EQ(site.record("ORDER.QUE", 6).substr(111, 10), "0000500004") << "the other order is untouched";
    EXPECT_EQ(site.status.count(kErrorText, "ORDER.QUE order 000015: last line 00006 is not its own, chain cut"), 1);
    EXPECT_TRUE(logged("[post_order] ORDER.QUE order 000015: last line 00006 is not its own, chain cut"));
    EXPECT_NE(site.file("EVENT0.LOG").find("Order 000015 chain cut at posting"), std::string::npos);
}

}  // namespace
}  // namespace pos::queues
