// ORDER.QUE as a file: creation, the journal, the record limit, the link field, failures.
#include <gtest/gtest.h>

#include "fileserver/service/queues/order_queue.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::queues {

namespace {

using testing::empty_record;
using testing::QueueSite;
using testing::Rec;

struct Shown {
    std::vector<std::pair<int, std::string>> texts;
    // The returned function holds a pointer to this object, so a Shown must stay where it is and
    // outlive every queue it was given to.
    ShowText fn() {
        return [this](int kind, std::string_view t) { texts.emplace_back(kind, std::string(t)); };
    }
};

class QueueFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.mkdir("C/Pos");
        queue.set_show(shown.fn());
        queue.set_journal_path(root.path() / "C/Pos/OrderQ.Seq");
    }
    std::filesystem::path path() const { return root.path() / "C/Pos/ORDER.QUE"; }
    std::string journal() const { return testsupport::read_file(root.path() / "C/Pos/OrderQ.Seq"); }

    // Members are destroyed in reverse order, so the queue goes first, while the texts it reports
    // to and the directory holding its files still exist. Keep it last.
    testsupport::TempSiteRoot root;
    Shown shown;
    OrderQueue queue;
};

TEST_F(QueueFileTest, CreatesPreallocatedFileAndRefusesAnExistingOne) {
    ASSERT_EQ(queue.create_order_file(path(), 20), 1);
    std::string bytes = testsupport::read_file(path());
    ASSERT_EQ(bytes.size(), 20u * 128);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(bytes.substr(n * 128, 128), empty_record()) << n;

    // Asking for 5 records where 20 exist shows that a refusal leaves the file alone: a file
    // created anew would come out shorter.
    EXPECT_EQ(queue.create_order_file(path(), 5), 0);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0].second, "Cannot create: " + path().string());
    EXPECT_EQ(testsupport::read_file(path()).size(), 20u * 128);
}

TEST_F(QueueFileTest, JournalHoldsTheWrittenRecordsAfterEachOpenAndGrowsByOneAWrite) {
    ASSERT_EQ(queue.create_order_file(path(), 20), 1);
    ASSERT_EQ(queue.open_order_que(path()), 1);
    for (int n = 1; n <= 5; ++n) {
        Rec r;
        r.at(8, "1").at(20, "00000" + std::to_string(n));
        ASSERT_EQ(queue.write_order_que(n, r.b.data()), 1);
    }
    queue.close_order_que();
    // The five writes already put five copies in the journal. If opening added the queue's records
    // to those, it would hold ten; it must hold the five records once, in file order.
    ASSERT_EQ(queue.open_order_que(path()), 1);
    std::string first = journal();
    ASSERT_EQ(first.size(), 5u * 128);
    EXPECT_EQ(first, testsupport::read_file(path()).substr(0, 5 * 128));

    Rec again;
    again.at(8, "0").at(20, "000002");
    // Record 2 is replaced in the queue but appended to the journal, which grows from five records
    // to six with the new copy last.
    ASSERT_EQ(queue.write_order_que(2, again.b.data()), 1);
    std::string after = journal();
    ASSERT_EQ(after.size(), 6u * 128);
    EXPECT_EQ(after.substr(5 * 128), again.str());
}

