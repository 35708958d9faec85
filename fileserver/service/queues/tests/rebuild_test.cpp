// The start-up rebuild: the day's files made or checked, the replay, and what a crash left.
#include <gtest/gtest.h>

#include <map>

#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/table_status.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::card_line;
using testing::empty_record;
using testing::item_line;
using testing::link_of;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

// Drives the rebuild through whole server lifetimes and judges it by the bytes, index entries and
// hook calls it leaves. A typical case starts the site, posts orders through the spool, calls
// restart, perhaps alters ORDER.QUE, calls start_up again and compares. restart closes the queue
// and index and makes a fresh context but does not rebuild, so file edits belong between the two
// calls. Record numbers count from 1, so record n begins at byte (n - 1) * 128. The recorders
// outlive a restart, so checks of the replay clear them or count from a saved position.
constexpr char kBlank6[] = "      ";

// Record 1 of a new ORDER.QUE on 14 March 2024 at 10:30:15 from the fixture data base, by the
// layout table.
std::string new_record_one() {
    // The pieces are joined without separators, so each width counts: a piece one character too
    // long shifts all fields after it. The first test checks the sum is 128 before comparing.
    std::string r = "0001";
    r += " ";
    r += "OPEN ";
    r += "ORDER   QUE";
    r += std::string(9, ' ');
    r += "103015";
    r += std::string(4, ' ');
    r += "031424";
    // Bytes 46 to 49 come from the number at 212 of data base record "001600"; the two names
    // further on come from its texts at 22 and 32.
    r += "4321";
    r += "DROVIK  EXE";
    r += std::string(19, ' ');
    // Bytes 80 to 85, the closing date. With the "2330" after it and two zeros for seconds it
    // gives the last_closing value "010170233000".
    r += "010170";
    r += "2330";
    r += "SITENAME01";
    // Bytes 100 to 103, the order base of record "001601". A later start reads the order counter
    // back from here.
    r += "1000";
    r += "REGION0002";
    r += std::string(12, ' ');
    r += "\r\n";
    return r;
}

// googletest builds a new fixture object for each test, so each has its own temporary site and no
// queue file carries over.
class RebuildTest : public ::testing::Test {
protected:
    // start_up loads its settings from the data base, so this has to come first. A failed ASSERT
    // inside create_db also keeps the test body from running.
    void SetUp() override { site.create_db(); }
    // Returns the record number the index holds for a key, or -1 when the key is not found; -1
    // cannot be mistaken for a record, as they count from 1. An ordinary open order has a blank
    // prefix and a blank second number.
    long index_of(const std::string& order, char prefix = ' ', const char* second = kBlank6) {
        long n = 0;
        return setinx(*site.ctx, 2, prefix, order.c_str(), second, &n) == SX_EXISTS ? n : -1;
    }
    QueueSite site;
};

TEST_F(RebuildTest, FirstStartUpMakesTheDaysFiles) {
    site.start_up();
    std::string queue = site.file("ORDER.QUE");
    // The record count is the allocation in the fixture's "001601". The file is made at full size,
    // and the last record, at 9999 * 128, is already filled as empty.
    ASSERT_EQ(queue.size(), 10000u * 128);
    ASSERT_EQ(new_record_one().size(), 128u);
    EXPECT_EQ(queue.substr(0, 128), new_record_one());
    EXPECT_EQ(queue.substr(128, 128), empty_record());
    EXPECT_EQ(queue.substr(9999 * 128), empty_record());

    std::string charge = site.file("CHARGE.QUE");
    ASSERT_EQ(charge.size(), 1000u * 128);
    // Unlike ORDER.QUE, the number stands at byte 5 here, after five blanks; 5 + 4 + 1 + 11 + 9 +
    // 6 + 4 + 6 + 80 + 2 makes 128.
    std::string header = std::string(5, ' ') + "0001" + " " + "CHARGE  QUE" + std::string(9, ' ') + "103015" +
                         std::string(4, ' ') + "031424" + std::string(80, ' ') + "\r\n";
    EXPECT_EQ(charge.substr(0, 128), header);
    EXPECT_EQ(charge.substr(999 * 128), empty_record());

    EXPECT_TRUE(std::filesystem::exists(site.pos("ORDER.INX")));
    ASSERT_NE(site.kf->get_index(2), nullptr);
    std::uint8_t key[32];
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    EXPECT_EQ(firstkey(site.kf->get_index(2), key, &value, &tag), 0) << "a fresh index";
    // Record 1 is the queue's own header, so the first order goes to record 2.
    EXPECT_EQ(site.ctx->queue.next_free, 2);
    EXPECT_EQ(site.ctx->order_number_counter, 1000);
    EXPECT_EQ(std::string(site.ctx->last_closing, 12), "010170233000");
    EXPECT_EQ(site.file("OrderQ.Seq"), new_record_one());
    EXPECT_EQ(site.hooks.named("init_tokens").size(), 1u);
    ASSERT_EQ(site.hooks.named("post_fuel_transaction").size(), 1u);
    EXPECT_EQ(site.hooks.named("post_fuel_transaction")[0].mode, 0);
    EXPECT_EQ(site.totals.named("dump_flash_totals").size(), 1u);
}

