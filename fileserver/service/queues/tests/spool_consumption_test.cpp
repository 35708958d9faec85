// The terminal server's spool of an order is removed once its posting is on disk, and a crash
// at any point of the posting neither loses the order nor lets the spool be posted twice.
#include <gtest/gtest.h>

#include <map>

#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::item_line;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

constexpr std::size_t kR = 128;

// A disk under a process that is killed after a number of writes: from there on nothing reaches
// the files (writes, truncations, syncs, removals and renames are dropped and reported done, as
// the dying process never learns otherwise).
class CrashingFileSystem : public platform::FileSystem {
public:
    long writes_left = -1;  // -1: no crash
    bool down() const { return writes_left == 0; }

    class File : public platform::RandomFile {
    public:
        File(CrashingFileSystem& fs, std::unique_ptr<platform::RandomFile> f) : fs_(fs), f_(std::move(f)) {}
        long read_at(std::uint64_t offset, void* buf, std::size_t n) override { return f_->read_at(offset, buf, n); }
        bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
            if (fs_.down()) return true;
            if (fs_.writes_left > 0) --fs_.writes_left;
            return f_->write_at(offset, buf, n);
        }
        long long size() override { return f_->size(); }
        bool truncate(std::uint64_t size) override { return fs_.down() || f_->truncate(size); }
        bool sync() override { return fs_.down() || f_->sync(); }

    private:
        CrashingFileSystem& fs_;
        std::unique_ptr<platform::RandomFile> f_;
    };

    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms) override {
        auto f = platform::default_fs().open(path, mode, perms);
        return f ? std::make_unique<File>(*this, std::move(f)) : nullptr;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return down() || platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return down() || platform::default_fs().rename(from, to);
    }
};

// The file server's answer to a function 16 of terminal 4: a spool whose posting is on disk is
// removed unposted, any other is posted.
int serve_function_16(QueueSite& site) {
    TransactionSpool spool;
    if (open_transaction_spool(*site.ctx, 4, site.ctx->order.header, &spool) != 1) return -100;
    if (spool_already_posted(*site.ctx, spool)) {
        remove_transaction_spool(*site.ctx, spool);
        return 0;
    }
    site.ctx->requesting_address = 4;
    return rcvtrmf(*site.ctx, std::move(spool), 4);
}

// The item codes of the order's lines, walked back from its header, and how many line records
// of the order the file holds in all.
struct OrderInQueue {
    int headers = 0;
    std::vector<std::string> chain;  // newest first
    int line_records = 0;
};

OrderInQueue find_order(const std::string& q, const std::string& order) {
    OrderInQueue o;
    const long held = static_cast<long>(q.size() / kR);
    auto rec = [&](long n) { return q.substr(static_cast<std::size_t>(n - 1) * kR, kR); };
    for (long n = 2; n <= held && rec(n)[0] != '\x1a'; ++n) {
        std::string r = rec(n);
        if (r.substr(20, 6) != order) continue;
        if (r[8] == '1') ++o.line_records;
        if (r[8] != '0') continue;
        ++o.headers;
        for (long at = std::stol(r.substr(116, 5)); at > 0 && o.chain.size() < 20;) {
            std::string l = rec(at);
            if (l[8] != '1' || l.substr(20, 6) != order || std::stol(l.substr(116, 5)) != n) break;
            o.chain.push_back(l.substr(30, 5));
            at = std::stol(l.substr(111, 5));
        }
    }
    return o;
}

TEST(SpoolConsumption, PostedSpoolIsRemovedAndNothingIsLeftToPostAgain) {
    QueueSite site;
    site.create_db();
    site.start_up();
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);
    EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/TDRIVE/trans04")) << "no card lines left on disk";
    EXPECT_EQ(serve_function_16(site), -100) << "a repeated function 16 finds no spool";
    EXPECT_EQ(find_order(site.file("ORDER.QUE"), "000015").line_records, 1);
}

struct CrashCase {
    const char* name;
    bool existing_order;  // a second send of an open order, else a new order
};

class SpoolCrash : public ::testing::TestWithParam<CrashCase> {};

// The posting is cut off after each of its writes in turn; the server restarts, and function 16
// comes again for the spool as the crash left it. The order ends up in ORDER.QUE once.
TEST_P(SpoolCrash, OrderIsPostedOnceWhereverTheCrashFalls) {
    const bool existing = GetParam().existing_order;
    bool ran_through = false;
    for (long crash_after = 0; !ran_through; ++crash_after) {
        ASSERT_LT(crash_after, 60) << "the posting never ran through";
        CrashingFileSystem disk;
        QueueSite site(disk);
        site.create_db();
        site.start_up();
        std::vector<std::string> expected;
        Rec header = order_header("000015", 2);
        if (existing) {
            ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "1    ")}), 1);
            header.at(0, "0002").set(15, '0');
            expected.push_back("1    ");
        }
        expected.insert(expected.begin(), {"12   ", "120  "});

        disk.writes_left = crash_after;
        site.post_spool(4, header, {item_line("000015", "120  "), item_line("000015", "12   ")});
        ran_through = !disk.down();
        disk.writes_left = -1;
        site.restart();
        site.start_up();
        int again = serve_function_16(site);

        OrderInQueue o = find_order(site.file("ORDER.QUE"), "000015");
        EXPECT_EQ(o.headers, 1) << crash_after;
        EXPECT_EQ(o.chain, expected) << "crash after write " << crash_after << ", function 16 again: " << again;
        EXPECT_EQ(o.line_records, static_cast<int>(expected.size())) << crash_after;
        EXPECT_FALSE(std::filesystem::exists(site.root.path() / "C/TDRIVE/trans04")) << crash_after;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpoolCrash,
                         ::testing::Values(CrashCase{"NewOrder", false}, CrashCase{"SecondSendOfAnOpenOrder", true}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos::queues
