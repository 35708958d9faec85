// ORDER.INX: setinx, opening and returning orders, loading a header with its transfers.
#include <gtest/gtest.h>

#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::queues {

using namespace pos::kdb;

namespace {

using testing::empty_record;
using testing::item_line;
using testing::link_of;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

// Tests the index over the day's order queue, each test on a new QueueSite. A key is a prefix
// character and two six-character numbers, and leads to a record number: prefix ' ' finds an
// order's header by its own number, prefix '9' finds an order by its transfer destination and its
// number. Most tests put a request or a 128-byte header into the context, call
// open_or_return_order with 'R' to load a header or 'W' to hand one back, then compare the header,
// the stored record and the keys. The first header of a new site goes to record 2, so record
// numbers can be written out.
constexpr char kBlank6[] = "      ";

// The helpers work on the context's message and header buffers, which the next request or load
// overwrites. header() returns a copy, so a result kept in a string survives later calls.
class OrderIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.create_db();
        site.start_up();
        // Calls recorded during the start-up are dropped, so a test counts only those its own
        // requests cause.
        site.hooks.calls.clear();
    }
    // A Type 1 request for an order: the order number, then the operator (length 18) or a
    // second order number (length 20).
    void request(const std::string& payload) {
        // Zeroed first, so a shorter payload leaves no digits of a longer one behind it.
        std::memset(site.ctx->message, 0, sizeof site.ctx->message);
        std::memcpy(site.ctx->message, "::::", 4);
        site.ctx->message[4] = 3;
        // The length counts the 8 bytes ahead of the payload: "001234" and "0101" give 10 + 8 =
        // 18, two order numbers give 12 + 8 = 20. It has to fit in one byte.
        site.ctx->message[6] = static_cast<std::uint8_t>(payload.size() + 8);
        std::memcpy(site.ctx->message + 8, payload.data(), payload.size());
    }
    std::string header() const { return std::string(reinterpret_cast<const char*>(site.ctx->order.header), 128); }
    // Uses mode 2, which adds nothing, so a check leaves the index as it was. Any result but
    // SX_EXISTS becomes -1.
    long find(char prefix, const char* a, const char* b = kBlank6) {
        long n = 0;
        return setinx(*site.ctx, 2, prefix, a, b, &n) == SX_EXISTS ? n : -1;
    }
    QueueSite site;
};

// Mode 0 finds a key or adds it, mode 1 deletes it and mode 2 only looks. A deletion answers
// SX_NOT_FOUND, and so does every mode once the index is closed.
TEST_F(OrderIndexTest, SetinxFindsAddsAndDeletes) {
    site.ctx->queue.next_free = 7;
    long n = 0;
    EXPECT_EQ(setinx(*site.ctx, 2, ' ', "001234", kBlank6, &n), SX_NOT_FOUND);
    EXPECT_EQ(setinx(*site.ctx, 0, ' ', "001234", kBlank6, &n), SX_NEW);
    EXPECT_EQ(setinx(*site.ctx, 0, ' ', "001234", kBlank6, &n), SX_EXISTS);
    EXPECT_EQ(n, 7) << "a ' ' key points at the next free record";
    // next_free is still 7 here, so a 40 read back can only have come from the caller's variable.
    long target = 40;
    EXPECT_EQ(setinx(*site.ctx, 0, '9', "001234", "001235", &target), SX_NEW);
    EXPECT_EQ(find('9', "001234", "001235"), 40) << "a '9' key points at the caller's record";
    EXPECT_EQ(setinx(*site.ctx, 1, ' ', "001234", kBlank6, nullptr), SX_NOT_FOUND);
    EXPECT_EQ(find(' ', "001234"), -1);
    // Moved on to 9 so that the key added again can be told from the deleted one, which pointed at
    // 7.
    site.ctx->queue.next_free = 9;
    EXPECT_EQ(setinx(*site.ctx, 0, ' ', "001234", kBlank6, &n), SX_NEW) << "the deleted key is taken back";
    EXPECT_EQ(find(' ', "001234"), 9);

    close_order_index(*site.ctx);
    for (int mode : {0, 1, 2}) EXPECT_EQ(setinx(*site.ctx, mode, ' ', "001234", kBlank6, &n), SX_NOT_FOUND) << mode;
}

