// The control records of report requests in a full day's queue: the first request after a start
// finds the record an earlier run left for its requester and command, and reads the queue for it
// in blocks, not one read a record (a day's queue holds up to 64 999 records, and the request
// waits for the whole walk).
#include "fileserver/service/queues/request_records.h"

#include <gtest/gtest.h>

#include <string>

#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues::testing {
namespace {

// A day's queue of `records` records: the header record, order lines, and at `control` the
// request record of terminal 7 for report 50 that an earlier run wrote; empty records after.
std::string day_queue(QueueSite& site, long records, long control, long allocated) {
    Rec header;
    header.at(0, "0001 OPEN ORDER   QUE").at(30, "103015").at(40, "031424");
    std::string q = header.str();
    for (long n = 2; n <= records; ++n) {
        if (n == control) {
            std::uint8_t r[128];
            make_control_record(*site.ctx, 7, kControlReportRequest, 50, 0, r);
            q.append(reinterpret_cast<const char*>(r), sizeof r);
            continue;
        }
        Rec line;
        line.at(4, "1016").set(8, '1').at(9, "031424").at(20, "100000").at(30, "10001");
        q += line.str();
    }
    for (long n = records + 1; n <= allocated; ++n) q += empty_record();
    return q;
}

TEST(RequestRecordsInAFullQueue, TheFirstRequestFindsTheRecordOfAnEarlierRunReadingInBlocks) {
    ReadCountingFileSystem fs;
    QueueSite site(fs);
    constexpr long kRecords = 20000, kControl = 15000;
    site.root.write("C/Pos/ORDER.QUE", day_queue(site, kRecords, kControl, kRecords + 100));
    ASSERT_EQ(site.ctx->queue.open_order_que(site.pos("ORDER.QUE"), false), 1);
    site.ctx->queue.next_free = kRecords + 1;

    RequestRecords records;
    const long before = fs.reads;
    const RequestRecords::Noted noted = records.note(*site.ctx, 7, 50, 0);
    const long reads = fs.reads - before;

    // The same minute as the stored record: it is kept; another command of the same terminal has
    // no record and gets one at the end.
    EXPECT_EQ(noted, RequestRecords::Noted::kKept);
    EXPECT_EQ(records.record_of(7, 50), kControl);
    EXPECT_EQ(records.note(*site.ctx, 7, 23, 0), RequestRecords::Noted::kAppended);
    EXPECT_EQ(records.record_of(7, 23), kRecords + 1);
    // A walk of one read a record would take 20 000; reads of many records each take a few dozen.
    EXPECT_LT(reads, 200) << "reads of ORDER.QUE for the first request: " << reads;
}

TEST(RequestRecordsInAFullQueue, TheWalkStopsAtTheFirstEmptyRecord) {
    ReadCountingFileSystem fs;
    QueueSite site(fs);
    // The earlier run's record lies past an empty record: the day's records end before it.
    std::string q = day_queue(site, 3000, 2500, 3000);
    q.replace(1999 * 128, 128, empty_record());
    site.root.write("C/Pos/ORDER.QUE", q);
    ASSERT_EQ(site.ctx->queue.open_order_que(site.pos("ORDER.QUE"), false), 1);
    site.ctx->queue.next_free = 3001;

    RequestRecords records;
    records.note(*site.ctx, 7, 50, 0);
    EXPECT_EQ(records.record_of(7, 50), 3001);
}

TEST(RequestRecordsInAFullQueue, AShortRecordEndsTheWalkAndIsReportedAsEveryReaderReportsIt) {
    QueueSite site;
    std::string q = day_queue(site, 100, 50, 100);
    q.resize(99 * 128 + 60);  // record 100 cut short
    site.root.write("C/Pos/ORDER.QUE", q);
    ASSERT_EQ(site.ctx->queue.open_order_que(site.pos("ORDER.QUE"), false), 1);
    site.ctx->queue.next_free = 101;

    RequestRecords records;
    EXPECT_EQ(records.note(*site.ctx, 7, 50, 0), RequestRecords::Noted::kKept);
    EXPECT_EQ(records.record_of(7, 50), 50);
    EXPECT_EQ(site.status.count(kErrorText, "Error reading order.que 60 100"), 1);
}

}  // namespace
}  // namespace pos::queues::testing
