// Posting an order: numbering and chaining, the journal, the charge queue, the hooks, the
// routes, and failures that must leave nothing behind.
#include <gtest/gtest.h>

#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::queues {

namespace {

using testing::card_line;
using testing::empty_record;
using testing::item_line;
using testing::link_of;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

// The blank text handed to setinx as its last text argument when an order is looked up by its
// number alone.
constexpr char kBlank6[] = "      ";

class PostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.create_db();
        site.start_up();
        // Start-up runs through the same hooks, totals and log. They are emptied so that the
        // counts and positions checked in the tests begin with the first posting.
        site.hooks.calls.clear();
        site.totals.calls.clear();
        site.log.clear();
    }
    // Two items and a card line, in this order. Posted as the first order after start-up they
    // become records 3, 4 and 5 behind the header in record 2, which is why the tests look for the
    // card line in record 5.
    std::vector<Rec> three_lines(const std::string& order) {
        return {item_line(order, "12345"), item_line(order, "120  ", "    2.50"), card_line(order)};
    }
    // Looks the order up with mode 2 and turns every answer but SX_EXISTS into -1, which is no
    // record number.
    long index_of(const std::string& order) {
        long n = 0;
        return setinx(*site.ctx, 2, ' ', order.c_str(), kBlank6, &n) == SX_EXISTS ? n : -1;
    }
    QueueSite site;
};

// The header takes the first free record, 2, and holds the numbers of its first and last line, 3
// and 5, at bytes 111 and 116. In a line the same places hold the line before it and the header,
// so the chain runs back from 5 over 4 and 3 to 0.
TEST_F(PostingTest, NewOrderIsChainedAsTheWorkedExampleSays) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);

    std::string header = site.record("ORDER.QUE", 2);
    EXPECT_EQ(link_of(header), 2);
    EXPECT_EQ(header.substr(111, 5), "00003");
    EXPECT_EQ(header.substr(116, 5), "00005");
    const char* previous[] = {"00000", "00003", "00004"};
    for (int i = 0; i < 3; ++i) {
        std::string line = site.record("ORDER.QUE", 3 + i);
        EXPECT_EQ(link_of(line), 3 + i);
        EXPECT_EQ(line.substr(111, 5), previous[i]) << i;
        EXPECT_EQ(line.substr(116, 5), "00002") << i;
        EXPECT_EQ(line.substr(80, 2), "10") << "sent, no longer to be sent";
        EXPECT_EQ(line.substr(20, 6), "000015");
    }
    EXPECT_EQ(site.record("ORDER.QUE", 6), empty_record());
    EXPECT_EQ(site.ctx->queue.next_free, 6);
    EXPECT_EQ(index_of("000015"), 2);
}