// Records written together: each run of consecutive numbers is one write to the queue, all the
// copies one write to the journal, and both files end as when the records are written one by one.
TEST_F(QueueFileTest, RecordsWrittenTogetherMakeOneWriteARunAndOneJournalWrite) {
    auto records_of = [](std::vector<long> numbers) {
        std::vector<Rec> rs;
        for (long n : numbers) {
            Rec r;
            // The item text carries the record number, so a copy in the journal can be traced to
            // the record it came from.
            r.at(8, "1").at(20, "00010" + std::to_string(n % 10)).at(36, "ITEM" + std::to_string(n));
            rs.push_back(r);
        }
        return rs;
    };
    // Runs are formed in the order given, not after sorting. Record 2 comes last and so makes a
    // write of its own, although it would adjoin 3, 4 and 5.
    const std::vector<long> numbers = {3, 4, 5, 9, 10, 2};
    std::string one_by_one_queue, one_by_one_journal;
    {
        // The reference queue has a directory of its own, so that both queues start from a fresh
        // file of 20 records; the strings declared outside keep its results for the comparison.
        testsupport::TempSiteRoot other;
        other.mkdir("C/Pos");
        OrderQueue single;
        single.set_journal_path(other.path() / "C/Pos/OrderQ.Seq");
        ASSERT_EQ(single.create_order_file(other.path() / "C/Pos/ORDER.QUE", 20), 1);
        ASSERT_EQ(single.open_order_que(other.path() / "C/Pos/ORDER.QUE"), 1);
        auto rs = records_of(numbers);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(single.write_order_que(numbers[i], rs[i].b.data()), 1);
        single.close_order_que();
        one_by_one_queue = testsupport::read_file(other.path() / "C/Pos/ORDER.QUE");
        one_by_one_journal = testsupport::read_file(other.path() / "C/Pos/OrderQ.Seq");
    }
    // Declared before the queue that uses it, so that it is destroyed after it.
    testing::ReadCountingFileSystem counting;
    OrderQueue together(counting);
    together.set_journal_path(root.path() / "C/Pos/OrderQ.Seq");
    ASSERT_EQ(together.create_order_file(path(), 20), 1);
    ASSERT_EQ(together.open_order_que(path()), 1);
    auto rs = records_of(numbers);
    std::vector<OrderQueue::NumberedRecord> batch;
    // The batch holds pointers into rs, which must not grow or go away before the batch is
    // written.
    for (std::size_t i = 0; i < numbers.size(); ++i) batch.emplace_back(numbers[i], rs[i].b.data());
    // Creating and opening the files may write too, so the counts are taken as differences from
    // here.
    const long writes = counting.writes, journal_writes = counting.journal_writes;
    ASSERT_EQ(together.write_order_records(batch), 1);
    EXPECT_EQ(counting.writes - writes, 3) << "runs 3-5, 9-10 and 2";
    EXPECT_EQ(counting.journal_writes - journal_writes, 1);
    EXPECT_EQ(testsupport::read_file(path()), one_by_one_queue);
    EXPECT_EQ(journal(), one_by_one_journal);
    ASSERT_EQ(journal().size(), numbers.size() * 128);
    // The journal follows the order of the batch, not of the record numbers: record 3 is its first
    // copy and record 2 its sixth, at offset 5 * 128.
    EXPECT_EQ(journal().substr(0, 128).substr(36, 5), "ITEM3");
    EXPECT_EQ(journal().substr(5 * 128).substr(36, 5), "ITEM2");

    // A number past the limit refuses the batch before anything of it is written.
    Rec late;
    late.at(8, "1");
    // Record 6 is valid and comes first, so it would reach the file if the numbers were checked
    // one at a time while writing.
    std::vector<OrderQueue::NumberedRecord> refused = {{6, rs[0].b.data()}, {65000, late.b.data()}};
    const long before = counting.writes;
    EXPECT_EQ(together.write_order_records(refused), 0);
    EXPECT_EQ(counting.writes, before);
    EXPECT_EQ(testsupport::read_file(path()), one_by_one_queue);
}

TEST_F(QueueFileTest, WriteSetsLineEndAndKeepsTheRecordLimit) {
    ASSERT_EQ(queue.create_order_file(path(), 3), 1);
    ASSERT_EQ(queue.open_order_que(path()), 1);
    Rec r;
    // The line end is spoiled on purpose: the "\r\n" found in the file must come from the write,
    // not from the caller's record.
    r.set(126, ' ').set(127, ' ');
    ASSERT_EQ(queue.write_order_que(2, r.b.data()), 1);
    EXPECT_EQ(testsupport::read_file(path()).substr(128 + 126, 2), "\r\n");

    // The limit itself is refused and 64999 is the last number accepted. That write goes far past
    // the three records created and leaves a file of 64999 * 128 = 8319872 bytes.
    EXPECT_EQ(queue.write_order_que(65000, r.b.data()), 0);
    EXPECT_EQ(shown.texts.back(), (std::pair<int, std::string>{kErrorText, "Transaction limit exceeded:    65000"}));
    EXPECT_EQ(queue.write_order_que(64999, r.b.data()), 1);
    EXPECT_EQ(testsupport::read_file(path()).size(), 64999u * 128);
}

TEST_F(QueueFileTest, ExtendingNoteIsShownOncePerRun) {
    ASSERT_EQ(queue.create_order_file(path(), 3), 1);
    ASSERT_EQ(queue.open_order_que(path()), 1);
    Rec r;
    ASSERT_EQ(queue.write_order_que(4, r.b.data()), 1);
    // Record 4 made the file four records long, so record 6 lies past the end again and skips
    // record 5. Both writes succeed, but only the first may show the note, which is a status text
    // and not an error.
    ASSERT_EQ(queue.write_order_que(6, r.b.data()), 1);
    int notes = 0;
    for (auto& t : shown.texts) notes += t == std::pair<int, std::string>{kStatusText, "Error writing order.que - extending"};
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(testsupport::read_file(path()).size(), 6u * 128);
}

TEST_F(QueueFileTest, LinkFieldKeepsItsFirstDigitInByte15) {
    Rec r;
    // The first argument chooses the direction: 1 stores the number in the record, 0 reads it back
    // and ignores the number passed.
    order_link_field(1, 12345, r.b.data());
    EXPECT_EQ(r.text(0, 4), "2345");
    EXPECT_EQ(r.b[15], '1');
    EXPECT_EQ(order_link_field(0, 0, r.b.data()), 12345);
    // Storing a small number must also reset byte 15. With the '1' of 12345 left there, 7 would
    // read back as 10007.
    order_link_field(1, 7, r.b.data());
    EXPECT_EQ(r.text(0, 4), "0007");
    EXPECT_EQ(r.b[15], '0');
}

