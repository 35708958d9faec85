// Kill tests: a child process writes the data base as the file server does (allocate, add the
// key, write the record; rewrite in place; release, mark the key deleted, clear the record) and
// reports each operation before and after through a pipe; the parent kills it with SIGKILL at
// random moments. After each kill the files must open (repairing themselves), every key must
// lead to a record holding that key, and every operation reported done must be there; only the
// one operation under way may have happened or not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/tests/keyed_workload.h"

namespace pos::kdb {

namespace {

using testing::key_of;
using testing::kDataName;
using testing::kIndexName;

constexpr std::uint32_t kKeySpace = 700;

struct Report {
    char type;  // 'B' begin, 'D' done, 'E' error
    char kind;  // 'A' add, 'R' rewrite, 'X' delete
    std::uint16_t pad;
    std::uint32_t id;
    std::uint32_t version;
};
static_assert(sizeof(Report) == 12);

// The child: never returns; a failure is reported through the pipe.
[[noreturn]] void data_base_child(const std::filesystem::path& dir, std::uint32_t seed, std::uint32_t round, int fd) {
    auto send = [fd](char type, char kind, std::uint32_t id, std::uint32_t version) {
        Report r{type, kind, 0, id, version};
        if (::write(fd, &r, sizeof r) != sizeof r) ::_exit(4);
    };
    auto fail = [&](std::uint32_t id) {
        send('E', 0, id, 0);
        ::_exit(3);
    };
    auto kf = testing::keyed_files_in(dir);
    char fcb[12];
    int status = 1;
    if (kf->copfd(0, kDataName, fcb, &status) || kf->copfx(1, 0, kIndexName, &status)) fail(0);
    std::mt19937 rng(seed);
    for (std::uint32_t op = 0;; ++op) {
        std::uint32_t id = rng() % kKeySpace;
        std::uint32_t version = round * 100000 + op;
        std::uint16_t n = testing::db_find(*kf, id);
        char kind = n == 0 ? 'A' : (rng() % 10 < 6 ? 'R' : 'X');
        send('B', kind, id, version);
        bool ok = kind == 'A'   ? testing::db_add(*kf, fcb, id, version)
                  : kind == 'R' ? testing::db_rewrite(*kf, fcb, n, id, version)
                                : testing::db_delete(*kf, fcb, n, id);
        if (!ok) fail(id);
        if (op % 40 == 39 && kf->csync(&status)) fail(id);
        send('D', kind, id, version);
    }
}

// The same over an index alone (as the order index is used): add, change and delete keys.
[[noreturn]] void index_child(const std::filesystem::path& dir, std::uint32_t seed, std::uint32_t round, int fd) {
    auto send = [fd](char type, char kind, std::uint32_t id, std::uint32_t version) {
        Report r{type, kind, 0, id, version};
        if (::write(fd, &r, sizeof r) != sizeof r) ::_exit(4);
    };
    KfEnv env;
    auto icb = IndexControlBlock::open(env, dir / "ORDER.INX");
    if (!icb) {
        send('E', 0, 0, 0);
        ::_exit(3);
    }
    std::mt19937 rng(seed);
    for (std::uint32_t op = 0;; ++op) {
        std::uint32_t id = rng() % kKeySpace;
        std::uint16_t version = static_cast<std::uint16_t>(round * 1000 + op);
        std::string key = testing::padded(key_of(id), 32, '\0');
        std::uint16_t value = 0;
        std::uint8_t tag = 0;
        std::string probe = key;
        bool found = icb->find(1, reinterpret_cast<std::uint8_t*>(probe.data()), &value, &tag);
        char kind = !found ? 'A' : (rng() % 10 < 5 ? 'R' : 'X');
        send('B', kind, id, version);
        const auto* kb = testing::bytes(key);
        bool ok = kind == 'A' ? icb->add(kb, version, 0) : kind == 'R' ? icb->modify(kb, version, 0) : icb->remove(kb);
        if (!ok) {
            send('E', kind, id, 0);
            ::_exit(3);
        }
        send('D', kind, id, version);
    }
}

class CrashRounds {
public:
    CrashRounds(std::uint32_t seed, bool index_only) : rng_(seed), index_only_(index_only) {
        dir_ = site_.path();
        KfEnv env;
        if (index_only_) {
            EXPECT_EQ(crfile(env, dir_ / "ORDER.INX", 32, 2000), 1);
        } else {
            EXPECT_EQ(crfild(env, dir_ / "POS-R", 2048), 1);
            EXPECT_EQ(IndexControlBlock::create(env, dir_ / "POS-R.XXX", 22, 10, 2000), 1);
        }
    }

