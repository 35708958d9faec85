#include "orderdisplay/console/journal_follower.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "orderdisplay/console/tests/record_builder.h"

namespace pos::od {
namespace {

// Answers the journal requests from a script: one length reply per ask (the last one repeats)
// and the journal's records by number, each reply possibly cut short.
class ScriptedJournal : public JournalSource {
  public:
    std::vector<std::vector<std::uint8_t>> length_replies;
    std::map<std::uint32_t, std::vector<std::uint8_t>> records;
    std::vector<std::uint32_t> asked_positions;
    std::vector<std::uint32_t> asked_records;

    void SetLength(std::uint32_t n) { length_replies = {le32(n)}; }

    int RequestLength(std::uint32_t position, std::uint8_t* reply, int max) override {
        asked_positions.push_back(position);
        if (length_replies.empty()) return -1;
        std::vector<std::uint8_t> r = length_replies.front();
        if (length_replies.size() > 1) length_replies.erase(length_replies.begin());
        return copy_out(r, reply, max);
    }
    int RequestRecord(std::uint32_t n, std::uint8_t* reply, int max) override {
        asked_records.push_back(n);
        auto it = records.find(n);
        if (it == records.end()) return -1;
        return copy_out(it->second, reply, max);
    }

    void Put(std::uint32_t n, const OrderRecord& r, std::size_t bytes = 128) {
        records[n] = std::vector<std::uint8_t>(r.begin(), r.begin() + static_cast<long>(bytes));
    }

    static std::vector<std::uint8_t> le32(std::uint32_t n) {
        return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    }

  private:
    static int copy_out(const std::vector<std::uint8_t>& r, std::uint8_t* reply, int max) {
        int n = std::min(static_cast<int>(r.size()), max);
        std::memcpy(reply, r.data(), static_cast<std::size_t>(n));
        return n;
    }
};

// An order header: record number, order number, lines posted and new, type letter at 98.
OrderRecord header(int number, const char* order, const char* posted, const char* fresh,
                   const char* type = "E") {
    char low[8];
    std::snprintf(low, sizeof low, "%04d", number % 10000);
    return testing::build_record({number,
                                  {{0, low},
                                   {4, "1130"},
                                   {8, "0"},
                                   {15, std::to_string(number / 10000)},
                                   {20, order},
                                   {29, "CNTR 1"},
                                   {45, "   12.50"},
                                   {98, type},
                                   {102, posted},
                                   {105, fresh}}});
}

OrderRecord line(int number) {
    char low[8];
    std::snprintf(low, sizeof low, "%04d", number % 10000);
    return testing::build_record({number, {{0, low}, {4, "1131"}, {8, "1"}, {15, "0"}, {20, "000012"}}});
}

// A record never written: 126 bytes of 0x1A, then CR LF.
OrderRecord free_record() {
    OrderRecord r;
    r.fill(0x1A);
    r[126] = '\r';
    r[127] = '\n';
    return r;
}

class JournalFollowerTest : public ::testing::Test {
  protected:
    // The follower below takes the copy's path, so the folder is made before it.
    static std::string MakeFolder() {
        char dir[] = "/tmp/journal_follower_XXXXXX";
        return ::mkdtemp(dir) ? std::string(dir) : std::string();
    }
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }
    void TearDown() override {
        std::remove(path_.c_str());
        std::remove(dir_.c_str());
    }

    // The copy as the snapshot left it: record 1 the file's header record, records 2-30 free,
    // with the given records over them.
    void WriteCopy(const std::map<int, OrderRecord>& over = {}) {
        std::vector<OrderRecord> recs(30, free_record());
        recs[0] = testing::build_record({1, {{0, "0001"}, {5, "OPEN "}, {10, "ORDER   QUE"}}});
        for (const auto& [n, r] : over) recs[static_cast<std::size_t>(n - 1)] = r;
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        for (const auto& r : recs) out.write(reinterpret_cast<const char*>(r.data()), 128);
    }

    OrderRecord CopyRecord(int n) {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        OrderRecord r{};
        std::size_t at = static_cast<std::size_t>(n - 1) * 128;
        if (all.size() >= at + 128) std::memcpy(r.data(), all.data() + at, 128);
        return r;
    }

    std::string dir_ = MakeFolder();
    std::string path_ = dir_ + "/ORDER.QUE";
    ScriptedJournal journal_;
    shell::RecordTable tables_;
    OrderHistory history_{tables_};
    RecallRows recall_;
    JournalFollower follower_{journal_, history_, recall_, path_};
};

TEST_F(JournalFollowerTest, GrownByThreeRecordsOneHeader) {
    WriteCopy();
    journal_.SetLength(2);
    EXPECT_EQ(follower_.LoadOrderQueueCopy(), 0);
    ASSERT_EQ(follower_.position(), 2);

    OrderRecord h = header(20, "000012", "  2", "  1");
    journal_.Put(3, h);
    journal_.Put(4, line(21));
    journal_.Put(5, line(22));
    journal_.SetLength(5);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);

