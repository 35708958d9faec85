/*
 * Runs the event log against real files in a temporary site and compares the bytes on disk with
 * records built by hand. The fixture supplies the folder, a pinned clock and a log factory; each
 * test names its log, writes through evlog_open or evlog_write, and reads the file back in slices
 * of 128 bytes. A file system that fails on purpose covers the error paths.
 */
#include "fileserver/service/shared/event_log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testsupport/fault_fs.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shared {

namespace {

const std::string kCrLf = "\r\n";
// The fill covers all of the record except its line end: 126 + 2 = 128 bytes.
const std::string kEmptyRecord = std::string(126, '\x1A') + kCrLf;

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Header written by hand from the layout: created 12 January 2004 04:05:09.
std::string golden_header(const std::string& next, const std::string& capacity) {
    // The 16 blanks are source and short text. The 62 at the end are the two unused numbers (16),
    // the message (40) and the blanks before the line end (6).
    std::string h = std::string("011204") + "040509" + blanks(16) + "00" + "HEADER  " + blanks(2) +
                    "00000001" + next + capacity + blanks(62) + kCrLf;
    EXPECT_EQ(h.size(), 128u);
    return h;
}

// Record 0 is the header, so n is also the slot number in the ring.
std::string record_at(const std::string& file, long n) {
    return file.substr(static_cast<std::size_t>(n) * 128, 128);
}

// Each test gets a fresh folder and the same fixed time, so whole records can be compared byte for
// byte.
class EventLogTest : public ::testing::Test {
  protected:
    std::string file() const { return testsupport::read_file(site.path() / "EVENT0.LOG"); }
    // The file system can be replaced while the folder stays the same, so a faulty log can meet a
    // file made by a good one.
    EventLog make_log(platform::FileSystem& fs = platform::default_fs()) { return EventLog(fs, site.path()); }

    testsupport::TempSiteRoot site;
    testsupport::PinnedClock pin{2004, 1, 12, 4, 5, 9};
    const std::array<std::int16_t, 5> zeros{};
};

TEST_F(EventLogTest, NewLogIsAHeaderAndAThousandEmptyRecords) {
    EventLog log = make_log();
    evlog_set_name(log, "EVENT0.LOG");
    ASSERT_EQ(evlog_open(log, 0), 1);
    EXPECT_TRUE(log.is_open());
    std::string f = file();
    // 1000 empty records and the header make 1001.
    ASSERT_EQ(f.size(), 1001u * 128);
    EXPECT_EQ(record_at(f, 0), golden_header("00000001", "00001000"));
    EXPECT_EQ(record_at(f, 1), kEmptyRecord);
    EXPECT_EQ(record_at(f, 1000), kEmptyRecord);
}

TEST_F(EventLogTest, EntryLayoutAndHeaderAfterTheFirstWrite) {
    EventLog log = make_log();
    evlog_set_name(log, "EVENT0.LOG");
    // Five numbers of different length and sign show the field format: positive values are padded
    // with blanks, while -3 keeps its zeros as "-0000003".
    ASSERT_EQ(evlog_write(log, kEventStart, "DROVIK", "SHORT", {0, 5, -3, 12345, 32767}, "System Startup"),
              1);
    // evlog_write closes the file itself, unlike evlog_open.
    EXPECT_FALSE(log.is_open());
    std::string f = file();
    std::string expected = std::string("011204") + "040509" + "DROVIK  " + "SHORT   " + "01" + "START   " +
                           blanks(2) + "       0" + "       5" + "-0000003" + "   12345" + "   32767" +
                           "System Startup" + blanks(26) + blanks(6) + kCrLf;
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(record_at(f, 1), expected);
    // The next-record number is rewritten with leading blanks; the rest of the header stays.
    EXPECT_EQ(record_at(f, 0), golden_header("       2", "00001000"));
    EXPECT_EQ(record_at(f, 2), kEmptyRecord);
}

TEST_F(EventLogTest, TextsAreCutAndKindNamesFollowTheKind) {
    EventLog log = make_log();
    evlog_set_name(log, "EVENT0.LOG");
    // Each text is longer than its field. The neighbouring fields are checked below, so a text
    // running over would show.
    ASSERT_EQ(evlog_write(log, kEventError, "SOURCE-TOO-LONG", "SHORTTEXTLONG", zeros, std::string(50, 'M')),
              1);
    ASSERT_EQ(evlog_write(log, 42, "X", "", zeros, ""), 1);
    std::string f = file();
    std::string r = record_at(f, 1);
    EXPECT_EQ(r.substr(12, 8), "SOURCE-T");
    EXPECT_EQ(r.substr(20, 8), "SHORTTEX");
    EXPECT_EQ(r.substr(28, 10), "05**ERROR*");
    EXPECT_EQ(r.substr(80, 46), std::string(40, 'M') + blanks(6));
    // An unknown kind keeps its number and has no name.
    EXPECT_EQ(record_at(f, 2).substr(28, 10), "42" + blanks(8));
}

TEST_F(EventLogTest, TheThousandthEntryGoesToRecord1000AndTheNextToRecord1) {
    EventLog log = make_log();
    evlog_set_name(log, "EVENT0.LOG");
    // Fills the ring exactly once; every pass opens and closes the file anew.
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(evlog_write(log, kEventInfo, "DROVIK", "", zeros, "entry " + std::to_string(i)), 1) << i;
    }
    std::string f = file();
    EXPECT_EQ(record_at(f, 1000).substr(80, 10), "entry 1000");
    // The trailing blanks matter: they tell "entry 1" from "entry 1000".
    EXPECT_EQ(record_at(f, 1).substr(80, 10), "entry 1   ");
    // Bytes 48 to 55 hold the next-record number: 40 bytes of date, time, texts and kind come
    // first, then the 8 of the first-record number.
    EXPECT_EQ(record_at(f, 0).substr(48, 8), "       1");