    void round(std::uint32_t r) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::uint32_t child_seed = static_cast<std::uint32_t>(rng_());
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            if (index_only_) index_child(dir_, child_seed, r + 1, fds[1]);
            data_base_child(dir_, child_seed, r + 1, fds[1]);
        }
        ::close(fds[1]);
        // Kill after a random number of finished operations, a random spin later: sometimes
        // between operations, mostly in the middle of one.
        int wanted = std::uniform_int_distribution<int>(1, 120)(rng_);
        long spin = std::uniform_int_distribution<long>(0, 40000)(rng_);
        int done = 0;
        bool killed = false;
        Report rep;
        while (::read(fds[0], &rep, sizeof rep) == sizeof rep) {
            take(rep);
            if (rep.type == 'E') break;
            if (rep.type == 'D' && ++done == wanted) {
                volatile long sink = 0;
                for (long i = 0; i < spin; ++i) sink = sink + i;
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        while (::read(fds[0], &rep, sizeof rep) == sizeof rep) take(rep);
        ::close(fds[0]);
        ASSERT_FALSE(child_error_) << "the child's operation on key " << error_id_ << " failed";
        ASSERT_TRUE(killed && WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL);
        if (index_only_) {
            verify_index_after_kill();
        } else {
            verify_after_kill();
        }
    }

private:
    void take(const Report& rep) {
        if (rep.type == 'E') {
            child_error_ = true;
            error_id_ = rep.id;
        } else if (rep.type == 'B') {
            under_way_ = rep;
        } else if (rep.type == 'D') {
            if (rep.kind == 'X') {
                model_.erase(rep.id);
            } else {
                model_[rep.id] = rep.version;
            }
            under_way_.reset();
        }
    }

    void verify_after_kill() {
        auto kf = testing::keyed_files_in(dir_);
        std::vector<std::string> log;
        kf->set_log([&](std::string_view line) { log.emplace_back(line); });
        char fcb[12];
        int status = 1;
        ASSERT_EQ(kf->copfd(0, kDataName, fcb, &status), 0);
        ASSERT_EQ(kf->copfx(1, 0, kIndexName, &status), 0);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find("was not closed"), std::string::npos) << log.back();
        auto seen = testing::read_data_base(*kf, fcb);
        ASSERT_FALSE(::testing::Test::HasFailure());
        check_against_model(seen);
        // Nothing else is allocated: the map was rebuilt from the live records.
        std::size_t allocated_records = 0;
        for (std::uint32_t r = 7; r < 4096; r += 2) {
            std::uint8_t a = 0;
            kf->cckrc(fcb, static_cast<std::uint16_t>(r), &a);
            allocated_records += a;
        }
        ASSERT_EQ(allocated_records, seen.size());
        ASSERT_EQ(kf->cclfx(1, &status), 0);
        ASSERT_EQ(kf->cclfd(fcb, &status), 0);
    }

    void verify_index_after_kill() {
        KfEnv env;
        std::vector<std::string> log;
        env.log = [&](std::string_view line) { log.emplace_back(line); };
        auto icb = IndexControlBlock::open(env, dir_ / "ORDER.INX");
        ASSERT_TRUE(icb);
        ASSERT_EQ(env.kferr, kKfWasOpen);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find("rebuilt from its leaves"), std::string::npos) << log.back();
        std::map<std::uint32_t, std::uint32_t> seen;
        std::string key(32, '\0');
        std::uint16_t value;
        std::uint8_t tag;
        for (int r = icb->first(reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag); r == 1;
             r = icb->find(3, reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag)) {
            seen[static_cast<std::uint32_t>(std::stoul(key.substr(2, 8)))] = value;
        }
        ASSERT_EQ(env.kferr, kKfOk);
        check_against_model(seen);
        // Each key is found by its exact search too (the rebuilt tree, not only its leaf chain).
        for (auto [id, version] : seen) {
            std::string probe = testing::padded(key_of(id), 32, '\0');
            ASSERT_EQ(icb->find(1, reinterpret_cast<std::uint8_t*>(probe.data()), &value, &tag), 1) << id;
            ASSERT_EQ(value, version);
        }
        ASSERT_EQ(icb->close(), 1);
    }

    void check_against_model(const std::map<std::uint32_t, std::uint32_t>& seen) {
        // What the child finished is there; the operation under way may or may not be.
        std::map<std::uint32_t, std::uint32_t> expect = model_;
        if (under_way_) {
            std::uint32_t id = under_way_->id;
            auto before = model_.find(id);
            auto now = seen.find(id);
            bool as_before = before == model_.end() ? now == seen.end() : now != seen.end() && now->second == before->second;
            bool as_after = under_way_->kind == 'X' ? now == seen.end()
                                                    : now != seen.end() && now->second == under_way_->version;
            ASSERT_TRUE(as_before || as_after) << "key " << id << " is neither before nor after its operation";
            if (as_after) {
                if (under_way_->kind == 'X') {
                    expect.erase(id);
                } else {
                    expect[id] = under_way_->version;
                }
            }
            under_way_.reset();
        }
        ASSERT_EQ(seen, expect);
        model_ = expect;
    }

    testsupport::TempSiteRoot site_;
    std::filesystem::path dir_;
    std::mt19937 rng_;
    bool index_only_;
    std::map<std::uint32_t, std::uint32_t> model_;  // id -> version of live keys
    std::optional<Report> under_way_;
    bool child_error_ = false;
    std::uint32_t error_id_ = 0;
};

TEST(KeyedCrash, KilledWriterLeavesAWholeDataBase) {
    const std::uint32_t seed = 7131;
    std::printf("crash seed %u\n", seed);
    CrashRounds rounds(seed, false);
    for (std::uint32_t r = 0; r < 60 && !HasFatalFailure(); ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        rounds.round(r);
    }
}

TEST(KeyedCrash, KilledWriterLeavesAWholeIndex) {
    const std::uint32_t seed = 9157;
    std::printf("crash seed %u\n", seed);
    CrashRounds rounds(seed, true);
    for (std::uint32_t r = 0; r < 60 && !HasFatalFailure(); ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        rounds.round(r);
    }
}

}  // namespace
}  // namespace pos::kdb
