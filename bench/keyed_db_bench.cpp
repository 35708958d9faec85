// One workload against the keyed data base (B-tree index + data file), SQLite (a WITHOUT ROWID
// table with a BLOB key) and LMDB, in one run: 22-byte keys of the site's shapes ("12" + item
// code, "19" + employee + sub-record, "21" + terminal) and 256-byte records, at 20 000 and 100 000
// records. Phases: fill in random order, random reads, random rewrites, a full scan in key
// order, and durable rewrites and durable adds (each write made durable before the next; the
// stores take turns at them in ten rounds, so that the machine's load weighs on each alike, and
// start them with every earlier write on disk).
//
// Every store commits each write to the operating system before the next one (our files after
// every call; SQLite autocommit with synchronous=OFF in WAL mode; LMDB one transaction per write
// with MDB_NOSYNC); in the durable phase each write is also synced before the next one, as the
// file server answers a write only once it is on disk (our data file and index synced together, as
// csync does; SQLite synchronous=FULL; LMDB synced commits).
//
// A data file holds at most 32 766 records (16-bit record numbers at odd blocks; the file
// server's allocation stops at 32767, i.e. 16 382 records), so 100 000 records are kept in four
// data bases split by key range, as a site that large would have to; scans visit them in order.
//
// Then what the disk itself asks of a durable write, with no data base at all: the pages a durable
// add writes (the allocation map's page and the record in a data file, a node in an index) synced
// as the data base syncs them, one page synced as a durable rewrite syncs it, and a log's commit
// as SQLite's WAL makes one (two adjoining 4 KiB pages in a file that does not grow, one sync);
// and the add's pages twice more: with the two files' syncs issued at once on two threads, and
// all in one file with one sync (each sync of a file ends in a flush of the disk's cache, which
// the disk takes one at a time: an add's two syncs cost two, a log's commit one).
//
// Last, the open of a cleanly closed data base of 16 000 records as the file server opens it
// (data file, then index, with the check that walks the whole index and the map): milliseconds
// per open, and the same files opened without the check.
//
// Usage: keyed_db_bench [--open-only] [--small] [folder]   (default: a fresh folder under /tmp,
// removed afterwards; --open-only measures the clean open alone; --small runs every phase at its
// smallest size, 2 000 and 30 000 records (the larger split in two), 50 durable writes and a clean
// open of 2 000 records, which shows the program still works, not how fast)
#include <fcntl.h>
#include <lmdb.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"
#include "common/keyeddb/keyed_files.h"
#include "common/keyeddb/keyed_open_check.h"
#include "common/keyeddb/keyed_sync.h"
#include "platform/file.h"

namespace {

constexpr std::size_t kKeyBytes = 22;
constexpr std::size_t kRecordBytes = 256;

// The sizes of a run: the full figures, or the smallest that still go through every phase.
struct Sizes {
    std::vector<std::size_t> records;
    int durable_writes;
    std::size_t open_records;
    int opens;
};
const Sizes kFullSizes{{20000, 100000}, 600, 16000, 25};
const Sizes kSmallSizes{{2000, 30000}, 50, 2000, 3};

using Key = std::string;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "keyed_db_bench: %s\n", what.c_str());
    std::exit(1);
}

// ---- workload --------------------------------------------------------------------------------

std::vector<Key> make_keys(std::size_t n, std::mt19937_64& rng) {
    std::vector<Key> keys;
    auto pad = [](std::string s) {
        s.resize(kKeyBytes, ' ');
        return s;
    };
    char buf[40];
    std::size_t terminals = std::min<std::size_t>(999, n / 100);
    for (std::size_t t = 1; t <= terminals; ++t) {
        std::snprintf(buf, sizeof buf, "21%03zu", t);
        keys.push_back(pad(buf));
    }
    for (std::size_t e = 0; keys.size() < terminals + n / 10; ++e) {
        std::snprintf(buf, sizeof buf, "19%04zu            %04zu", e / 4 + 1, e % 4 + 1);
        keys.push_back(pad(buf));
    }
    std::set<std::uint64_t> codes;
    while (keys.size() + codes.size() < n) codes.insert(rng() % 1000000000000ull);
    for (std::uint64_t code : codes) {
        std::snprintf(buf, sizeof buf, "12%012llu", static_cast<unsigned long long>(code));
        keys.push_back(pad(buf));
    }
    return keys;
}

