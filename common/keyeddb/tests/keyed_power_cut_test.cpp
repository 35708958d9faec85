// Power cuts: a file system that keeps every write since the file's last sync aside, and at the
// cut puts a random subset of them on disk (a disk may keep any of the sectors it was given
// before a flush, in any order) and drops the rest. The file server's writes each end with
// csync; the write under way at the cut is left with any subset of its pages. After the cut the
// files must open and be whole, and every write that csync confirmed must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>

#include "common/keyeddb/tests/keyed_workload.h"

namespace pos::kdb {

namespace {

class PowerCutFileSystem : public platform::FileSystem {
public:
    explicit PowerCutFileSystem(std::uint32_t seed) : rng_(seed) {}

    std::unique_ptr<platform::RandomFile> open(const std::filesystem::path& path, platform::OpenMode mode,
                                               unsigned perms = 0644) override {
        if (dead_) return nullptr;
        auto base = platform::default_fs().open(path, mode, perms);
        if (!base) return nullptr;
        auto f = std::make_unique<File>(*this, std::move(base));
        files_.push_back(f.get());
        return f;
    }
    bool exists(const std::filesystem::path& path) override { return platform::default_fs().exists(path); }
    bool remove(const std::filesystem::path& path) override { return !dead_ && platform::default_fs().remove(path); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return !dead_ && platform::default_fs().rename(from, to);
    }

    // Puts a random subset of every file's unsynced writes on disk; nothing works afterwards.
    void cut() {
        for (File* f : files_) f->lose_some(rng_);
        dead_ = true;
    }

private:
    struct Write {
        std::uint64_t offset;
        std::string bytes;
    };

    class File : public platform::RandomFile {
    public:
        File(PowerCutFileSystem& fs, std::unique_ptr<platform::RandomFile> base) : fs_(fs), base_(std::move(base)) {}
        ~File() override { fs_.files_.erase(std::find(fs_.files_.begin(), fs_.files_.end(), this)); }

        long read_at(std::uint64_t offset, void* buf, std::size_t n) override {
            if (fs_.dead_) return -1;
            long got = base_->read_at(offset, buf, n);
            if (got < 0) return -1;
            auto* out = static_cast<char*>(buf);
            auto file_size = static_cast<std::uint64_t>(std::max<long long>(size(), 0));
            std::uint64_t end = std::max(offset, std::min<std::uint64_t>(offset + n, file_size));
            if (offset + static_cast<std::uint64_t>(got) < end) {
                std::memset(out + got, 0, end - offset - static_cast<std::uint64_t>(got));
            }
            for (const Write& w : pending_) {
                std::uint64_t lo = std::max(offset, w.offset), hi = std::min(end, w.offset + w.bytes.size());
                if (lo < hi) std::memcpy(out + (lo - offset), w.bytes.data() + (lo - w.offset), hi - lo);
            }
            return static_cast<long>(end - offset);
        }
        bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
            if (fs_.dead_) return false;
            pending_.push_back({offset, std::string(static_cast<const char*>(buf), n)});
            return true;
        }
        long long size() override {
            long long s = base_->size();
            for (const Write& w : pending_) s = std::max<long long>(s, static_cast<long long>(w.offset + w.bytes.size()));
            return s;
        }
        bool truncate(std::uint64_t) override { return false; }
        bool sync() override {
            if (fs_.dead_) return false;
            for (const Write& w : pending_) {
                if (!base_->write_at(w.offset, w.bytes.data(), w.bytes.size())) return false;
            }
            pending_.clear();
            return true;  // what the disk holds is modelled by the pending list
        }
        void lose_some(std::mt19937& rng) {
            for (const Write& w : pending_) {
                if (rng() % 2) base_->write_at(w.offset, w.bytes.data(), w.bytes.size());
            }
            pending_.clear();
        }

    private:
        PowerCutFileSystem& fs_;
        std::unique_ptr<platform::RandomFile> base_;
        std::vector<Write> pending_;
    };

    std::mt19937 rng_;
    std::vector<File*> files_;
    bool dead_ = false;
};

using testing::kDataName;
using testing::kIndexName;

TEST(KeyedPowerCut, ConfirmedWritesSurviveACut) {
    const std::uint32_t seed = 4242;
    std::printf("power cut seed %u\n", seed);
    testsupport::TempSiteRoot site;
    {
        auto kf = testing::keyed_files_in(site.path());
        int status = 1;
        ASSERT_EQ(kf->ccrfd(0, kDataName, 1000, 0, &status), 0);
        ASSERT_EQ(IndexControlBlock::create(kf->env(), site.path() / "POS-R.XXX", 22, 10, 1000), 1);
    }
    std::mt19937 rng(seed);
    std::map<std::uint32_t, std::uint32_t> model;  // id -> version confirmed
    std::uint32_t version = 0;
    for (int round = 0; round < 150 && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        struct Op {
            char kind;
            std::uint32_t id, version;
        };
        std::optional<Op> under_way;
        {
            PowerCutFileSystem power(rng());
            auto kf = testing::keyed_files_in(site.path(), power);
            char fcb[12];
            int status = 1;
            ASSERT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
            ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
            // Now and then the cut comes before any sync of the session (only its open is on disk).
            int ops = rng() % 5 == 0 ? 0 : 1 + static_cast<int>(rng() % 25);
            for (int i = 0; i <= ops; ++i) {
                std::uint32_t id = rng() % 400;
                std::uint16_t n = testing::db_find(*kf, id);
                Op op{n == 0 ? 'A' : (rng() % 3 == 0 ? 'X' : 'R'), id, ++version};
                bool ok = op.kind == 'A'   ? testing::db_add(*kf, fcb, id, op.version)
                          : op.kind == 'R' ? testing::db_rewrite(*kf, fcb, n, id, op.version)
                                           : testing::db_delete(*kf, fcb, n, id);
                ASSERT_TRUE(ok);
                if (i == ops) {
                    under_way = op;  // the cut comes before its sync
                    break;
                }
                ASSERT_EQ(kf->csync(&status), 0);
                if (op.kind == 'X') {
                    model.erase(id);
                } else {
                    model[id] = op.version;
                }
            }
            power.cut();
        }
        auto kf = testing::keyed_files_in(site.path());
        char fcb[12];
        int status = 1;
        ASSERT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
        ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
        auto seen = testing::read_data_base(*kf, fcb);
        ASSERT_FALSE(HasFailure());
        const std::uint32_t id = under_way->id;
        auto now = seen.find(id);
        bool was_there = model.count(id) > 0;
        bool as_before = was_there ? now != seen.end() && now->second == model[id] : now == seen.end();
        bool as_after = under_way->kind == 'X' ? now == seen.end() : now != seen.end() && now->second == under_way->version;
        ASSERT_TRUE(as_before || as_after) << "key " << id;
        if (as_after) {
            if (under_way->kind == 'X') {
                model.erase(id);
            } else {
                model[id] = under_way->version;
            }
        }
        ASSERT_EQ(seen, model);
        ASSERT_EQ(kf->cclfx(1, &status), 0);
        ASSERT_EQ(kf->cclfd(fcb, &status), 0);
    }
}

}  // namespace
}  // namespace pos::kdb
