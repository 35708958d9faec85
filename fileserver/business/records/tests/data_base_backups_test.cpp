// The data base's backup copies: whole copies of POS-R and its index, taken while the data base
// is closed, with the data base and the order index open again afterwards.
#include "fileserver/business/records/data_base_backups.h"

#include <gtest/gtest.h>

#include "fileserver/business/shared/tests/biz_test_db.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::biz {
namespace {

using testing::key22;
using testing::Rec;

struct Site {
    explicit Site(platform::FileSystem& files = platform::default_fs()) : ctx(files) {
        site.mkdir("C/Pos");
        testing::make_data_base({Rec("001600"), Rec("1811001").text(22, "CLASSIC BURGER")});
        testing::open_data_base(keyed, ctx);
        queues::create_order_index(ctx);
        queues::open_order_index(ctx);
    }
    ~Site() { close(); }
    void close() {
        if (closed) return;
        closed = true;
        int status = 0;
        queues::close_order_index(ctx);
        keyed.cclfx(1, &status);
        keyed.cclfd(ctx.pos_r_fcb, &status);
    }
    std::string file(const char* name) { return testsupport::read_file(ctx.resolve(name)); }
    // The record under the key, read through the open data base; empty when it is not there.
    std::string read(const std::string& key) {
        std::uint8_t probe[32];
        std::memset(probe, ' ', sizeof probe);
        std::memcpy(probe, key22(key).data(), 22);
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        if (!keyed.cfind(1, 1, probe, &n, &tag, &found) || found == 0) return {};
        std::uint8_t record[256];
        int status = 1;
        keyed.crdbk(ctx.pos_r_fcb, n, record, &status);
        return status == 0 ? std::string(reinterpret_cast<char*>(record), 256) : std::string();
    }

    testsupport::TempSiteRoot site;
    queues::ServerContext ctx;
    kdb::KeyedFiles keyed;
    DataBaseBackups backups{ctx};
    bool closed = false;
};

TEST(DataBaseBackupsTest, POSBIsAWholeCopyAndTheDataBaseStaysOpen) {
    Site s;
    s.backups.copy_pos_r_to_pos_b();
    ASSERT_TRUE(std::filesystem::exists(s.ctx.resolve("POS-B.XXX")));
    EXPECT_EQ(s.read("1811001").substr(22, 14), "CLASSIC BURGER");
    EXPECT_NE(s.keyed.get_index(queues::kOrderIndexSlot), nullptr);

    // A record added afterwards is in the next copy, not left out by a stale one.
    std::uint16_t n = 0;
    std::uint8_t flag = 0;
    s.keyed.cgetr(s.ctx.pos_r_fcb, &n, &flag);
    Rec added("1811002");
    added.text(22, "CHEESEBURGER");
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, added.b, 22);
    int status = 1;
    s.keyed.caddk(1, key, n, 0, &status);
    s.keyed.cwrbk(s.ctx.pos_r_fcb, n, added.b, &status);
    s.backups.copy_pos_r_to_pos_b();
    EXPECT_EQ(s.read("1811002").substr(22, 12), "CHEESEBURGER");
    // No temporary copy is left beside the backups.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(s.ctx.resolve("POS-B").parent_path()))
        files += entry.path().filename().string().rfind("POS-B", 0) == 0;
    EXPECT_EQ(files, 2);
    // The copies are the data base as it stands closed (an open file carries its in-use mark).
    s.close();
    ASSERT_FALSE(s.file("POS-R").empty());
    EXPECT_EQ(s.file("POS-B"), s.file("POS-R"));
    EXPECT_EQ(s.file("POS-B.XXX"), s.file("POS-R.XXX"));
}

// The backup is a pair: a new data file beside yesterday's index (or the other way round) would be
// a data base that does not read. A pair that cannot be copied whole keeps the old pair.
TEST(DataBaseBackupsTest, APairThatCannotBeCopiedWholeKeepsTheOldPair) {
    for (const char* faulty : {"POS-B.new", "POS-B.XXX.new"}) {
        SCOPED_TRACE(faulty);
        testsupport::FaultFileSystem disk;
        Site s(disk);
        s.site.write("C/Pos/POS-B", "yesterday's data file");
        s.site.write("C/Pos/POS-B.XXX", "yesterday's index");
        disk.only_names(faulty);
        disk.fail_after_bytes(100);
        s.backups.copy_pos_r_to_pos_b();
        disk.heal();
        EXPECT_EQ(s.file("POS-B"), "yesterday's data file");
        EXPECT_EQ(s.file("POS-B.XXX"), "yesterday's index");
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(s.ctx.resolve("POS-B").parent_path()))
            files += entry.path().filename().string().rfind("POS-B", 0) == 0;
        EXPECT_EQ(files, 2) << "no half copy is left beside the backups";
        EXPECT_EQ(s.read("1811001").substr(22, 14), "CLASSIC BURGER") << "the data base is open again";
    }
}

TEST(DataBaseBackupsTest, WithoutAnSkuDataBaseTheSkuCommandCopiesNothing) {
    Site s;
    s.backups.copy_sku_r_to_sku_b();
    EXPECT_FALSE(std::filesystem::exists(s.ctx.resolve("SKU-B")));
    EXPECT_EQ(s.read("1811001").substr(22, 14), "CLASSIC BURGER");
}

}  // namespace
}  // namespace pos::biz