std::string record_for(const Key& key, std::uint32_t version) {
    std::string rec = key;
    std::uint32_t x = version * 2654435761u;
    for (auto c : key) x = x * 31 + static_cast<unsigned char>(c);
    while (rec.size() < kRecordBytes) {
        x = x * 1103515245u + 12345u;
        rec.push_back(static_cast<char>(' ' + (x >> 16) % 95));
    }
    return rec;
}

// ---- stores ----------------------------------------------------------------------------------

class Store {
public:
    virtual ~Store() = default;
    virtual const char* name() const = 0;
    virtual void open(const std::filesystem::path& dir, const std::vector<Key>& sorted_keys) = 0;
    virtual void put(const Key& key, const std::string& rec) = 0;
    virtual void get(const Key& key, std::string* rec) = 0;
    virtual void rewrite(const Key& key, const std::string& rec) = 0;
    virtual std::size_t scan(std::uint64_t* sum) = 0;
    virtual void set_durable(bool on) = 0;
    virtual void commit() = 0;  // the last write durable (when durable)
    virtual void close() = 0;
};

// The keyed data base as the file server uses it: allocate a record, add its key, write it.
class KeyedStore : public Store {
public:
    const char* name() const override { return "keyed"; }

    void open(const std::filesystem::path& dir, const std::vector<Key>& sorted_keys) override {
        env_.index_room_bytes = pos::kdb::kIndexRoomBytes;  // as the keyed-file interface's indexes
        std::size_t shards = (sorted_keys.size() + 27999) / 28000;
        for (std::size_t s = 0; s < shards; ++s) {
            std::size_t first = sorted_keys.size() * s / shards;
            std::size_t count = sorted_keys.size() * (s + 1) / shards - first;
            if (s > 0) bounds_.push_back(sorted_keys[first]);
            auto data = dir / ("POS-R" + std::to_string(s));
            auto index = dir / ("POS-R" + std::to_string(s) + ".XXX");
            auto expected = static_cast<std::uint16_t>(std::min<std::size_t>(count + 2048, 65535));
            if (!pos::kdb::DataFileControl::create(env_, data, expected) ||
                !pos::kdb::IndexControlBlock::create(env_, index, kKeyBytes, pos::kdb::max_entries_for(kKeyBytes), expected)) {
                die("cannot create the keyed files");
            }
            Shard sh;
            sh.data = pos::kdb::DataFileControl::open(env_, data);
            sh.index = pos::kdb::IndexControlBlock::open(env_, index);
            if (!sh.data || !sh.index) die("cannot open the keyed files");
            shards_.push_back(std::move(sh));
        }
    }

    void put(const Key& key, const std::string& rec) override {
        Shard& s = shard_of(key);
        std::uint16_t n = s.data->allocate();
        if (n == 0 || !s.index->add(bytes(key), n, 0) || !s.data->write(n, bytes(rec))) die("keyed put failed");
        last_ = &s;
    }

    void get(const Key& key, std::string* rec) override {
        Shard& s = shard_of(key);
        std::uint16_t n = find(s, key);
        if (!s.data->read(n, reinterpret_cast<std::uint8_t*>(rec->data()))) die("keyed read failed");
    }

    void rewrite(const Key& key, const std::string& rec) override {
        Shard& s = shard_of(key);
        if (!s.data->write(find(s, key), bytes(rec))) die("keyed rewrite failed");
        last_ = &s;
    }