// The map gets one page per 2048 records of the configured queue, and one more: 60000 / 2048 is 29
// in whole numbers, so 30 pages are expected.
TEST_F(OrderIndexTest, IndexIsCreatedWithRoomForTheQueueAllocation) {
    // The start-up left the index open; it is closed before its file is removed, so that the
    // create starts from nothing.
    close_order_index(*site.ctx);
    std::filesystem::remove(site.pos("ORDER.INX"));
    site.ctx->settings.order_queue_size = 60000;
    ASSERT_EQ(create_order_index(*site.ctx), 1);
    ASSERT_EQ(open_order_index(*site.ctx), 1);
    EXPECT_EQ(site.kf->get_index(2)->map_pages(), 60000 / 2048 + 1);
    EXPECT_EQ(create_order_index(*site.ctx), 0) << "an existing index is left alone";
}

// An order's own key lasts as long as the order is open. The first request writes header 2, the
// second finds it, and the return with '1' in byte 39 removes the key, so the third request gets
// record 3.
TEST_F(OrderIndexTest, OpeningANewOrderCreatesItsHeaderOnceAndAgainAfterItClosed) {
    site.ctx->requesting_address = 12;
    request("001234" "0101");
    ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 0), 1);
    std::string h = header();
    EXPECT_EQ(link_of(h), 2);
    EXPECT_EQ(h[8], '0');
    EXPECT_EQ(h.substr(9, 6), "031424");
    EXPECT_EQ(h.substr(20, 6), "001234");
    EXPECT_EQ(h[41], '1');
    EXPECT_EQ(h.substr(29, 2), "12");
    EXPECT_EQ(site.record("ORDER.QUE", 2).substr(0, 60), h.substr(0, 60));
    EXPECT_EQ(site.hooks.named("update_item_from_transaction").size(), 1u);

    // A repeated request must not use up a record: next_free stays at 3, just past header 2.
    request("001234" "0101");
    ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 0), 1);
    EXPECT_EQ(link_of(header()), 2);
    EXPECT_EQ(site.ctx->queue.next_free, 3);

    site.ctx->order.header[39] = '1';
    ASSERT_EQ(open_or_return_order(*site.ctx, 'W', 0), 1);
    EXPECT_EQ(find(' ', "001234"), -1);
    request("001234" "0101");
    ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 0), 1);
    EXPECT_EQ(link_of(header()), 3) << "a new header for the number";
}

TEST_F(OrderIndexTest, TransferTurnsTheOrderIntoTAndItsTargetFindsIt) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    ASSERT_EQ(site.post_spool(5, order_header("000016", 1), {item_line("000016", "120  ")}), 1);
    // Order 16 asks to go into order 15.
    request("000016" "0101");
    ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 1), 1);
    site.ctx->order.header[98] = 'C';
    std::memcpy(site.ctx->order.header + 84, "000015", 6);
    ASSERT_EQ(open_or_return_order(*site.ctx, 'W', 1), 1);
    EXPECT_EQ(site.record("ORDER.QUE", 4)[98], 'T');
    EXPECT_EQ(find('9', "000015", "000016"), 4);

    // Seen from the destination the same fields turn round: bytes 84 to 89 name the order coming
    // in, and byte 98 is 'P'.
    request("000015" "0101");
    ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 0), 1);
    EXPECT_EQ(header().substr(84, 6), "000016");
    EXPECT_EQ(header()[98], 'P');
}