    // A new object, as after a restart: the ring goes on from the header.
    EventLog again = make_log();
    evlog_set_name(again, "EVENT0.LOG");
    ASSERT_EQ(evlog_write(again, kEventInfo, "DROVIK", "", zeros, "entry 1001"), 1);
    f = file();
    // Wrapping overwrites a record in place, so the file does not grow.
    EXPECT_EQ(f.size(), 1001u * 128);
    EXPECT_EQ(record_at(f, 1).substr(80, 10), "entry 1001");
    EXPECT_EQ(record_at(f, 2).substr(80, 10), "entry 2   ");
    EXPECT_EQ(record_at(f, 1000).substr(80, 10), "entry 1000");
    EXPECT_EQ(record_at(f, 0).substr(48, 8), "       2");
}

TEST_F(EventLogTest, CapacityOfANewLogAndTheDefaultName) {
    EventLog log = make_log();
    EXPECT_EQ(log.name(), "EVENT.LOG");
    // Three records and the header make four.
    ASSERT_EQ(evlog_open(log, 3), 1);
    std::string f = testsupport::read_file(site.path() / "EVENT.LOG");
    ASSERT_EQ(f.size(), 4u * 128);
    EXPECT_EQ(record_at(f, 0), golden_header("00000001", "00000003"));
    // An existing log keeps its capacity whatever the argument.
    ASSERT_EQ(evlog_open(log, 50), 1);
    EXPECT_EQ(testsupport::read_file(site.path() / "EVENT.LOG").size(), 4u * 128);

    evlog_set_name(log, "A-NAME-LONGER-THAN-15");
    EXPECT_EQ(log.name(), "A-NAME-LONGER-T");
}

TEST_F(EventLogTest, AFileShorterThanItsHeaderIsStartedAgain) {
    // Ten bytes are less than the 128 of a header, so the open takes the file for an unfinished
    // creation.
    site.write("EVENT0.LOG", "0112040405");
    EventLog log = make_log();
    evlog_set_name(log, "EVENT0.LOG");
    ASSERT_EQ(evlog_write(log, kEventStart, "DROVIK", "", zeros, "System Startup"), 1);
    std::string f = file();
    ASSERT_EQ(f.size(), 1001u * 128);
    EXPECT_EQ(record_at(f, 0), golden_header("       2", "00001000"));
    EXPECT_EQ(record_at(f, 1).substr(80, 14), "System Startup");
}

TEST_F(EventLogTest, AHeaderWithoutAUsableRingIsLeftAlone) {
    // Slot 0 would be the header, 1001 lies one past the capacity of 1000, and the letters give no
    // slot in the ring.
    for (const char* next : {"00000000", "00001001", "ABCDEFGH"}) {
        std::string damaged = golden_header(next, "00001000") + kEmptyRecord;
        site.write("EVENT0.LOG", damaged);
        EventLog log = make_log();
        evlog_set_name(log, "EVENT0.LOG");
        EXPECT_EQ(evlog_write(log, kEventInfo, "DROVIK", "", zeros, "x"), 0) << next;
        EXPECT_FALSE(log.is_open());
        // The refusal must come before anything is written: the file stays the same to the byte.
        EXPECT_EQ(file(), damaged) << next;
    }
}

TEST_F(EventLogTest, AFailedWriteReturns0AndKeepsTheNextRecord) {
    {
        // Makes a good log on the default file system; the end of the block closes it before the
        // faulty one opens it.
        EventLog log = make_log();
        evlog_set_name(log, "EVENT0.LOG");
        ASSERT_EQ(evlog_open(log, 0), 1);
    }
    testsupport::FaultFileSystem faulty;
    // With no write allowed, the entry itself fails and the header is not reached.
    faulty.fail_after_writes(0);
    EventLog log = make_log(faulty);
    evlog_set_name(log, "EVENT0.LOG");
    EXPECT_EQ(evlog_write(log, kEventInfo, "DROVIK", "", zeros, "lost"), 0);
    EXPECT_FALSE(log.is_open());
    std::string f = file();
    // The leading zeros show that this is still the header from the creation; an advanced one
    // would have blanks there.
    EXPECT_EQ(record_at(f, 0).substr(48, 8), "00000001");
    EXPECT_EQ(record_at(f, 1), kEmptyRecord);

    // Creating a log on a full disk fails too, without claiming success.
    testsupport::FaultFileSystem full;
    // 1280 bytes have room for the header but not for the first chunk of 64 empty records, which
    // is 8192 bytes.
    full.fail_after_bytes(128 * 10);
    EventLog fresh = make_log(full);
    evlog_set_name(fresh, "OTHER.LOG");
    EXPECT_EQ(evlog_open(fresh, 0), 0);
    EXPECT_FALSE(fresh.is_open());
}

}  // namespace
}  // namespace pos::shared