    EXPECT_EQ(journal_.asked_records, (std::vector<std::uint32_t>{3, 4, 5}));
    EXPECT_EQ(follower_.position(), 5);
    // Each at its own number: 20 at byte 2432, 21 at 2560, 22 at 2688.
    EXPECT_EQ(CopyRecord(20), h);
    EXPECT_EQ(CopyRecord(21), line(21));
    EXPECT_EQ(CopyRecord(22), line(22));
    EXPECT_EQ(CopyRecord(23), free_record());
    ASSERT_EQ(history_.count(), 1);
    EXPECT_EQ(record_number(*history_.Entry(1)), 20);
    ASSERT_EQ(recall_.rows().size(), 1u);
    EXPECT_EQ(recall_.rows()[0].columns[0], "00020 000012 CNTR 1");
    EXPECT_EQ(recall_.rows()[0].columns[3], "3");

    // Nothing new on the next tick: no record asked.
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kNothingNew);
    EXPECT_EQ(journal_.asked_records.size(), 3u);
}

TEST_F(JournalFollowerTest, HeadersNotShownAreOnlyWritten) {
    struct Case {
        const char* name;
        OrderRecord record;
    } cases[] = {
        {"table order, type T", header(30, "000013", "  2", "  1", "T")},
        {"51 lines", header(40, "000014", " 50", "  1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path_.c_str());
        WriteCopy();
        ScriptedJournal journal;
        shell::RecordTable tables;
        OrderHistory history(tables);
        RecallRows recall;
        JournalFollower follower(journal, history, recall, path_);
        journal.SetLength(1);
        follower.LoadOrderQueueCopy();
        journal.Put(2, c.record);
        journal.SetLength(2);
        EXPECT_EQ(follower.FollowJournal(), FollowResult::kApplied);
        EXPECT_EQ(CopyRecord(record_number(c.record)), c.record);
        EXPECT_EQ(history.count(), 0);
        EXPECT_TRUE(recall.rows().empty());
    }
}

TEST_F(JournalFollowerTest, RecordCutShortIsAskedAgainWithoutShowingTwice) {
    WriteCopy();
    journal_.SetLength(1);
    follower_.LoadOrderQueueCopy();
    OrderRecord h = header(20, "000012", "  2", "  1");
    journal_.Put(2, h);
    journal_.Put(3, line(21), 127);
    journal_.SetLength(3);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kIncomplete);
    EXPECT_EQ(follower_.position(), 1);
    EXPECT_EQ(CopyRecord(21), free_record());

    journal_.Put(3, line(21));
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    EXPECT_EQ(journal_.asked_records, (std::vector<std::uint32_t>{2, 3, 2, 3}));
    EXPECT_EQ(follower_.position(), 3);
    EXPECT_EQ(CopyRecord(21), line(21));
    EXPECT_EQ(history_.count(), 1);
    EXPECT_EQ(recall_.rows().size(), 1u);
}

TEST_F(JournalFollowerTest, LengthReplyWithoutFourBytesCountsForNothing) {
    WriteCopy();
    journal_.SetLength(1);
    follower_.LoadOrderQueueCopy();
    journal_.Put(2, header(20, "000012", "  2", "  1"));
    journal_.length_replies = {{0, 0}};
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kNothingNew);
    EXPECT_EQ(follower_.length(), 1u);
    EXPECT_EQ(follower_.position(), 1);
    EXPECT_TRUE(journal_.asked_records.empty());
}

TEST_F(JournalFollowerTest, FreeRecordEndsThePass) {
    WriteCopy();
    journal_.SetLength(1);
    follower_.LoadOrderQueueCopy();
    OrderRecord h = header(20, "000012", "  2", "  1");
    journal_.Put(2, h);
    journal_.Put(3, free_record());
    journal_.Put(4, line(21));
    journal_.SetLength(4);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    EXPECT_EQ(journal_.asked_records, (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(follower_.position(), 4);
    EXPECT_EQ(CopyRecord(20), h);
    EXPECT_EQ(CopyRecord(21), free_record());
    EXPECT_EQ(history_.count(), 1);
}

TEST_F(JournalFollowerTest, WithoutACopyNothingIsApplied) {
    journal_.SetLength(3);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kNoCopy);
    journal_.SetLength(0);
    follower_.LoadOrderQueueCopy();  // the snapshot never appeared
    journal_.SetLength(3);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kNoCopy);
    EXPECT_TRUE(journal_.asked_records.empty());
}