// An order marked for transfer stands under the key '9' + its destination + its number only; a
// look-up by its number finds it marked, with its destination. Returned without the mark, an
// open order takes its own number's key back at its header record, a closed one none, and a
// number that a new order took meanwhile stays that order's; the transfer key goes in every
// case. Returned still marked, nothing changes. Each row moves its own pair of orders.
TEST_F(OrderIndexTest, AMarkedOrderIsFoundByItsNumberAndTakesItsKeyBackWithoutTheMark) {
    enum class Key { kItsHeader, kNone, kTheNewOrder };
    struct Row {
        const char* what;
        char state;            // byte 98 as returned
        char closed;           // byte 39 as returned
        bool taken_meanwhile;  // a new order of the number was opened while it was marked
        Key own_key;           // where ' ' + its number points afterwards
        bool transfer_key;     // its transfer key still there
    } rows[] = {
        {"open, unmarked", ' ', ' ', false, Key::kItsHeader, false},
        {"closed, unmarked", ' ', '1', false, Key::kNone, false},
        {"open, its number taken meanwhile", ' ', ' ', true, Key::kTheNewOrder, false},
        {"still marked", 'T', ' ', false, Key::kNone, true},
    };
    int pair = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        char to[7], from[7];
        // All rows share one site, so each has its own numbers: the first moves 000101 into
        // 000100, the second 000103 into 000102. A key left by one row cannot answer for the next.
        std::snprintf(to, sizeof to, "%06d", 100 + 2 * pair);
        std::snprintf(from, sizeof from, "%06d", 101 + 2 * pair);
        ++pair;
        ASSERT_EQ(site.post_spool(4, order_header(to, 1), {item_line(to, "12345")}), 1);
        ASSERT_EQ(site.post_spool(5, order_header(from, 1), {item_line(from, "120  ")}), 1);
        request(std::string(from) + "0101");
        ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 1), 1);
        // Both the transfer key and a restored own key must lead to this record. In the first row
        // it is 4, as the pair fills records 2 to 5.
        const long marked = link_of(header());
        site.ctx->order.header[98] = 'T';
        std::memcpy(site.ctx->order.header + 84, to, 6);
        ASSERT_EQ(open_or_return_order(*site.ctx, 'W', 1), 1);
        ASSERT_EQ(find(' ', from), -1);
        char destination[7] = {};
        // The result is the marked header's record number, with the destination filled in, or 0
        // for an order that is not marked.
        EXPECT_EQ(find_marked_order(*site.ctx, from, destination), marked);
        EXPECT_STREQ(destination, to);
        EXPECT_EQ(find_marked_order(*site.ctx, to, destination), 0) << "the destination is not marked";
        long fresh = -1;
        if (r.taken_meanwhile) {
            request(std::string(from) + "0101");
            // The marked order no longer has its own key, so the number counts as new and gets
            // another header. In the other rows fresh stays -1.
            ASSERT_EQ(open_or_return_order(*site.ctx, 'R', 2), 1);
            fresh = link_of(header());
            ASSERT_NE(fresh, marked);
        }
        // The marked header as its terminal returns it.
        std::memcpy(site.ctx->order.header, site.record("ORDER.QUE", marked).data(), 128);
        site.ctx->order.header[98] = static_cast<std::uint8_t>(r.state);
        // The destination goes together with the mark; the row that stays 'T' keeps it, since its
        // transfer key contains it.
        if (r.state == ' ') std::memset(site.ctx->order.header + 84, ' ', 6);
        site.ctx->order.header[39] = static_cast<std::uint8_t>(r.closed);
        ASSERT_EQ(open_or_return_order(*site.ctx, 'W', 1), 1);
        const long expected = r.own_key == Key::kItsHeader     ? marked
                              : r.own_key == Key::kTheNewOrder ? fresh
                                                               : -1;
        EXPECT_EQ(find(' ', from), expected);
        EXPECT_EQ(find('9', to, from), r.transfer_key ? marked : -1);
        EXPECT_EQ(find_marked_order(*site.ctx, from, destination) > 0, r.transfer_key);
    }
}

// Slot 3 holds the second order of the request, 000016, so slot 0 is refused. For slot 3 itself
// the hold does not count, but the key leads to record 2, which has no order in it, and the answer
// is 0 again.
TEST_F(OrderIndexTest, TwoFieldRequestForAnOrderHeldElsewhereIsRefused) {
    long target = 2;
    ASSERT_EQ(setinx(*site.ctx, 0, '9', "000015", "000016", &target), SX_NEW);
    std::memcpy(site.ctx->concurrency[3].order, "000016", 6);
    site.ctx->concurrency[3].state = 0xFF;
    request("000015" "000016");
    EXPECT_EQ(open_or_return_order(*site.ctx, 'R', 0), 0);
    EXPECT_EQ(open_or_return_order(*site.ctx, 'R', 3), 0) << "the holder's own slot does not count; record 2 is empty";
}