// The journal already starts with record 1. The three lines follow and the header closes the
// group, so a header found there has its lines ahead of it.
TEST_F(PostingTest, JournalGetsWholeRecordsLinesBeforeTheirHeader) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    std::string journal = site.file("OrderQ.Seq");
    ASSERT_EQ(journal.size(), 5u * 128);
    EXPECT_EQ(journal.substr(0, 128), site.record("ORDER.QUE", 1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(journal.substr((1 + i) * 128, 128), site.record("ORDER.QUE", 3 + i));
    EXPECT_EQ(journal.substr(4 * 128, 128), site.record("ORDER.QUE", 2));
}

TEST_F(PostingTest, CardLineGoesToTheChargeQueueWithTheOrdersCustomerNumber) {
    Rec header = order_header("000015", 3);
    header.at(29, "CUST42");
    ASSERT_EQ(site.post_spool(4, header, three_lines("000015")), 3);
    std::string charge = site.file("Charge.Que");
    ASSERT_EQ(charge.size(), 1000u * 128);
    EXPECT_EQ(charge.substr(5, 5), "00002");
    std::string copy = charge.substr(128, 128);
    std::string stored = site.record("ORDER.QUE", 5);
    EXPECT_EQ(copy.substr(111, 6), "CUST42");
    // The copy must equal the stored line apart from bytes 111-116, where the customer number
    // replaces the chain pointers. Hence the comparison in two parts.
    EXPECT_EQ(copy.substr(0, 111), stored.substr(0, 111));
    EXPECT_EQ(copy.substr(117), stored.substr(117));
    EXPECT_EQ(charge.substr(256, 128), empty_record());
}

// The hooks see the order at different moments. Routing gets a line while bytes 80-81 still read
// "01", and the journal printer gets it as stored, with "10". The header comes last in both lists.
TEST_F(PostingTest, HooksAreCalledForEachLineAndOnceForTheHeader) {
    std::vector<Rec> lines = three_lines("000015");
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), lines), 3);
    auto routes = site.hooks.named("route_order_to_printers");
    ASSERT_EQ(routes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(routes[i].mode, 0);
        EXPECT_EQ(routes[i].number, 0) << "the kitchen count starts at 0";
        // Routing sees the line as the terminal marked it, numbered and chained.
        EXPECT_EQ(routes[i].record.substr(80, 2), "01");
        EXPECT_EQ(link_of(routes[i].record), 3 + i);
    }
    EXPECT_EQ(routes[3].mode, 1);
    EXPECT_EQ(routes[3].record, site.record("ORDER.QUE", 2));

    auto journal = site.hooks.named("journal_print_record");
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].record, site.record("ORDER.QUE", 3));
    EXPECT_EQ(journal[3].record, site.record("ORDER.QUE", 2));
    EXPECT_EQ(site.hooks.named("update_item_from_transaction").size(), 4u);
    auto fuel = site.hooks.named("post_fuel_transaction");
    ASSERT_EQ(fuel.size(), 1u) << "only the line whose type byte is not blank";
    EXPECT_EQ(fuel[0].record, site.record("ORDER.QUE", 5));
}

// A line the kitchen takes is stored with '1' at byte 78, the mark the kitchen reads as printed,
// while the kitchen sees it as the terminal sent it. Sent again (voided and restored on the
// terminal, it comes back with its mark) it owes no ticket and is not printed again.
TEST_F(PostingTest, ALineTheKitchenTakesIsStoredPrintedAndIsNotPrintedAgain) {
    site.hooks.kitchen_takes = [](const std::uint8_t* l) { return l[30] != '9' && l[29] != 'V' && l[78] != '1'; };
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    EXPECT_EQ(site.record("ORDER.QUE", 3)[78], '1');
    EXPECT_EQ(site.record("ORDER.QUE", 4)[78], '1');
    EXPECT_EQ(site.record("ORDER.QUE", 5)[78], ' ') << "the card line goes to no kitchen printer";
    auto routes = site.hooks.named("route_order_to_printers");
    ASSERT_EQ(routes.size(), 4u);
    EXPECT_EQ(routes[0].record[78], ' ');
    EXPECT_EQ(routes[1].record[78], ' ');
    auto due = site.hooks.named("kitchen_tickets_due");
    ASSERT_EQ(due.size(), 1u);
    // The list names the records of this send's three lines, the card line in record 5 included.
    EXPECT_EQ(due[0].category, "3 4 5");

    // Emptied again, so that the counts below belong to the second send alone.
    site.hooks.calls.clear();
    Rec again = order_header("000015", 1);
    // "0002" at the start and '0' at byte 15 name record 2, the stored header, so the order is
    // continued and not begun anew. The burger line names record 3 in the same way.
    again.at(0, "0002").set(15, '0');
    Rec burger(three_lines("000015")[0]);
    burger.at(0, "0003").set(15, '0').set(78, '1').set(80, '1').set(81, '1');
    ASSERT_EQ(site.post_spool(4, again, {burger}), 1);
    routes = site.hooks.named("route_order_to_printers");
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[1].number, 0) << "nothing was routed";
    due = site.hooks.named("kitchen_tickets_due");
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].category, "");
    EXPECT_EQ(site.record("ORDER.QUE", 3)[78], '1');
}