    std::size_t scan(std::uint64_t* sum) override {
        std::size_t count = 0;
        std::uint8_t key[kKeyBytes], rec[kRecordBytes];
        std::uint16_t n;
        std::uint8_t tag;
        for (Shard& s : shards_) {
            for (int r = s.index->first(key, &n, &tag); r == 1; r = s.index->find(3, key, &n, &tag)) {
                if (!s.data->read(n, rec)) die("keyed scan read failed");
                *sum += rec[kKeyBytes] + rec[kRecordBytes - 1];
                ++count;
            }
        }
        return count;
    }

    void set_durable(bool on) override { durable_ = on; }

    void commit() override {
        if (!durable_ || !last_) return;
        // As the file server's csync after a write: both files of the data base synced together.
        pos::kdb::DataFileControl* data[] = {last_->data.get()};
        pos::kdb::IndexControlBlock* index[] = {last_->index.get()};
        if (!pos::kdb::sync_together(data, index)) die("keyed sync failed");
    }

    // The data bases the keys were split into (by key range, at most 28 000 records each).
    std::size_t data_bases() const { return bounds_.size() + 1; }

    void close() override {
        for (Shard& s : shards_) {
            if (!s.index->close() || !s.data->close()) die("keyed close failed");
        }
        shards_.clear();
    }

private:
    struct Shard {
        std::unique_ptr<pos::kdb::DataFileControl> data;
        std::unique_ptr<pos::kdb::IndexControlBlock> index;
    };
    static const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
    Shard& shard_of(const Key& key) {
        return shards_[static_cast<std::size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), key) - bounds_.begin())];
    }
    std::uint16_t find(Shard& s, const Key& key) {
        std::uint8_t probe[kKeyBytes];
        std::memcpy(probe, key.data(), kKeyBytes);
        std::uint16_t n = 0;
        std::uint8_t tag = 0;
        if (!s.index->find(1, probe, &n, &tag)) die("keyed key not found");
        return n;
    }

    pos::kdb::KfEnv env_;
    std::vector<Shard> shards_;
    std::vector<Key> bounds_;
    Shard* last_ = nullptr;
    bool durable_ = false;
};

class SqliteStore : public Store {
public:
    const char* name() const override { return "sqlite"; }

    void open(const std::filesystem::path& dir, const std::vector<Key>&) override {
        if (sqlite3_open((dir / "bench.sqlite").c_str(), &db_) != SQLITE_OK) die("sqlite open");
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=OFF");
        exec("CREATE TABLE kv(k BLOB PRIMARY KEY, v BLOB NOT NULL) WITHOUT ROWID");
        prepare(&ins_, "INSERT INTO kv(k, v) VALUES(?1, ?2)");
        prepare(&sel_, "SELECT v FROM kv WHERE k = ?1");
        prepare(&upd_, "UPDATE kv SET v = ?2 WHERE k = ?1");
        prepare(&scan_, "SELECT k, v FROM kv ORDER BY k");
    }

    void put(const Key& key, const std::string& rec) override { step_write(ins_, key, rec); }
    void rewrite(const Key& key, const std::string& rec) override { step_write(upd_, key, rec); }

    void get(const Key& key, std::string* rec) override {
        sqlite3_bind_blob(sel_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(sel_) != SQLITE_ROW || sqlite3_column_bytes(sel_, 0) != static_cast<int>(kRecordBytes)) {
            die("sqlite get");
        }
        std::memcpy(rec->data(), sqlite3_column_blob(sel_, 0), kRecordBytes);
        sqlite3_reset(sel_);
    }

    std::size_t scan(std::uint64_t* sum) override {
        std::size_t count = 0;
        while (sqlite3_step(scan_) == SQLITE_ROW) {
            const auto* v = static_cast<const unsigned char*>(sqlite3_column_blob(scan_, 1));
            *sum += v[kKeyBytes] + v[kRecordBytes - 1];
            ++count;
        }
        sqlite3_reset(scan_);
        return count;
    }