TEST_F(QueueFileTest, FailedWriteIsAFailureAndLeavesTheJournalAlone) {
    testsupport::FaultFileSystem faults;
    OrderQueue q(faults);
    q.set_show(shown.fn());
    q.set_journal_path(root.path() / "C/Pos/OrderQ.Seq");
    ASSERT_EQ(q.create_order_file(path(), 5), 1);
    ASSERT_EQ(q.open_order_que(path()), 1);
    // Set only now because creating and opening the queue have to succeed; from here on the first
    // write fails.
    faults.fail_after_writes(0);
    Rec r;
    EXPECT_EQ(q.write_order_que(2, r.b.data()), 0);
    EXPECT_EQ(shown.texts.back().second, "Error writing order.que - not open");
    // The journal was empty after opening, as the queue had only empty records. It stays so
    // because a record is copied there only once the queue has taken it.
    EXPECT_EQ(journal().size(), 0u);
}

TEST_F(QueueFileTest, ReadsStopSilentlyAtTheEndAndReportShortRecords) {
    ASSERT_EQ(queue.create_order_file(path(), 2), 1);
    ASSERT_EQ(queue.open_order_que(path()), 1);
    std::uint8_t buf[128];
    EXPECT_EQ(queue.read_order_que(2, buf), 1);
    // Record 3 would begin exactly at the end of a two-record file. That is the normal end of
    // reading, so it gives 0 without a text.
    EXPECT_EQ(queue.read_order_que(3, buf), 0);
    EXPECT_TRUE(shown.texts.empty());
    queue.close_order_que();
    // One whole record and 50 bytes of a second: the text names the bytes found and then the
    // record number, "50 2".
    root.write("C/Pos/ORDER.QUE", std::string(128 + 50, 'x'));
    ASSERT_EQ(queue.open_order_que(path()), 1);
    EXPECT_EQ(queue.read_order_que(2, buf), 0);
    EXPECT_EQ(shown.texts.back().second, "Error reading order.que 50 2");
    queue.close_order_que();
    EXPECT_EQ(queue.read_order_que(1, buf), 0);
    EXPECT_EQ(shown.texts.back().second, "Error reading order.que - not open");
}

TEST(QueueControlRecord, LaysOutTheControlRecordAtTheNextFreeRecord) {
    QueueSite site;
    ASSERT_EQ(site.ctx->queue.create_order_file(site.pos("ORDER.QUE"), 10), 1);
    ASSERT_EQ(site.ctx->queue.open_order_que(site.pos("ORDER.QUE")), 1);
    // The position comes from next_free and not from a search of the file, where records 1 to 6
    // are still empty. Each append moves it on by one.
    site.ctx->queue.next_free = 7;
    EXPECT_EQ(append_order_control_record(*site.ctx, 4, 1, 21, 3), 7);
    EXPECT_EQ(append_order_control_record(*site.ctx, 12, 2, 0, 0), 8);
    EXPECT_EQ(site.ctx->queue.next_free, 9);
    // The arguments 4 and 1 fill bytes 16 to 17 and 23 to 25, and 1 also selects the name at byte
    // 36. The numbers 21 and 3 follow at bytes 45 and 51, five digits each. The '0' at byte 15 is
    // the leading digit of link 7.
    std::string expected = "0007" "1030" "3" "031424" "0" "04" "     " "001" "          " "Rpt Req " " " "00021" " "
                           "00003" + std::string(70, ' ') + "\r\n";
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(site.record("ORDER.QUE", 7), expected);
    // The second name runs on under the number fields, which are blank when 0.
    EXPECT_EQ(site.record("ORDER.QUE", 8).substr(16, 40), "12     002          Release Concurrency ");
}

TEST(QueueDisplayCopy, HoldsTheRecordsUpToTheFirstEmptyOne) {
    QueueSite site;
    OrderQueue& q = site.ctx->queue;
    ASSERT_EQ(q.create_order_file(site.pos("ORDER.QUE"), 10), 1);
    ASSERT_EQ(q.open_order_que(site.pos("ORDER.QUE")), 1);
    // Record 4 is left empty, so the copy must end after record 3 even though record 5 has been
    // written.
    for (int n : {1, 2, 3, 5}) {
        Rec r;
        r.at(20, std::to_string(100000 + n));
        ASSERT_EQ(q.write_order_que(n, r.b.data()), 1);
    }
    q.write_orderw_que(site.pos("orderw.que"));
    EXPECT_EQ(site.file("orderw.que"), site.file("ORDER.QUE").substr(0, 3 * 128));
}

}  // namespace
}  // namespace pos::queues