// An order's new lines reach ORDER.QUE in one write, and their printed marks in one more: a
// posting of twenty lines the kitchen takes does not make a write a line (or two).
TEST(PostingWrites, AnOrdersNewLinesAndTheirPrintedMarksAreWrittenTogether) {
    testing::ReadCountingFileSystem fs;
    QueueSite site(fs);
    site.create_db();
    site.start_up();
    site.hooks.kitchen_takes = [](const std::uint8_t* l) { return l[78] != '1'; };
    std::vector<Rec> lines;
    for (int i = 0; i < 20; ++i) lines.push_back(item_line("000015", "12345"));
    // Read after start-up, so that only the writes of this one posting are measured.
    const long writes = fs.writes, journal_writes = fs.journal_writes;
    ASSERT_EQ(site.post_spool(4, order_header("000015", 20), lines), 20);
    EXPECT_LE(fs.writes - writes, 4) << "lines, printed marks, header, and room taken ahead";
    EXPECT_LE(fs.journal_writes - journal_writes, 3);
    for (int n = 3; n <= 22; ++n) EXPECT_EQ(site.record("ORDER.QUE", n)[78], '1') << n;
    // The journal holds each write's copies: the lines, the header, the lines again printed.
    std::string journal = site.file("OrderQ.Seq");
    ASSERT_GE(journal.size(), 41u * 128);
    EXPECT_EQ(journal.substr(journal.size() - 128), site.record("ORDER.QUE", 22));
    EXPECT_EQ(journal.substr(journal.size() - 21 * 128, 128), site.record("ORDER.QUE", 2));
}

TEST_F(PostingTest, TraceLinesOfTheSpoolRoute) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    ASSERT_GE(site.log.size(), 6u);
    EXPECT_EQ(site.log[0].substr(0, 22), "[rcvtrmf] Ordr Head: |");
    // Ten characters of "[rcvtrmf] ", twelve of "Ordr Head: |", 126 bytes of the header and one
    // closing character.
    EXPECT_EQ(site.log[0].size(), 10u + 12 + 126 + 1);
    EXPECT_EQ(site.log[1].substr(0, 21), "[rcvtrmf] Ordr Tran: ");
    EXPECT_NE(std::find(site.log.begin(), site.log.end(), "[rcvtrmf] setinx returned SX_NEW"), site.log.end());
}

// Order 000016 takes records 6 and 7, so the new line of 000015 lands in record 8. Its back
// pointer must skip the other order and name 5. The header the terminal sends has no pointers, so
// the first line, 3, has to come from the stored header.
TEST_F(PostingTest, SecondSendChainsNewLinesBehindOtherOrders) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    ASSERT_EQ(site.post_spool(5, order_header("000016", 1), {item_line("000016", "12345")}), 1);
    EXPECT_EQ(index_of("000016"), 6);

    // The terminal sends the header it holds (its record number, no pointers) and one new line.
    Rec again = order_header("000015", 1);
    again.at(0, "0002").set(15, '0');
    ASSERT_EQ(site.post_spool(4, again, {item_line("000015", "12   ")}), 1);
    std::string line = site.record("ORDER.QUE", 8);
    EXPECT_EQ(line.substr(111, 5), "00005") << "back to the old last line";
    EXPECT_EQ(line.substr(116, 5), "00002");
    std::string header = site.record("ORDER.QUE", 2);
    EXPECT_EQ(header.substr(111, 5), "00003") << "the first line stays";
    EXPECT_EQ(header.substr(116, 5), "00008");
}