    void set_durable(bool on) override { exec(on ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF"); }
    void commit() override {}  // each statement is its own transaction

    void close() override {
        for (sqlite3_stmt* s : {ins_, sel_, upd_, scan_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(std::string("sqlite: ") + sql);
    }
    void prepare(sqlite3_stmt** s, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, s, nullptr) != SQLITE_OK) die(std::string("sqlite: ") + sql);
    }
    void step_write(sqlite3_stmt* s, const Key& key, const std::string& rec) {
        sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, 2, rec.data(), static_cast<int>(rec.size()), SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(db_) != 1) die("sqlite write");
        sqlite3_reset(s);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt *ins_ = nullptr, *sel_ = nullptr, *upd_ = nullptr, *scan_ = nullptr;
};

class LmdbStore : public Store {
public:
    const char* name() const override { return "lmdb"; }

    void open(const std::filesystem::path& dir, const std::vector<Key>&) override {
        auto path = dir / "lmdb";
        std::filesystem::create_directories(path);
        check(mdb_env_create(&env_), "env_create");
        check(mdb_env_set_mapsize(env_, std::size_t{1} << 31), "set_mapsize");
        check(mdb_env_open(env_, path.c_str(), MDB_NOSYNC, 0644), "env_open");
        MDB_txn* txn;
        check(mdb_txn_begin(env_, nullptr, 0, &txn), "txn_begin");
        check(mdb_dbi_open(txn, nullptr, 0, &dbi_), "dbi_open");
        check(mdb_txn_commit(txn), "commit");
        check(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &read_), "read txn");
        mdb_txn_reset(read_);
    }

    void put(const Key& key, const std::string& rec) override { write(key, rec, MDB_NOOVERWRITE); }
    void rewrite(const Key& key, const std::string& rec) override { write(key, rec, 0); }

    void get(const Key& key, std::string* rec) override {
        check(mdb_txn_renew(read_), "renew");
        MDB_val k{key.size(), const_cast<char*>(key.data())}, v;
        check(mdb_get(read_, dbi_, &k, &v), "get");
        std::memcpy(rec->data(), v.mv_data, kRecordBytes);
        mdb_txn_reset(read_);
    }

    std::size_t scan(std::uint64_t* sum) override {
        check(mdb_txn_renew(read_), "renew");
        MDB_cursor* cur;
        check(mdb_cursor_open(read_, dbi_, &cur), "cursor");
        MDB_val k, v;
        std::size_t count = 0;
        for (int rc = mdb_cursor_get(cur, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(cur, &k, &v, MDB_NEXT)) {
            const auto* p = static_cast<const unsigned char*>(v.mv_data);
            *sum += p[kKeyBytes] + p[kRecordBytes - 1];
            ++count;
        }
        mdb_cursor_close(cur);
        mdb_txn_reset(read_);
        return count;
    }

    void set_durable(bool on) override { check(mdb_env_set_flags(env_, MDB_NOSYNC, on ? 0 : 1), "set_flags"); }
    void commit() override {}  // each write is its own transaction

    void close() override {
        mdb_txn_abort(read_);
        mdb_dbi_close(env_, dbi_);
        mdb_env_close(env_);
    }

private:
    static void check(int rc, const char* what) {
        if (rc != 0) die(std::string("lmdb ") + what + ": " + mdb_strerror(rc));
    }
    void write(const Key& key, const std::string& rec, unsigned flags) {
        MDB_txn* txn;
        check(mdb_txn_begin(env_, nullptr, 0, &txn), "txn_begin");
        MDB_val k{key.size(), const_cast<char*>(key.data())}, v{rec.size(), const_cast<char*>(rec.data())};
        check(mdb_put(txn, dbi_, &k, &v, flags), "put");
        check(mdb_txn_commit(txn), "commit");
    }

    MDB_env* env_ = nullptr;
    MDB_dbi dbi_ = 0;
    MDB_txn* read_ = nullptr;
};

// ---- the run ---------------------------------------------------------------------------------

enum Phase { kFill, kRead, kRewrite, kScan, kDurableRewrite, kDurableAdd, kPhases };
const char* const kPhaseNames[kPhases] = {"fill (random order)", "random read", "random rewrite", "scan (key order)",
                                          "durable rewrite", "durable add"};

struct Timing {
    double us_per_op[kPhases] = {};
};

template <class F>
double time_us_per_op(std::size_t ops, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(ops);
}

// One store's run: the phases before the durable ones are timed store after store; the durable
// phases go in rounds, each store taking its share of every round in turn, so that a change in
// the machine's load during the run weighs on every store alike.
struct StoreRun {
    Store* store;
    std::mt19937_64 rng;
    std::vector<std::uint32_t> version;
    Timing t;
};

void run_before_durable(StoreRun& run, const std::filesystem::path& dir, const std::vector<Key>& keys,
                        const std::vector<Key>& extra) {
    Store& store = *run.store;
    std::vector<Key> sorted = keys;
    sorted.insert(sorted.end(), extra.begin(), extra.end());
    std::sort(sorted.begin(), sorted.end());
    std::filesystem::create_directories(dir);
    store.open(dir, sorted);
    Timing& t = run.t;
    std::mt19937_64& rng = run.rng;
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    run.version.assign(keys.size(), 1);
    std::vector<std::uint32_t>& version = run.version;
    std::string rec(kRecordBytes, '\0');

    std::shuffle(order.begin(), order.end(), rng);
    t.us_per_op[kFill] = time_us_per_op(keys.size(), [&] {
        for (std::size_t i : order) store.put(keys[i], record_for(keys[i], 1));
        store.set_durable(true);
        store.commit();
        store.set_durable(false);
    });

    std::shuffle(order.begin(), order.end(), rng);
    t.us_per_op[kRead] = time_us_per_op(keys.size(), [&] {
        for (std::size_t i : order) {
            store.get(keys[i], &rec);
            if (rec.compare(0, kKeyBytes, keys[i]) != 0) die(std::string(store.name()) + ": wrong record read");
        }
    });

    std::shuffle(order.begin(), order.end(), rng);
    t.us_per_op[kRewrite] = time_us_per_op(keys.size(), [&] {
        for (std::size_t i : order) store.rewrite(keys[i], record_for(keys[i], ++version[i]));
    });

    std::uint64_t sum = 0;
    std::size_t scanned = 0;
    t.us_per_op[kScan] = time_us_per_op(keys.size(), [&] { scanned = store.scan(&sum); });
    if (scanned != keys.size()) die(std::string(store.name()) + ": scan saw " + std::to_string(scanned));
}

// The durable rewrites and then the durable adds of every store, in ten rounds; the stores take
// their turns in a different order each round. Closes the stores.
void run_durable(std::vector<StoreRun>& runs, const std::vector<Key>& keys, const std::vector<Key>& extra,
                 int durable_writes) {
    constexpr int kRounds = 10;
    double us[2][3] = {};
    for (StoreRun& run : runs) run.store->set_durable(true);
    for (int phase = 0; phase < 2; ++phase) {
        const std::size_t total = phase == 0 ? static_cast<std::size_t>(durable_writes) : extra.size();
        for (int round = 0; round < kRounds; ++round) {
            const std::size_t from = total * static_cast<std::size_t>(round) / kRounds;
            const std::size_t to = total * static_cast<std::size_t>(round + 1) / kRounds;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                const std::size_t s = (k + static_cast<std::size_t>(round)) % runs.size();
                StoreRun& run = runs[s];
                Store& store = *run.store;
                us[phase][s] += time_us_per_op(1, [&] {
                    for (std::size_t i = from; i < to; ++i) {
                        if (phase == 0) {
                            std::size_t j = run.rng() % keys.size();
                            store.rewrite(keys[j], record_for(keys[j], ++run.version[j]));
                        } else {
                            store.put(extra[i], record_for(extra[i], 1));
                        }
                        store.commit();
                    }
                });
            }
        }
        for (std::size_t s = 0; s < runs.size(); ++s) {
            runs[s].t.us_per_op[phase == 0 ? kDurableRewrite : kDurableAdd] = us[phase][s] / static_cast<double>(total);
        }
    }
    for (StoreRun& run : runs) run.store->close();
}

// ---- the open of a clean data base -------------------------------------------------------------

void build_clean_data_base(const std::filesystem::path& dir, const std::vector<Key>& keys) {
    pos::kdb::KfEnv env;
    env.index_room_bytes = pos::kdb::kIndexRoomBytes;
    std::filesystem::create_directories(dir);
    if (!pos::kdb::DataFileControl::create(env, dir / "POS-R", static_cast<std::uint16_t>(keys.size())) ||
        !pos::kdb::IndexControlBlock::create(env, dir / "POS-R.XXX", kKeyBytes, pos::kdb::max_entries_for(kKeyBytes),
                                             static_cast<std::uint16_t>(keys.size()))) {
        die("cannot create the data base to open");
    }
    auto data = pos::kdb::DataFileControl::open(env, dir / "POS-R");
    auto index = pos::kdb::IndexControlBlock::open(env, dir / "POS-R.XXX");
    if (!data || !index) die("cannot open the data base to fill");
    for (const Key& k : keys) {
        std::string rec = record_for(k, 1);
        std::uint16_t n = data->allocate(pos::kdb::kHighestRecord);
        if (n == 0 || !index->add(reinterpret_cast<const std::uint8_t*>(k.data()), n, 0) ||
            !data->write(n, reinterpret_cast<const std::uint8_t*>(rec.data()))) {
            die("cannot fill the data base to open");
        }
    }
    if (!index->close() || !data->close()) die("cannot close the data base to open");
}

// ---- what the disk asks of a durable write ------------------------------------------------------

// Raw writes and syncs in files filled beforehand (none grows), the patterns taking turns in ten
// rounds as the stores do; microseconds per durable write.
void time_disk_floor(const std::filesystem::path& dir, int writes) {
    std::filesystem::create_directories(dir);
    auto filled = [&](const char* name, std::size_t bytes) {
        int fd = ::open((dir / name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) die(std::string("cannot make ") + name);
        std::vector<char> chunk(1 << 16, 'x');
        for (std::size_t at = 0; at < bytes; at += chunk.size()) {
            if (::pwrite(fd, chunk.data(), chunk.size(), static_cast<off_t>(at)) !=
                static_cast<ssize_t>(chunk.size()))
                die(std::string("cannot fill ") + name);
        }
        if (::fsync(fd) != 0) die(std::string("cannot sync ") + name);
        return fd;
    };
    constexpr std::size_t kDataBytes = 8 << 20, kIndexBytes = 2 << 20, kLogBytes = 8 << 20, kPage = 4096;
    const int data = filled("data", kDataBytes), index = filled("index", kIndexBytes),
              log = filled("log", kLogBytes);
    std::mt19937_64 rng(writes);
    char page[2 * kPage];
    std::memset(page, 'y', sizeof page);
    auto put = [&](int fd, std::size_t bytes, std::size_t at) {
        if (::pwrite(fd, page, bytes, static_cast<off_t>(at)) != static_cast<ssize_t>(bytes))
            die("floor write failed");
    };
    auto sync = [&](int fd) {
        if (::fdatasync(fd) != 0) die("floor sync failed");
    };
    // A record's or a node's place: somewhere past the first page, at a 256-byte boundary.
    auto place = [&](std::size_t bytes) { return kPage + rng() % ((bytes - kPage) / 256) * 256; };
    std::size_t log_at = 0;
    const char* const names[] = {"an add: 3 pages in 2 files, each file synced", "a rewrite: 1 page, synced",
                                 "a log's commit: 2 adjoining pages, one sync",
                                 "an add, both files' syncs at once (2 threads)",
                                 "an add's 3 pages in one file, one sync"};
    const std::function<void()> patterns[] = {
        [&] {
            put(data, 256, 2048);
            put(index, 256, place(kIndexBytes));
            put(data, 256, place(kDataBytes));
            ::sync_file_range(data, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::sync_file_range(index, 0, 0, SYNC_FILE_RANGE_WRITE);
            sync(data);
            sync(index);
        },
        [&] {
            put(data, 256, place(kDataBytes));
            ::sync_file_range(data, 0, 0, SYNC_FILE_RANGE_WRITE);
            sync(data);
        },
        [&] {
            put(log, 2 * kPage, log_at);
            log_at = (log_at + 2 * kPage) % kLogBytes;
            sync(log);
        },
        // The add's two syncs issued together, the index's on a helper thread beside the data
        // file's (the device may still take their cache flushes one after the other).
        [&] {
            put(data, 256, 2048);
            put(index, 256, place(kIndexBytes));
            put(data, 256, place(kDataBytes));
            const bool ok = pos::platform::run_beside([&] { return ::fdatasync(data) == 0; },
                                                      {[&] { return ::fdatasync(index) == 0; }});
            if (!ok) die("floor sync failed");
        },
        // What one sync of the same pages would cost, were they in one file: the least an add
        // asks of the disk.
        [&] {
            put(data, 256, 2048);
            put(data, 256, place(kDataBytes));
            put(data, 256, place(kDataBytes));
            sync(data);
        },
    };
    constexpr int kRounds = 10, kPatterns = 5;
    double us[kPatterns] = {};
    for (int round = 0; round < kRounds; ++round) {
        const int from = writes * round / kRounds, to = writes * (round + 1) / kRounds;
        for (int k = 0; k < kPatterns; ++k) {
            const int p = (k + round) % kPatterns;
            us[p] += time_us_per_op(1, [&] {
                for (int i = from; i < to; ++i) patterns[p]();
            });
        }
    }
    ::close(data);
    ::close(index);
    ::close(log);
    std::printf(
        "\nwhat the disk asks of a durable write (raw writes and syncs, no data base; microseconds, %d "
        "each)\n",
        writes);
    for (int p = 0; p < kPatterns; ++p) std::printf("%-46s %8.2f\n", names[p], us[p] / writes);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void time_clean_open(const std::filesystem::path& dir, std::size_t records, int opens) {
    std::mt19937_64 rng(records);
    build_clean_data_base(dir, make_keys(records, rng));
    std::vector<double> with_check, without_check, check_alone;
    for (int i = 0; i < opens; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        {
            pos::kdb::KeyedFiles kf;
            kf.set_resolver([&dir](const char* name) { return dir / name; });
            char fcb[12];
            int status = 1;
            kf.copfd(0, "POS-R      ", fcb, &status);
            if (status == 0) kf.copfx(1, 0, "POS-R   XXX", &status);
            if (status != 0 || kf.repairs() != 0) die("the clean data base did not open as it was");
            kf.cclfx(1, &status);
            kf.cclfd(fcb, &status);
        }
        auto t1 = std::chrono::steady_clock::now();
        pos::kdb::KfEnv env;
        auto data = pos::kdb::DataFileControl::open(env, dir / "POS-R");
        auto index = pos::kdb::IndexControlBlock::open_as_found(env, dir / "POS-R.XXX");
        if (!data || !index) die("cannot open the data base");
        auto t2 = std::chrono::steady_clock::now();
        if (!pos::kdb::check_at_open(*data, *index).empty()) die("the clean data base fails its check");
        auto t3 = std::chrono::steady_clock::now();
        index->close();
        data->close();
        auto t4 = std::chrono::steady_clock::now();
        using ms = std::chrono::duration<double, std::milli>;
        with_check.push_back(ms(t1 - t0).count());
        without_check.push_back(ms((t2 - t1) + (t4 - t3)).count());
        check_alone.push_back(ms(t3 - t2).count());
    }
    std::printf("\nclean open of a data base of %zu records (open and close of both files, median of %d)\n",
                records, opens);
    std::printf("%-34s %8.2f ms\n", "as the file server opens it", median(with_check));
    std::printf("%-34s %8.2f ms\n", "without the check at open", median(without_check));
    std::printf("%-34s %8.2f ms\n", "the check at open alone", median(check_alone));
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root;
    bool open_only = false;
    Sizes sizes = kFullSizes;
    bool bad_option = false;
    for (; argc > 1 && argv[1][0] == '-' && !bad_option; --argc, ++argv) {
        const std::string option = argv[1];
        open_only = open_only || option == "--open-only";
        if (option == "--small") sizes = kSmallSizes;
        bad_option = option != "--open-only" && option != "--small";
    }
    bool remove_after = argc < 2;
    if (argc > 2 || bad_option) {
        std::fprintf(stderr,
                     "usage: keyed_db_bench [--open-only] [--small] [work-folder]  (a temporary folder by default)\n");
        return 2;
    }
    if (argc == 2) {
        root = argv[1];
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "keyed_db_bench.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) die("cannot make a folder");
        root = pattern;
    }
    if (open_only) {
        time_clean_open(root / "clean-open", sizes.open_records, sizes.opens);
        if (remove_after) std::filesystem::remove_all(root);
        return 0;
    }
    std::printf("keyed_db_bench: %s, SQLite %s, %s\n", root.c_str(), sqlite3_libversion(),
                mdb_version(nullptr, nullptr, nullptr));
    std::printf("22-byte keys, 256-byte records; microseconds per operation (lower is better);\n"
                "ratio = that store's time / ours (above 1: we are faster)\n");
    for (std::size_t n : sizes.records) {
        std::mt19937_64 rng(n);
        std::vector<Key> all = make_keys(n + static_cast<std::size_t>(sizes.durable_writes), rng);
        std::shuffle(all.begin(), all.end(), rng);
        std::vector<Key> keys(all.begin(), all.begin() + static_cast<long>(n));
        std::vector<Key> extra(all.begin() + static_cast<long>(n), all.end());
        KeyedStore ours;
        SqliteStore sqlite;
        LmdbStore lmdb;
        Store* stores[] = {&ours, &sqlite, &lmdb};
        std::vector<StoreRun> runs;
        runs.reserve(3);
        for (Store* store : stores) {
            runs.push_back({store, std::mt19937_64(n * 7 + 1), {}, {}});
            run_before_durable(runs.back(), root / (std::to_string(n) + "-" + store->name()), keys, extra);
        }
        // The durable phases start with every earlier write on disk, as the file server's data
        // base always is (it syncs each write it answers): a store that syncs whole files would
        // otherwise pay in its first durable writes for the non-durable phases' writes, which a
        // store that syncs a log alone leaves to the system's write-back.
        ::sync();
        run_durable(runs, keys, extra, sizes.durable_writes);
        Timing timing[3] = {runs[0].t, runs[1].t, runs[2].t};
        std::printf("\n%zu records", n);
        if (ours.data_bases() > 1) std::printf(" (keyed: %zu data bases split by key range)", ours.data_bases());
        std::printf("\n%-20s %10s %10s %10s %13s %11s\n", "phase", "keyed", "sqlite", "lmdb", "sqlite/keyed",
                    "lmdb/keyed");
        for (int p = 0; p < kPhases; ++p) {
            double k = timing[0].us_per_op[p], q = timing[1].us_per_op[p], l = timing[2].us_per_op[p];
            std::printf("%-20s %10.2f %10.2f %10.2f %13.2f %11.2f\n", kPhaseNames[p], k, q, l, q / k, l / k);
        }
    }
    time_disk_floor(root / "disk-floor", sizes.durable_writes);
    time_clean_open(root / "clean-open", sizes.open_records, sizes.opens);
    if (remove_after) std::filesystem::remove_all(root);
    return 0;
}