TEST_F(RebuildTest, IndexHoldsTheOpenOrdersAndTheNextOrderFollowsTheLast) {
    site.start_up();
    ASSERT_EQ(site.post_spool(4, order_header("000015", 2), {item_line("000015", "12345"), card_line("000015")}), 2);
    ASSERT_EQ(site.post_spool(5, order_header("000016", 1), {item_line("000016", "120  ")}), 1);
    Rec closed = order_header("000017", 1);
    // The '1' at byte 39 closes the order. It still takes records 7 and 8, but must have no index
    // entry after the restart.
    closed.set(39, '1').at(45, "    5.00").at(53, "    0.40");
    ASSERT_EQ(site.post_spool(6, closed, {item_line("000017", "1    ")}), 1);
    std::string charge_before = site.file("CHARGE.QUE");

    site.restart();
    site.start_up();
    EXPECT_EQ(index_of("000015"), 2);
    EXPECT_EQ(index_of("000016"), 5);
    EXPECT_EQ(index_of("000017"), -1);
    // Three headers and four lines fill records 2 to 8.
    EXPECT_EQ(site.ctx->queue.next_free, 9);
    EXPECT_EQ(site.file("CHARGE.QUE").substr(128), charge_before.substr(128)) << "the card lines, from record 2 on";
    ASSERT_EQ(site.post_spool(4, order_header("000018", 1), {item_line("000018", "12   ")}), 1);
    // The link is the digit at byte 15 followed by the four at byte 0, so "0" and "0009" read as
    // 9.
    EXPECT_EQ(link_of(site.record("ORDER.QUE", 9)), 9);
}

TEST_F(RebuildTest, TransferredOrderIsIndexedUnderItsTarget) {
    site.start_up();
    Rec moved = order_header("000016", 1);
    // State 'T' at byte 98 with the target order at 84. The key then has prefix '9', the target
    // first and the order's own number second, and leads to the order's header at record 2.
    moved.set(98, 'T').at(84, "000015");
    ASSERT_EQ(site.post_spool(4, moved, {item_line("000016", "12345")}), 1);
    site.restart();
    site.start_up();
    EXPECT_EQ(index_of("000015", '9', "000016"), 2);
}