TEST_F(PostingTest, SendWithAStaleRecordNumberTakesTheStoredHeader) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    Rec again = order_header("000015", 1);  // no record number: the index names the header
    ASSERT_EQ(site.post_spool(4, again, {item_line("000015", "12   ")}), 1);
    // The line takes record 6 and the free pointer ends at 7, which shows that no second header
    // was written for the order.
    EXPECT_EQ(site.record("ORDER.QUE", 6).substr(111, 10), "0000500002");
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300006");
    EXPECT_EQ(site.ctx->queue.next_free, 7);
}

// Closing sends the header alone, with '1' at byte 39. The order can no longer be found by its
// number, while its header stays in record 2 with the closed mark.
TEST_F(PostingTest, ClosedOrderLeavesTheIndex) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    Rec closed = order_header("000015", 0);
    closed.at(0, "0002").set(15, '0').set(39, '1').set(43, '1').at(45, "   27.50").at(53, "    1.20");
    ASSERT_EQ(site.post_spool(4, closed, {}), 0);
    EXPECT_EQ(index_of("000015"), -1);
    EXPECT_EQ(site.record("ORDER.QUE", 2)[39], '1');
}

// An order without lines uses up one record, its header. The next order must start at 3, with no
// empty record left between them.
TEST_F(PostingTest, NewOrderWithoutLinesStillWritesItsHeader) {
    ASSERT_EQ(site.post_spool(4, order_header("000020", 0), {}), 0);
    EXPECT_EQ(link_of(site.record("ORDER.QUE", 2)), 2) << "no hole at the header's number";
    ASSERT_EQ(site.post_spool(4, order_header("000021", 1), {item_line("000021", "1    ")}), 1);
    EXPECT_EQ(link_of(site.record("ORDER.QUE", 3)), 3);
}

// The second line belongs to 000099, yet the first good line must not be stored either. The lines
// are therefore checked before a record, an index entry or a hook call is made, and the free
// pointer stays at 2.
TEST_F(PostingTest, SpoolLineOfAnotherOrderFailsBeforeAnythingIsWritten) {
    std::vector<Rec> lines = {item_line("000015", "12345"), item_line("000099", "12345")};
    EXPECT_EQ(site.post_spool(4, order_header("000015", 2), lines), -1);
    EXPECT_EQ(site.record("ORDER.QUE", 2), empty_record());
    EXPECT_EQ(site.ctx->queue.next_free, 2);
    EXPECT_EQ(index_of("000015"), -1);
    EXPECT_TRUE(site.hooks.calls.empty());

    Rec state_a = order_header("000015", 2);
    state_a.set(98, 'A');
    EXPECT_EQ(site.post_spool(4, state_a, lines), 2) << "an order of state 'A' may carry other orders' lines";
}

TEST_F(PostingTest, LineNamingAnotherOrdersRecordIsNumberedAnew) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), three_lines("000015")), 3);
    ASSERT_EQ(site.post_spool(5, order_header("000016", 1), {item_line("000016", "12345")}), 1);
    Rec again = order_header("000015", 1);
    again.at(0, "0002").set(15, '0');
    Rec line = item_line("000015", "12   ");
    // The line claims record 6, which holds the header of 000016. Writing there would destroy that
    // order, so posting gives the line the next free number, 8, as 6 and 7 are taken.
    line.at(0, "0006").set(15, '0');  // order 000016's header
    ASSERT_EQ(site.post_spool(4, again, {line}), 1);
    EXPECT_EQ(site.record("ORDER.QUE", 6).substr(20, 6), "000016") << "the other order is untouched";
    EXPECT_EQ(link_of(site.record("ORDER.QUE", 8)), 8);
}