TEST_F(JournalFollowerTest, ShorterJournalRetakesTheCopyWithoutOrdersTwice) {
    OrderRecord h20 = header(20, "000012", "  2", "  1");
    WriteCopy({{20, h20}});
    journal_.SetLength(5);
    EXPECT_EQ(follower_.LoadOrderQueueCopy(), 1);  // the first copy takes all
    EXPECT_EQ(follower_.position(), 5);

    journal_.SetLength(3);  // the file server started again and rebuilt its journal
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kRetakeCopy);
    EXPECT_TRUE(journal_.asked_records.empty());

    // The new snapshot holds order 12 byte for byte as before and a new order 13: only 13 is
    // handed on.
    OrderRecord h30 = header(30, "000013", "  1", "  0");
    follower_.ForgetPosition();
    WriteCopy({{20, h20}, {30, h30}});
    EXPECT_EQ(follower_.LoadOrderQueueCopy(), 1);
    EXPECT_EQ(follower_.position(), 3);
    ASSERT_EQ(history_.count(), 2);
    EXPECT_EQ(record_number(*history_.Entry(1)), 30);
    EXPECT_EQ(record_number(*history_.Entry(2)), 20);
    EXPECT_EQ(recall_.rows().size(), 2u);
}

// Order 12 was posted before the snapshot and is in the copy; order 13 was posted while the
// snapshot was written and copied, so the copy lacks it, and the journal was asked for its
// length only afterwards. Both show, each once: the journal is applied from where it stood
// before the snapshot, and order 12's header, which the copy holds byte for byte, is not handed
// on again.
TEST_F(JournalFollowerTest, AnOrderPostedWhileTheCopyIsTakenShowsOnceAndTheCopysOrdersNotTwice) {
    journal_.SetLength(3);
    follower_.NoteJournalBeforeCopy();
    OrderRecord h20 = header(20, "000012", "  0", "  1");
    OrderRecord h30 = header(30, "000013", "  0", "  1");
    journal_.Put(4, h20);
    journal_.Put(5, line(21));
    journal_.Put(6, h30);
    journal_.Put(7, line(31));
    WriteCopy({{20, h20}, {21, line(21)}});
    journal_.SetLength(7);
    EXPECT_EQ(follower_.LoadOrderQueueCopy(), 1);
    EXPECT_EQ(follower_.position(), 3);

    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    EXPECT_EQ(journal_.asked_records, (std::vector<std::uint32_t>{4, 5, 6, 7}));
    EXPECT_EQ(follower_.position(), 7);
    EXPECT_EQ(CopyRecord(30), h30);
    EXPECT_EQ(CopyRecord(31), line(31));
    ASSERT_EQ(history_.count(), 2);
    EXPECT_EQ(record_number(*history_.Entry(1)), 30);
    EXPECT_EQ(record_number(*history_.Entry(2)), 20);
    EXPECT_EQ(recall_.rows().size(), 2u);

    // Order 12 written again later with the same bytes is the journal's own news again.
    journal_.Put(8, h20);
    journal_.SetLength(8);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    EXPECT_EQ(recall_.rows().size(), 3u);
}

// A header changed in a retaken copy is handed on: the recall list gets its row; the order,
// closed with the lines it had, does not wait for a tile again.
TEST_F(JournalFollowerTest, RetakenCopyHandsOnAChangedHeader) {
    OrderRecord open = header(20, "000012", "  2", "  1");
    WriteCopy({{20, open}});
    journal_.SetLength(2);
    follower_.LoadOrderQueueCopy();
    OrderRecord closed = open;
    closed[39] = '1';
    follower_.ForgetPosition();
    WriteCopy({{20, closed}});
    EXPECT_EQ(follower_.LoadOrderQueueCopy(), 1);
    EXPECT_EQ(history_.count(), 1);
    EXPECT_EQ(recall_.rows().size(), 2u);
}

// The journal brings order 12's header three times: sent with three lines (and shown), closed
// with the same three, then with two lines added. The history takes the first and the add-on,
// which stands for the two new lines; the recall list has a row for each header.
TEST_F(JournalFollowerTest, HeaderWrittenAgainWaitsOnlyWithNewLines) {
    WriteCopy();
    journal_.SetLength(1);
    follower_.LoadOrderQueueCopy();
    OrderRecord sent = header(20, "000012", "  0", "  3");
    OrderRecord closed = header(20, "000012", "  3", "  0");
    closed[39] = '1';
    OrderRecord added = header(20, "000012", "  3", "  2");
    journal_.Put(2, sent);
    journal_.Put(3, closed);
    journal_.Put(4, added);
    journal_.SetLength(2);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    auto shown = history_.TakeOldestWaitingOrder();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->record, 20);
    EXPECT_EQ(shown->lines_had, 0);

    journal_.SetLength(3);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    EXPECT_EQ(history_.count(), 1);
    EXPECT_FALSE(history_.TakeOldestWaitingOrder().has_value());

    journal_.SetLength(4);
    EXPECT_EQ(follower_.FollowJournal(), FollowResult::kApplied);
    EXPECT_EQ(history_.count(), 2);
    auto add_on = history_.TakeOldestWaitingOrder();
    ASSERT_TRUE(add_on.has_value());
    EXPECT_EQ(add_on->record, 20);
    EXPECT_EQ(add_on->lines_had, 3);
    EXPECT_EQ(recall_.rows().size(), 3u);
}

}  // namespace
}  // namespace pos::od