// Server 0101 rings order 000074 (8.95 and 8.75), server 0202 takes it into the new order
// 000075: 74 goes back closed in state 'A' with 75 as its linked order and its chain as it was,
// its two lines now 75's, marked as moved in, and 75 holds them. A start keeps every record as it
// stands, and each server's totals are what they were before it: 0101 sold the 17.70, and the
// transfer moves it from 0101 to 0202.
TEST_F(RebuildTest, AnOrderMovedByATransferStartsAgainAsItWasPosted) {
    site.start_up();
    ASSERT_EQ(site.post_spool(4, order_header("000074", 2),
                              {item_line("000074", "12345", "    8.95"), item_line("000074", "120  ", "    8.75")}),
              2);
    ASSERT_EQ(site.post_spool(5, order_header("000075", 0).set(43, '1').at(90, "0202"), {}), 0);
    Rec accepted = order_header("000074", 2);
    // Number "0002" with '0' at byte 15 addresses the existing header, so the posting updates
    // record 2 instead of adding an order.
    accepted.at(0, "0002").set(15, '0').set(39, '1').set(43, '1').at(84, "000075").set(98, 'A');
    // In a header, byte 111 holds the first line's record and 116 the last one's.
    accepted.at(111, "00003").at(116, "00004");
    std::vector<Rec> moved;
    for (const char* n : {"0003", "0004"}) {
        Rec line = item_line("000075", n[3] == '3' ? "12345" : "120  ", n[3] == '3' ? "    8.95" : "    8.75");
        // In a line, byte 116 names the header's record. It now points to 5, the header of 75,
        // while 102 keeps the order the line came from.
        line.at(0, n).set(15, '0').set(80, '1').at(94, "0202").at(102, "000074").at(116, "00005").set(121, 'A');
        // In a line, byte 111 names the line before it, with zeros for the first: record 3 has
        // none and record 4 follows 3.
        line.at(111, n[3] == '3' ? "00000" : "00003");
        moved.push_back(line);
    }
    ASSERT_EQ(site.post_spool(5, accepted, moved), 2);
    Rec taken = order_header("000075", 0);
    taken.at(0, "0005").set(15, '0').set(43, '1').at(90, "0202").at(102, "002").at(111, "00003").at(116, "00004");
    ASSERT_EQ(site.post_spool(5, taken, {}), 0);
    const std::string header74 = site.record("ORDER.QUE", 2);
    ASSERT_EQ(header74.substr(84, 6), "000075");
    ASSERT_EQ(header74[98], 'A');
    ASSERT_EQ(header74.substr(111, 10), "0000300004");
    ASSERT_EQ(site.record("ORDER.QUE", 4).substr(20, 6), "000075");

    // Each server's books: category -> units, amount.
    using Books = std::map<std::string, std::pair<int, int>>;
    // Sums the up_serv calls from position `from` on. A new map entry starts at zero, so repeated
    // calls for one server and category add up.
    auto books = [&](std::size_t from) {
        Books b;
        for (std::size_t i = from; i < site.totals.calls.size(); ++i) {
            const HookCall& c = site.totals.calls[i];
            if (c.name != "up_serv") continue;
            auto& v = b[std::to_string(c.mode) + " " + c.category];
            v.first += c.units;
            v.second += c.amount1;
        }
        return b;
    };
    const Books live = books(0);
    // Amounts are in cents: 895 + 875 = 1770, taken from 101 and given to 202 over two units.
    const Books cashier = {{"101 12345 ", {1, 895}},
                           {"101 120   ", {1, 875}},
                           {"101 XTRAN ", {2, -1770}},
                           {"202 XTRAN ", {2, 1770}}};
    EXPECT_EQ(live, cashier);

    const std::string before = site.file("ORDER.QUE");
    site.restart();
    site.status.texts.clear();
    // The calls made so far stay in the recorder; counting from here separates the replay from the
    // live postings.
    const std::size_t replayed = site.totals.calls.size();
    site.start_up();
    // Records 2 to 6: both headers, the two lines and the empty record after them. Record 1 is
    // left out of the comparison.
    EXPECT_EQ(site.file("ORDER.QUE").substr(128, 5 * 128), before.substr(128, 5 * 128));
    EXPECT_FALSE(std::filesystem::exists(site.pos("ORDERDMG.QUE")));
    for (const auto& t : site.status.texts) EXPECT_EQ(t.text.find("ORDER.QUE:"), std::string::npos) << t.text;
    EXPECT_EQ(site.file("EVENT0.LOG").find("chains cut"), std::string::npos) << site.file("EVENT0.LOG");
    EXPECT_EQ(books(replayed), cashier);
    EXPECT_EQ(index_of("000075"), 5);
}

// One damage to record 1: `bytes` overwrite the file from `at`, and after the start `expected`
// must stand at `check_at`, which may be another field.
struct RecordOneCase {
    const char* name;
    std::size_t at;
    std::string bytes;
    std::size_t check_at;
    std::string expected;
};

// Takes over RebuildTest's site and data base and adds the case parameter.
class RecordOneRepair : public RebuildTest, public ::testing::WithParamInterface<RecordOneCase> {};

