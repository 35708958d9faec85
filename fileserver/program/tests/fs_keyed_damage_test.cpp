// The file server over a damaged data base: its start-up repairs the data base without losing a
// record and notes the repair in the event log; a record read never answers with a record that
// does not hold the key asked for.
#include <gtest/gtest.h>

#include <cstring>

#include "fileserver/program/tests/fs_harness.h"
#include "platform/file.h"

namespace pos::fs::testing {

namespace {

using biz::testing::key22;
using biz::testing::Rec;

std::vector<std::uint8_t> read_request(const std::string& key) { return type1(2, cat(word(1), bytes(key22(key)))); }

void patch(const std::filesystem::path& p, std::uint64_t at, const std::vector<std::uint8_t>& b) {
    auto f = platform::default_fs().open(p, platform::OpenMode::kReadWrite);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write_at(at, b.data(), b.size()));
}

std::vector<Rec> many_records() {
    std::vector<Rec> records = Harness::default_records();
    for (int i = 0; i < 150; ++i) records.push_back(Rec("12" + std::to_string(50000 + i)).text(22, "ITEM " + std::to_string(i)));
    return records;
}

TEST(FsKeyedDamage, StartUpOverAnUncleanDataBaseWithAZeroedMapPageLosesNoRecord) {
    const std::vector<Rec> records = many_records();
    Harness h(records, false);
    const auto pos = h.site.path() / "C/Pos";
    // Left open by a server that stopped, and the map page lost.
    patch(pos / "POS-R", 8, {1, 0});
    patch(pos / "POS-R.XXX", 8, {1, 0});
    patch(pos / "POS-R", 2 * 128, std::vector<std::uint8_t>(256, 0));
    ASSERT_TRUE(h.doc->Initialize()) << h.doc->failure_reason;
    for (const Rec& r : records) {
        const std::string key(reinterpret_cast<const char*>(r.b), 22);
        h.request(5, read_request(key));
        auto reply = h.replies(5);
        ASSERT_EQ(reply.size(), 1u) << key;
        ASSERT_EQ(reply[0].m_length, 263) << key << " is lost";
        EXPECT_EQ(std::memcmp(reply[0].m_mesg + 5, r.b, 256), 0) << key;
        EXPECT_EQ(frames::get_u16(reply[0].m_mesg + 261), h.numbers[key]) << key;
    }
    EXPECT_NE(h.site.read("C/Pos/EVENT0.LOG").find("Data Base POS-R Repaired"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(pos / "POS-R.before-repair-1"));
    EXPECT_TRUE(std::filesystem::exists(pos / "POS-R.XXX.before-repair-1"));
}

TEST(FsKeyedDamage, ACleanStartUpWritesNoRepairLine) {
    Harness h;
    ASSERT_TRUE(h.doc->m_bInitialized);
    EXPECT_EQ(h.site.read("C/Pos/EVENT0.LOG").find("Repaired"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(h.site.path() / "C/Pos/POS-R.before-repair-1"));
}

TEST(FsKeyedDamage, ARecordReadNeverAnswersWithAnotherKeysRecord) {
    Harness h;
    ASSERT_TRUE(h.doc->m_bInitialized);
    // The item's key names the employee's record, as a damaged index may have it.
    std::uint8_t done = 0;
    ASSERT_EQ(h.keyed.cmdky(1, reinterpret_cast<const std::uint8_t*>(key22("18101").data()), h.numbers[key22("190042")], 0, &done), 1);
    h.request(5, read_request("18101"));
    auto reply = h.replies(5);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(body_of(reply[0]), (std::vector<std::uint8_t>{2, 1, 0, 6, 0, ':'}));
    // The employee's record answers to its own key.
    h.request(5, read_request("190042"));
    reply = h.replies(5);
    ASSERT_EQ(reply.size(), 1u);
    ASSERT_EQ(reply[0].m_length, 263);
    EXPECT_EQ(std::memcmp(reply[0].m_mesg + 5, "190042", 6), 0);
}

}  // namespace
}  // namespace pos::fs::testing
