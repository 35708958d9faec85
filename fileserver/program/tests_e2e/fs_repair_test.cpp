// TKV_FS started over a data base that a stopped server left open and whose allocation map page
// was lost: the start-up repairs it without losing a record, and every record is served.
#include "fileserver/program/tests_e2e/fs_e2e_harness.h"

namespace pos::fs::e2e {

namespace {

using biz::testing::Rec;

void patch(const fsys::path& p, std::uint64_t at, const std::vector<std::uint8_t>& b) {
    auto f = platform::default_fs().open(p, platform::OpenMode::kReadWrite);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write_at(at, b.data(), b.size()));
}

// A function 2 read by exact key (mode 1): "::::", function, length, mode, the 22-character key.
// Laid out whole here: built by growing a vector in this loop, g++ 12 warns of an overrun.
std::vector<std::uint8_t> read_of(const std::string& key) {
    std::vector<std::uint8_t> b(8 + 2 + 22, ' ');
    std::memcpy(b.data(), "::::", 4);
    frames::put_u16(b.data() + 4, 2);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(b.size()));
    frames::put_u16(b.data() + 8, 1);
    std::memcpy(b.data() + 10, key.data(), 22);
    return b;
}

TEST_F(AloneTest, UncleanDataBaseWithAZeroedMapPageLosesNoRecordAtStartUp) {
    // 159 items besides the five records of the site: 164 in all.
    std::vector<Rec> items;
    {
        KeyedFiles kf;
        kf.set_resolver([this](const char* name) { return pos_dir / name; });
        char fcb[12];
        int status = 1;
        ASSERT_EQ(kf.copfd(0, "POS-R      ", fcb, &status), 0);
        ASSERT_EQ(kf.copfx(1, 0, "POS-R   XXX", &status), 0);
        for (int i = 0; i < 159; ++i) {
            items.push_back(Rec("12" + std::to_string(70000 + i)).text(22, "ITEM " + std::to_string(i)));
            std::uint16_t n = 0;
            std::uint8_t flag = 0;
            ASSERT_NE(kf.cgetr(fcb, &n, &flag), 0);
            ASSERT_EQ(kf.caddk(1, items.back().b, n, 0, &status), 0);
            ASSERT_EQ(kf.cwrbk(fcb, n, items.back().b, &status), 0);
        }
        ASSERT_EQ(kf.cclfx(1, &status), 0);
        ASSERT_EQ(kf.cclfd(fcb, &status), 0);
    }
    patch(pos_dir / "POS-R", 8, {1, 0});
    patch(pos_dir / "POS-R.XXX", 8, {1, 0});
    patch(pos_dir / "POS-R", 2 * 128, std::vector<std::uint8_t>(256, 0));

    Spawned fs;
    start_fs(fs);
    Link peer = accept_fs();
    register_fs(peer);
    std::vector<Rec> all = items;
    all.insert(all.begin(), {Rec("001600"), biz::testing::location_record(1000), Rec("17004"), Rec("17007"),
                             Rec("18101").text(22, "CLASSIC BURGER")});
    frames::CTermMsg m;
    for (const Rec& r : all) {
        const std::string key(reinterpret_cast<const char*>(r.b), 22);
        peer.send(4, read_of(key));
        ASSERT_TRUE(peer.answer(m)) << key;
        ASSERT_EQ(m.m_length, 263) << key << " is lost";
        EXPECT_EQ(std::memcmp(m.m_mesg + 5, r.b, 256), 0) << key;
    }
    const std::string log = testsupport::read_file(pos_dir / "TKV_FS.Log");
    EXPECT_NE(log.find("data base POS-R was not closed: index POS-R.XXX rebuilt from the data file (164 keys), "
                       "allocation map rebuilt (0 records released, 164 conflicts)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("data base POS-R: copies kept before the repair: POS-R.before-repair-1, POS-R.XXX.before-repair-1"),
              std::string::npos);
    EXPECT_NE(testsupport::read_file(pos_dir / "EVENT0.LOG").find("Data Base POS-R Repaired"), std::string::npos);
    fs.signal(SIGTERM);
    EXPECT_EQ(fs.wait_exit(60000), 0);
}

}  // namespace
}  // namespace pos::fs::e2e
