// Failed writes: a scripted run of the file server's writes over a data base (and of adds and
// deletes over a lone index) is cut at every write in turn. A cut that fails all later writes
// is what a kill at that point leaves on disk; a cut in the middle of a write leaves that write
// half done. Afterwards the files must open and be whole, with every operation that reported
// success in place; only the operation that failed may or may not have happened (a record
// rewritten in place by a half-done write may hold a mix of its two versions).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "common/keyeddb/tests/keyed_workload.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::kdb {

namespace {

using testing::db_add;
using testing::db_delete;
using testing::db_find;
using testing::db_rewrite;
using testing::kDataName;
using testing::kIndexName;

struct Op {
    std::uint32_t id;
    std::uint32_t version;
    char kind = 0;  // 'A' add, 'R' rewrite, 'X' delete
};

enum class Cut { kWrites, kBytes };

class DataBaseScript {
public:
    DataBaseScript() {
        base_ = site_.mkdir("base");
        work_ = site_.mkdir("work");
        auto kf = testing::keyed_files_in(base_, quick_);
        int status = 1;
        EXPECT_EQ(kf->ccrfd(0, kDataName, 1000, 0, &status), 0);
        EXPECT_EQ(IndexControlBlock::create(kf->env(), base_ / "POS-R.XXX", 22, 10, 1000), 1);
        char fcb[12];
        EXPECT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
        EXPECT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
        for (std::uint32_t id = 0; id < 300; id += 2) {
            EXPECT_TRUE(db_add(*kf, fcb, id, 1));
            base_model_[id] = 1;
        }
    }

    // Runs the script on a fresh copy with writes failing from the cut on (healed again before
    // the rest of the script when `go_on`), then checks the files with a healthy file system.
    void run(Cut cut, long at, bool go_on) {
        for (const char* f : {"POS-R", "POS-R.XXX"}) {
            std::filesystem::copy_file(base_ / f, work_ / f, std::filesystem::copy_options::overwrite_existing);
        }
        model_ = base_model_;
        std::optional<Op> failed;
        testsupport::FaultFileSystem faulty(quick_);
        if (cut == Cut::kWrites) {
            faulty.fail_after_writes(at);
        } else {
            faulty.fail_after_bytes(at);
        }
        {
            auto kf = testing::keyed_files_in(work_, faulty);
            char fcb[12];
            int status = 1;
            if (kf->copfd(0, kDataName, fcb, &status) == 0 && kf->copfx(1, 0, kIndexName, &status) == 0) {
                std::mt19937 rng(42);
                for (std::uint32_t i = 0; i < 60; ++i) {
                    Op op{static_cast<std::uint32_t>(rng() % 300), 100 + i};
                    if (failed && op.id == failed->id) continue;  // its state is unknown from here on
                    std::uint16_t n = db_find(*kf, op.id);
                    op.kind = n == 0 ? 'A' : (rng() % 3 == 0 ? 'X' : 'R');
                    bool ok = op.kind == 'A'   ? db_add(*kf, fcb, op.id, op.version)
                              : op.kind == 'R' ? db_rewrite(*kf, fcb, n, op.id, op.version)
                                               : db_delete(*kf, fcb, n, op.id);
                    if (ok) {
                        apply(op);
                        continue;
                    }
                    if (failed) continue;  // a later casualty of the same cut
                    failed = op;
                    if (!go_on) break;
                    faulty.heal();
                }
            }
            writes_ = faulty.writes();
        }
        verify(failed, cut == Cut::kBytes);
    }

    long writes() const { return writes_; }

private:
    void apply(const Op& op) {
        if (op.kind == 'X') {
            model_.erase(op.id);
        } else {
            model_[op.id] = op.version;
        }
    }

    void verify(const std::optional<Op>& failed, bool torn) {
        auto kf = testing::keyed_files_in(work_, quick_);
        char fcb[12];
        int status = 1;
        ASSERT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
        ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
        long loose = failed && torn ? static_cast<long>(failed->id) : -1;
        auto seen = testing::read_data_base(*kf, fcb, loose);
        if (failed) {
            // Before the operation, after it, or (a record rewritten by a half-done write) a
            // mix of the two; a rewrite never loses its key.
            const std::uint32_t id = failed->id;
            const bool was_there = model_.count(id) > 0;
            auto now = seen.find(id);
            if (now == seen.end()) {
                EXPECT_TRUE(!was_there || failed->kind == 'X') << "key " << id << " lost";
                model_.erase(id);
            } else {
                bool as_before = was_there && now->second == model_[id];
                bool as_after = failed->kind != 'X' && now->second == failed->version;
                EXPECT_TRUE(as_before || as_after || torn) << "key " << id;
                model_[id] = now->second;
            }
        }
        EXPECT_EQ(seen, model_);
        ASSERT_EQ(kf->cclfx(1, &status), 0);
        ASSERT_EQ(kf->cclfd(fcb, &status), 0);
    }