TEST(PostingFailure, FailedWriteTakesTheOrderBackAndTheResendPostsItOnce) {
    testsupport::FaultFileSystem faults;
    QueueSite site(faults);
    site.create_db();
    site.start_up();
    site.hooks.calls.clear();
    site.totals.calls.clear();
    std::vector<Rec> lines = {item_line("000015", "12345"), item_line("000015", "120  "), card_line("000015")};

    // The fault is set after start-up, so it strikes while this order is being posted and the
    // state checked below is that of the failed posting.
    faults.fail_after_writes(2);
    EXPECT_EQ(site.post_spool(4, order_header("000015", 3), lines), -1);
    EXPECT_EQ(site.status.count(kErrorText, "Error writing order.que - not open"), 1);
    // The free pointer is back at 2, so the resend gets the same numbers as a first send: the
    // header in 2 and the lines in 3 to 5.
    EXPECT_EQ(site.ctx->queue.next_free, 2);
    EXPECT_TRUE(site.hooks.calls.empty()) << "nothing of a failed order is posted";
    EXPECT_TRUE(site.totals.calls.empty());
    long n = 0;
    EXPECT_EQ(setinx(*site.ctx, 2, ' ', "000015", kBlank6, &n), SX_NOT_FOUND);

    faults.heal();
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), lines), 3);
    // Four calls for three lines and a header, all from the resend. Likewise the charge queue must
    // hold the card line once, with its counter at 2.
    EXPECT_EQ(site.hooks.named("route_order_to_printers").size(), 4u);
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300005");
    EXPECT_EQ(site.record("ORDER.QUE", 6), empty_record());
    EXPECT_EQ(site.file("Charge.Que").substr(5, 5), "00002");
}

TEST(PostingFailure, QueueFullRefusesTheWholeOrder) {
    QueueSite site;
    site.create_db();
    site.start_up();
    // The header and two lines would need 64998, 64999 and 65000, and the last of these is the
    // limit named in the text. The order is refused as a whole, with a return value of its own,
    // before the first two records are used.
    site.ctx->queue.next_free = 64998;
    std::vector<Rec> lines = {item_line("000015", "12345"), item_line("000015", "120  ")};
    EXPECT_EQ(site.post_spool(4, order_header("000015", 2), lines), kPostingQueueFull);
    EXPECT_EQ(site.status.count(kErrorText, "Transaction limit exceeded:    65000"), 1);
    EXPECT_EQ(site.ctx->queue.next_free, 64998);
    // Not a record of it was written.
    for (long n : {64998L, 64999L}) EXPECT_EQ(site.record("ORDER.QUE", n), empty_record()) << n;
}

TEST(PostingGrowth, QueuePastItsAllocationGrowsByAStretchOnce) {
    QueueSite site;
    site.create_db();
    site.start_up();
    // The header goes to 9999 and the lines to 10000 through 10002. The file then grows to the
    // last record needed plus kQueueGrowthRecords, so the next small order finds room and causes
    // no second extension.
    site.ctx->queue.next_free = 9999;
    std::string journal = site.file("OrderQ.Seq");
    std::vector<Rec> lines = {item_line("000015", "12345"), item_line("000015", "120  "), item_line("000015", "1    ")};
    ASSERT_EQ(site.post_spool(4, order_header("000015", 3), lines), 3);
    EXPECT_EQ(site.status.count(kStatusText, "Extending ORDER.QUE"), 1);
    EXPECT_EQ(site.ctx->queue.allocated, 10002 + kQueueGrowthRecords);
    EXPECT_EQ(site.file("ORDER.QUE").size(), static_cast<std::size_t>(10002 + kQueueGrowthRecords) * 128);
    EXPECT_EQ(site.record("ORDER.QUE", 10003), empty_record());
    // Four new records, the header and its three lines. Growing the queue must not copy the empty
    // stretch or the old records to the journal.
    EXPECT_EQ(site.file("OrderQ.Seq").size(), journal.size() + 4 * 128) << "appended, not copied again";
    ASSERT_EQ(site.post_spool(5, order_header("000016", 1), {item_line("000016", "12345")}), 1);
    EXPECT_EQ(site.status.count(kStatusText, "Extending ORDER.QUE"), 1) << "within the new stretch";
}

