// The charge file read once: where its data ends and what a record read gives.
#include "batchtools/deposit/charge_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/file.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch {
namespace {

// A 128-byte record: `mark` in byte 0 to tell records apart, byte 1 as given.
std::string Record(char mark, char byte1 = ' ') {
    std::string r(128, ' ');
    r[0] = mark;
    r[1] = byte1;
    r[126] = '\r';
    r[127] = '\n';
    return r;
}

const char kFill = 0x1A;

struct ChargeFileTest : ::testing::Test {
    testsupport::TempSiteRoot root;
    std::filesystem::path path = root.path() / "CHARGE.QUE";
    ChargeFile file;

    bool Load(const std::string& bytes) {
        // Goes through a real file, so that the size and read calls of the platform layer are
        // exercised too.
        root.write("CHARGE.QUE", bytes);
        return file.Load(platform::default_fs(), path);
    }
};

TEST_F(ChargeFileTest, EndsAtTheFirstFillRecord) {
    // The first fill record is kept and counted, which gives 3; the two records after it are
    // dropped although the file holds them.
    ASSERT_TRUE(Load(Record('a') + Record('b') + Record('c', kFill) + Record('d') + Record('e', kFill)));
    EXPECT_EQ(file.records(), 3);
    EXPECT_FALSE(file.IsFill(2));
    EXPECT_TRUE(file.IsFill(3));
    EXPECT_EQ(file.record(2)[0], 'b');
    EXPECT_EQ(file.record(4), nullptr);
}

TEST_F(ChargeFileTest, AFillFirstRecordHoldsNoData) {
    // The count is 1 and not 0 here, so a caller must ask IsFill and not rely on records() alone
    // to find an empty batch.
    ASSERT_TRUE(Load(Record('a', kFill) + Record('b')));
    EXPECT_EQ(file.records(), 1);
    EXPECT_TRUE(file.IsFill(1));
}

TEST_F(ChargeFileTest, WithoutFillEndsAtTheLastWholeRecord) {
    // 306 bytes: the last 50 do not make a record and are cut off.
    ASSERT_TRUE(Load(Record('a') + Record('b') + Record('c').substr(0, 50)));
    EXPECT_EQ(file.records(), 2);
    EXPECT_FALSE(file.IsFill(2));
    EXPECT_EQ(file.record(3), nullptr);
}

TEST_F(ChargeFileTest, AFillMarkInAPartialRecordIsNotRead) {
    // The mark lands at offset 129, where byte 1 of a second record would be. The partial record
    // is cut off before the scan for fill, so the mark never counts.
    ASSERT_TRUE(Load(Record('a') + std::string("x") + kFill));
    EXPECT_EQ(file.records(), 1);
    EXPECT_FALSE(file.IsFill(1));
}

TEST_F(ChargeFileTest, RecordsAppendedAfterTheReadAreNotSeen) {
    ASSERT_TRUE(Load(Record('a') + Record('b')));
    // The temporary stream closes at the end of this statement, so the third record is on disk
    // before the checks below.
    std::ofstream(path, std::ios::app | std::ios::binary) << Record('c');
    EXPECT_EQ(file.records(), 2);
    EXPECT_EQ(file.record(3), nullptr);
}

TEST_F(ChargeFileTest, MissingFileFails) {
    EXPECT_FALSE(file.Load(platform::default_fs(), root.path() / "NOPE.QUE"));
    EXPECT_EQ(file.records(), 0);
}

TEST_F(ChargeFileTest, ReadQueueRecord) {
    ASSERT_TRUE(Load(Record('a') + Record('b')));
    // One byte more than a record, so that the refused 129-byte request still names a size the
    // buffer can hold.
    char buf[129] = {};
    EXPECT_EQ(ReadQueueRecord(file, 0, buf, 128), 0);
    EXPECT_EQ(ReadQueueRecord(file, 3, buf, 128), 0);
    EXPECT_EQ(ReadQueueRecord(file, 1, buf, 129), 0) << "more than a record is a short read";
    ASSERT_EQ(ReadQueueRecord(file, 2, buf, 128), 1);
    EXPECT_EQ(std::string(buf, 128), Record('b'));
    // Byte 0 must be overwritten by the next call; byte 10 is the first one past the ten requested
    // and must survive.
    buf[0] = '?';
    buf[10] = '?';
    ASSERT_EQ(ReadQueueRecord(file, 1, buf, 10), 1);
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(buf[10], '?') << "only `size` bytes copied";
}

}  // namespace
}  // namespace pos::batch