TEST_P(RecordOneRepair, KeepsTheDayAndSettlesTheField) {
    const RecordOneCase& c = GetParam();
    site.start_up();
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    std::string day = site.file("ORDER.QUE").substr(128, 2 * 128);
    site.restart();
    std::string queue = site.file("ORDER.QUE");
    // The replacement is as long as what it replaces, so the file size and the later records stay
    // put.
    queue.replace(c.at, c.bytes.size(), c.bytes);
    site.root.write("C/Pos/order.que", queue);

    site.start_up();
    std::string after = site.file("ORDER.QUE");
    EXPECT_EQ(after.substr(128, 2 * 128), day) << "the day's records stay";
    EXPECT_EQ(after.substr(c.check_at, c.expected.size()), c.expected);
    EXPECT_EQ(after.substr(0, 4), "0001");
    EXPECT_EQ(after.substr(126, 2), "\r\n");
    EXPECT_EQ(site.file("OrderQ.Seq").substr(128), day) << "the journal holds the day again";
    EXPECT_EQ(index_of("000015"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordOneRepair,
    ::testing::Values(RecordOneCase{"BlankClosingDate", 80, "01 170", 80, "0101702330"},
                      RecordOneCase{"FillInsideRecordOne", 0, std::string(20, '\x1a'), 0, "0001 OPEN ORDER   QUE"},
                      RecordOneCase{"WholeRecordOneEmpty", 0, std::string(126, '\x1a'), 40, "031424"},
                      RecordOneCase{"CloseMarkedByShutDown", 5, "CLOSE", 5, "OPEN "}),
    [](const ::testing::TestParamInfo<RecordOneCase>& info) { return std::string(info.param.name); });

TEST_F(RebuildTest, OrderCounterComesFromRecordOneWithin1000To9998) {
    site.start_up();
    for (auto [field, counter] : {std::pair{"4711", 4711}, std::pair{"0999", 1000}, std::pair{"9999", 1000},
                                  std::pair{"9998", 9998}}) {
        // Each round edits the file the previous round left, with the queue closed by restart.
        site.restart();
        std::string queue = site.file("ORDER.QUE");
        queue.replace(100, 4, field);
        site.root.write("C/Pos/order.que", queue);
        site.start_up();
        EXPECT_EQ(site.ctx->order_number_counter, counter) << field;
    }
}

TEST_F(RebuildTest, LinesOfAnUnfinishedPostingAreTakenBack) {
    site.start_up();
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    // A second send cut short after its lines: the header still names record 3 as its last line.
    for (long n : {4, 5}) {
        // Written straight to the queue, past the posting code, so the header at record 2 is not
        // updated and its chain still ends at 3.
        Rec late = item_line("000015", "120  ");
        late.at(0, n == 4 ? "0004" : "0005").set(15, '0').at(111, n == 4 ? "00003" : "00004").at(116, "00002");
        ASSERT_EQ(site.ctx->queue.write_order_que(n, late.b.data()), 1);
    }
    // And a record left beyond an empty one.
    Rec stray = item_line("000099", "1    ");
    ASSERT_EQ(site.ctx->queue.write_order_que(8, stray.b.data()), 1);
    site.restart();
    site.totals.calls.clear();
    site.start_up();

    for (long n : {4, 5, 8}) EXPECT_EQ(site.record("ORDER.QUE", n), empty_record()) << n;
    EXPECT_EQ(site.ctx->queue.next_free, 4);
    // Only records 4 and 5 count here; the stray at 8 is emptied too but not included in the
    // number.
    EXPECT_EQ(site.status.count(kStatusText, "ORDER.QUE: 2 records of an unfinished posting taken back"), 1);
    for (const HookCall& c : site.totals.named("up_facil")) EXPECT_NE(c.category, "120    ") << "not replayed";
    // The resend of the cut-short send is posted once, in place of the taken-back lines.
    Rec again = order_header("000015", 2);
    // Naming record 2 makes this a resend of the existing order. Its lines go to 4 and 5 again, so
    // the header's chain runs from 3 to 5.
    again.at(0, "0002").set(15, '0');
    ASSERT_EQ(site.post_spool(4, again, {item_line("000015", "120  "), item_line("000015", "120  ")}), 2);
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300005");
}

TEST_F(RebuildTest, NewOrderCutShortBeforeItsHeaderLeavesNothing) {
    site.start_up();
    // Lines at 3 and 4 whose header at 2 was never written.
    for (long n : {3, 4}) {
        Rec late = item_line("000015", "12345");
        late.at(0, n == 3 ? "0003" : "0004").set(15, '0').at(116, "00002");
        ASSERT_EQ(site.ctx->queue.write_order_que(n, late.b.data()), 1);
    }
    site.restart();
    site.start_up();
    EXPECT_EQ(site.record("ORDER.QUE", 3), empty_record());
    EXPECT_EQ(site.record("ORDER.QUE", 4), empty_record());
    // A header-only order written next does not bring the old lines back into view.
    ASSERT_EQ(site.post_spool(4, order_header("000020", 0), {}), 0);
    site.restart();
    site.totals.calls.clear();
    site.start_up();
    // The header-only order took record 2; leftovers at 3 and 4 would have pushed this further.
    EXPECT_EQ(site.ctx->queue.next_free, 3);
}

TEST_F(RebuildTest, TerminalTableNamesEveryAddressOnce) {
    site.start_up();
    load_terminal_table(*site.ctx);
    // The second load must neither show an address again nor fill further slots.
    load_terminal_table(*site.ctx);
    std::vector<std::pair<int, std::string>> shown;
    for (auto& l : site.status.lines) {
        EXPECT_EQ(l.line, 0);
        EXPECT_EQ(l.column, 25);
        shown.emplace_back(l.terminal, l.text);
    }
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{
                         {1, "TKVFDN"}, {2, "TKV_CR"}, {3, "TKV_FS"}, {4, "BAR FRONT"}, {7, "PATIO"}, {69, "PELMORA  RPT"}}));
    const TerminalTable& t = site.ctx->terminals;
    // Only the fixture's "17004" and "17007" take slots, though six addresses are shown.
    EXPECT_EQ(t.in_use, 2);
    EXPECT_EQ(t.slots[0].address, 4);
    EXPECT_EQ(t.slots[0].value, 7);
    EXPECT_EQ(t.slots[1].address, 7);
    EXPECT_EQ(t.slots[1].value, 9);
    EXPECT_EQ(t.slot_of[7], 1);
    // -1 marks an address without a terminal record.
    EXPECT_EQ(t.slot_of[5], -1);
}

}  // namespace
}  // namespace pos::queues