// The message route: one Transaction frame per line, each acknowledged.
std::string transaction(std::uint8_t flag, std::uint16_t seq, const Rec& line) {
    // A frame has 5 bytes of head, the 128 bytes of the line and one more byte. The head holds the
    // flag, the sequence number with its low byte first, and the length 134. The tests use flag 2
    // for the first frame, 0 for one in between and 1 for the last.
    std::string m(134, '\0');
    m[0] = static_cast<char>(flag);
    m[1] = static_cast<char>(seq & 0xFF);
    m[2] = static_cast<char>(seq >> 8);
    m[3] = static_cast<char>(134);
    std::memcpy(m.data() + 5, line.b.data(), 128);
    return m;
}

TEST_F(PostingTest, MessageRouteTakesFramesInSequence) {
    site.transport.incoming = {{4, transaction(2, 1, item_line("000015", "12345"))},
                               {5, "other terminal"},
                               {4, transaction(0, 2, item_line("000015", "120  "))},
                               {4, transaction(1, 3, card_line("000015"))}};
    // This route receives only the lines, so the order's header must already be in the context.
    std::memcpy(site.ctx->order.header, order_header("000015", 3).b.data(), 128);
    EXPECT_EQ(receive_order_by_message(*site.ctx, 4), 3);
    EXPECT_EQ(site.transport.sent.size(), 4u) << "the request and each frame acknowledged";
    ASSERT_EQ(site.transport.incoming.size(), 1u);
    EXPECT_EQ(site.transport.incoming.front().first, 5) << "another terminal's frame is left for later";
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300005");
    EXPECT_EQ(testsupport::read_file(site.root.path() / "C/TDRIVE/trans.tmp").size(), 3u * 128);
}

// Sequence 1 is followed by 3. The first frame was good, but the order is incomplete, so no record
// may be written and no number used up.
TEST_F(PostingTest, MessageRouteWithASkippedSequenceNumberWritesNothing) {
    site.transport.incoming = {{4, transaction(2, 1, item_line("000015", "12345"))},
                               {4, transaction(1, 3, item_line("000015", "120  "))}};
    std::memcpy(site.ctx->order.header, order_header("000015", 2).b.data(), 128);
    EXPECT_EQ(receive_order_by_message(*site.ctx, 4), -1);
    EXPECT_EQ(site.record("ORDER.QUE", 2), empty_record());
    EXPECT_EQ(site.ctx->queue.next_free, 2);
}

TEST_F(PostingTest, BlockRouteTakesEightRecordsAMessageUntilACountComes) {
    // Builds a message of 8 bytes of head, up to eight records of 128 bytes and zeros up to 1040.
    // The number of records stands at byte 6, where 0 means that the block is full and more will
    // follow.
    auto request = [](int records, const std::vector<Rec>& recs) {
        std::string m = "::::";
        m += '\x0f';
        m += '\0';
        m += static_cast<char>(records);
        m += '\0';
        for (const Rec& r : recs) m += r.str();
        m.resize(1040, '\0');
        return m;
    };
    // The header counts as a record of the first block, which leaves room for seven lines. The
    // second message brings two more and says so, which ends the order: 7 + 2 = 9 lines, in
    // records 3 to 11.
    std::vector<Rec> first = {order_header("000015", 9)};
    for (int i = 0; i < 7; ++i) first.push_back(item_line("000015", "12345"));
    std::string m1 = request(0, first);
    // The first message is already in the context when the route is called; only the second one is
    // fetched from the transport.
    std::memcpy(site.ctx->message, m1.data(), m1.size());
    std::memcpy(site.ctx->order.header, first[0].b.data(), 128);
    site.transport.incoming = {{4, request(2, {item_line("000015", "120  "), card_line("000015")})}};
    EXPECT_EQ(receive_order_by_blocks(*site.ctx, 4), 9);
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(111, 10), "0000300011");
    EXPECT_EQ(site.record("ORDER.QUE", 11).substr(30, 5), "92100");
}

}  // namespace
}  // namespace pos::queues