    testing::NoSyncFileSystem quick_;
    testsupport::TempSiteRoot site_;
    std::filesystem::path base_, work_;
    std::map<std::uint32_t, std::uint32_t> base_model_, model_;
    long writes_ = 0;
};

TEST(KeyedFault, EveryCutLeavesAWholeDataBase) {
    DataBaseScript script;
    script.run(Cut::kWrites, -1, false);
    const long total = script.writes();
    ASSERT_GT(total, 100);
    for (bool go_on : {false, true}) {
        for (long at = 0; at <= total && !HasFatalFailure(); ++at) {
            SCOPED_TRACE("cut after " + std::to_string(at) + " writes" + (go_on ? ", healed" : ""));
            script.run(Cut::kWrites, at, go_on);
        }
    }
}

TEST(KeyedFault, HalfDoneWritesLeaveAWholeDataBase) {
    DataBaseScript script;
    std::mt19937 rng(5);
    const long total_bytes = 256L * 400;
    for (int i = 0; i < 150 && !HasFatalFailure(); ++i) {
        long at = std::uniform_int_distribution<long>(0, total_bytes)(rng);
        if (at % 256 == 0) ++at;  // always inside a write
        SCOPED_TRACE("cut after " + std::to_string(at) + " bytes");
        script.run(Cut::kBytes, at, i % 2 == 1);
    }
}

TEST(KeyedFault, EveryCutLeavesAWholeIndex) {
    testsupport::TempSiteRoot site;
    auto base = site.mkdir("base");
    auto work = site.mkdir("work");
    testing::NoSyncFileSystem quick;
    KfEnv env(quick);
    ASSERT_EQ(crfile(env, base / "ORDER.INX", 32, 500), 1);
    auto key = [](std::uint32_t id) { return testing::padded(testing::key_of(id), 32, '\0'); };
    auto script = [&](IndexControlBlock& icb, std::map<std::string, std::uint16_t>& model, std::optional<std::string>& failed) {
        std::mt19937 rng(3);
        for (std::uint16_t i = 0; i < 120; ++i) {
            std::string k = key(rng() % 90);
            bool present = model.count(k);
            bool ok = present && i % 3 == 0 ? icb.remove(testing::bytes(k)) : present ? icb.modify(testing::bytes(k), i, 0)
                                                                                       : icb.add(testing::bytes(k), i, 0);
            if (!ok) {
                failed = k;
                return;
            }
            if (present && i % 3 == 0) {
                model.erase(k);
            } else {
                model[k] = i;
            }
        }
    };
    long total = 0;
    {
        testsupport::FaultFileSystem counting(quick);
        KfEnv cenv(counting);
        std::filesystem::copy_file(base / "ORDER.INX", work / "ORDER.INX", std::filesystem::copy_options::overwrite_existing);
        auto icb = IndexControlBlock::open(cenv, work / "ORDER.INX");
        std::map<std::string, std::uint16_t> model;
        std::optional<std::string> failed;
        script(*icb, model, failed);
        ASSERT_FALSE(failed);
        ASSERT_EQ(icb->close(), 1);
        total = counting.writes();
    }
    for (long at = 0; at <= total && !HasFatalFailure(); ++at) {
        SCOPED_TRACE("cut after " + std::to_string(at) + " writes");
        std::filesystem::copy_file(base / "ORDER.INX", work / "ORDER.INX", std::filesystem::copy_options::overwrite_existing);
        std::map<std::string, std::uint16_t> model;
        std::optional<std::string> failed;
        {
            testsupport::FaultFileSystem faulty(quick);
            faulty.fail_after_writes(at);
            KfEnv fenv(faulty);
            auto icb = IndexControlBlock::open(fenv, work / "ORDER.INX");
            if (icb) {
                script(*icb, model, failed);
                icb->close();
            }
        }
        auto icb = IndexControlBlock::open(env, work / "ORDER.INX");
        ASSERT_TRUE(icb);
        std::map<std::string, std::uint16_t> seen;
        std::string k(32, '\0');
        std::uint16_t value;
        std::uint8_t tag;
        for (int r = icb->first(reinterpret_cast<std::uint8_t*>(k.data()), &value, &tag); r == 1;
             r = icb->find(3, reinterpret_cast<std::uint8_t*>(k.data()), &value, &tag)) {
            seen[k] = value;
            std::string probe = k;
            ASSERT_EQ(icb->find(1, reinterpret_cast<std::uint8_t*>(probe.data()), nullptr, nullptr), 1);
        }
        if (failed) {
            if (seen.count(*failed)) {
                model[*failed] = seen[*failed];
            } else {
                model.erase(*failed);
            }
        }
        EXPECT_EQ(seen, model);
        ASSERT_EQ(icb->close(), 1);
    }
}

}  // namespace
}  // namespace pos::kdb