// The foreign keys run from '9' 000400 000000 to '9' 000400 000249 and sort before any transfer
// key of 000500. Byte 98 staying ' ' shows that none of them was taken for a transfer into this
// order.
TEST_F(OrderIndexTest, LoadingAnOrderLooksPastManyForeignTransferKeys) {
    ASSERT_EQ(site.post_spool(4, order_header("000500", 1), {item_line("000500", "12345")}), 1);
    for (int k = 0; k < 250; ++k) {
        char second[7];
        std::snprintf(second, sizeof second, "%06d", k);
        long target = 2;
        ASSERT_EQ(setinx(*site.ctx, 0, '9', "000400", second, &target), SX_NEW);
    }
    request("000500" "0101");
    EXPECT_EQ(open_or_return_order(*site.ctx, 'R', 0), 1) << "the original gave up after 200 keys";
    EXPECT_EQ(header()[98], ' ');
}

// The count at 105 is added to the one at 102: 003 + 002 gives 005. The fields at 99 and 105
// become 000, and the 004 is not added in.
TEST_F(OrderIndexTest, LoadingAHeaderFoldsItsCountsAndShowsTheNotice) {
    Rec stored = order_header("000015", 0);
    stored.at(0, "0002").set(15, '0').at(99, "004").at(102, "003").at(105, "002").set(43, '1');
    ASSERT_EQ(site.ctx->queue.write_order_que(2, stored.b.data()), 1);
    // The record was written directly, not posted, so next_free is set by hand. It is also the
    // limit that puts record 3 out of reach below.
    site.ctx->queue.next_free = 3;
    site.ctx->requesting_address = 4;
    // Addresses count from 1 and the flags from 0: address 4 reads flag 3, which brings the '?' in
    // byte 125.
    site.ctx->notice_flags[3] = '1';
    ASSERT_EQ(load_order_header(*site.ctx, 2), 1);
    std::string h = header();
    EXPECT_EQ(h.substr(99, 9), "000005000");
    EXPECT_EQ(h[41], '0');
    EXPECT_EQ(h[43], ' ');
    EXPECT_EQ(h[125], '?');
    EXPECT_EQ(load_order_header(*site.ctx, 3), 0) << "past the written records";
}

// A returned header is stored at the record its link names, so that record must hold the same
// order. The links try another order's line (3), an empty record (9) and 0, which is no record.
TEST_F(OrderIndexTest, ReturnedHeaderThatNamesAnotherRecordIsRefused) {
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    Rec stray = order_header("000099", 0);
    for (const char* link : {"0003", "0009", "0000"}) {
        stray.at(0, link).set(15, '0');
        std::memcpy(site.ctx->order.header, stray.b.data(), 128);
        EXPECT_EQ(open_or_return_order(*site.ctx, 'W', 0), 0) << link;
    }
    EXPECT_EQ(site.record("ORDER.QUE", 3).substr(20, 6), "000015");
    EXPECT_EQ(site.record("ORDER.QUE", 9), empty_record());
}

}  // namespace
}  // namespace pos::queues

namespace pos::queues {
namespace {

// A lost key must not cost the order: the post still returns 1 and its header stands at record 2,
// with the failure left in the log.
TEST(OrderIndexFailure, FailedKeyAddIsShownAndTheOrderIsStillTaken) {
    testing::QueueSite site;
    site.create_db();
    site.start_up();
    // ORDER.INX reopened through a disk that refuses writes.
    close_order_index(*site.ctx);
    testsupport::FaultFileSystem faults;
    KeyedFiles faulty(faults);
    faulty.set_resolver([](const char* name) { return platform::resolve_path(std::string("C:\\Pos\\") + name); });
    // The index is opened while writes still work and the fault is switched on after that, so it
    // is the key add that fails and not the open.
    site.ctx->keyed = &faulty;
    ASSERT_EQ(open_order_index(*site.ctx), 1);
    faults.fail_after_writes(0);
    long n = 0;
    EXPECT_EQ(setinx(*site.ctx, 0, ' ', "001234", "      ", &n), SX_ADD_FAILED);
    // Of the two spaces before the number one is the key's ' ' prefix; the six after it are the
    // blank second number.
    EXPECT_EQ(site.status.count(kErrorText, "Cannot add key to ORDER.INX:  001234      "), 1);
    EXPECT_EQ(site.post_spool(4, testing::order_header("000015", 1), {testing::item_line("000015", "12345")}), 1);
    EXPECT_EQ(testing::link_of(site.record("ORDER.QUE", 2)), 2);
    EXPECT_NE(std::find(site.log.begin(), site.log.end(), "[rcvtrmf] setinx returned Unknown Status"), site.log.end());
    faults.heal();
    close_order_index(*site.ctx);
}

}  // namespace
}  // namespace pos::queues
