// The index against an ordered map: random adds, changes, deletes and finds in every mode, with
// clean and unclean reopens along the way, at the key sizes of the order index (13), the data
// bases (22) and crfile's indexes (32).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/tests/keyed_test_util.h"

namespace pos::kdb {

namespace {

// Equality covers both fields, so a find that returns the right value with the wrong tag fails the
// comparison.
struct Value {
    std::uint16_t value;
    std::uint8_t tag;
    bool operator==(const Value&) const = default;
};

// Each operation goes to the index and to model_, and the index's answer is checked against what
// the model held before the call. The model is changed only after that check, so it always tells
// what the index should hold, across reopens too.
class ModelRun {
public:
    // A constructor cannot use the ASSERT macros, which return from the function, so failures here
    // are recorded with EXPECT. The cache size is set before create and open use env_.
    ModelRun(std::uint16_t key_size, std::uint32_t seed, std::size_t page_cache) : ks_(key_size), rng_(seed) {
        env_.block_cache_bytes = page_cache;
        path_ = site_.path() / "M.XXX";
        EXPECT_EQ(IndexControlBlock::create(env_, path_, ks_, max_entries_for(ks_), 3000), 1);
        icb_ = IndexControlBlock::open(env_, path_);
        EXPECT_TRUE(icb_);
    }

    void run(int ops) {
        // A failed ASSERT in a helper leaves only that helper, so the loop asks for itself whether
        // to go on.
        for (int i = 0; i < ops && !::testing::Test::HasFatalFailure(); ++i) {
            one_op(i);
            // 4999 is odd, so the reopens fall on even and odd i in turn: 4998 clean, 9997
            // unclean, 14996 clean.
            if (i % 4999 == 4998) reopen(i % 2 == 0);
        }
        // This closes the index, so run can be called only once on an object.
        check_walks();
    }

private:
    // Keys from a small space so that adds meet present and deleted keys; binary bytes (0x00,
    // 0xFF) included so that unsigned order matters, never the all-zero key of the sentinel.
    std::string random_key() {
        int id = std::uniform_int_distribution<int>(0, 2999)(rng_);
        std::string k(ks_, ' ');
        std::uint32_t h = static_cast<std::uint32_t>(id) * 2654435761u;
        // The first byte lies in 1 to 254, which alone keeps the key different from the all-zero
        // sentinel.
        k[0] = static_cast<char>(1 + id % 254);
        for (std::size_t i = 1; i < ks_ && i < 5; ++i) k[i] = static_cast<char>((h >> (8 * (i - 1))) & 0xFF);
        if (id % 5 == 0) k[1] = '\0';  // keys that differ only behind a NUL byte
        if (id % 3 == 0) k[ks_ - 1] = '\xFF';
        return k;
    }

    void one_op(int i) {
        std::string key = random_key();
        const std::uint8_t* kb = testing::bytes(key);
        // Of ten draws three add, one changes, one deletes, two find exactly and three find at or
        // below.
        int what = std::uniform_int_distribution<int>(0, 9)(rng_);
        auto live = model_.find(key);
        SCOPED_TRACE("op " + std::to_string(i));
        if (what <= 2) {
            // The remainder by 255 keeps the tag at 254 or less, since 0xFF is the tag a deleted
            // entry carries.
            Value v{static_cast<std::uint16_t>(rng_()), static_cast<std::uint8_t>(rng_() % 255)};
            int r = icb_->add(kb, v.value, v.tag);
            ASSERT_EQ(r, live == model_.end() ? 1 : 0);
            if (r) {
                model_[key] = v;
                // The position is on the new key: the next live key follows.
                check_step(3, std::next(model_.find(key)) == model_.end() ? nullptr : &*std::next(model_.find(key)));
            } else {
                // The refused value is not put into the model, so a later find would show it if
                // the index had stored it.
                ASSERT_EQ(env_.kferr, kKfKeyPresent);
            }
        } else if (what == 3) {
            Value v{static_cast<std::uint16_t>(rng_()), static_cast<std::uint8_t>(rng_() % 255)};
            ASSERT_EQ(icb_->modify(kb, v.value, v.tag), live == model_.end() ? 0 : 1);
            if (live != model_.end()) live->second = v;
        } else if (what == 4) {
            ASSERT_EQ(icb_->remove(kb), live == model_.end() ? 0 : 1);
            if (live != model_.end()) model_.erase(live);
        } else if (what <= 6) {
            check_exact(key);
        } else {
            check_at_or_below(key);
        }
    }

    void check_exact(const std::string& key) {
        std::string probe = key;
        std::uint16_t value = 0;
        std::uint8_t tag = 0;
        auto live = model_.find(key);
        int r = icb_->find(1, reinterpret_cast<std::uint8_t*>(probe.data()), &value, &tag);
        ASSERT_EQ(r, live == model_.end() ? 0 : 1);
        // A key that is not there is a plain 0, not an error.
        ASSERT_EQ(env_.kferr, kKfOk);
        if (r) {
            ASSERT_EQ((Value{value, tag}), live->second);
            auto next = std::next(live);
            check_step(3, next == model_.end() ? nullptr : &*next);
        }
    }

    // Mode 2: the last live key not above the probe, or the sentinel; then walk back a little.
    void check_at_or_below(const std::string& key) {
        std::string probe = key;
        std::uint16_t value = 1;
        std::uint8_t tag = 1;
        // The sentinel sorts below every key, so this search always finds something. Value and tag
        // start at 1 to show that the sentinel's zeros were really written.
        ASSERT_EQ(icb_->find(2, reinterpret_cast<std::uint8_t*>(probe.data()), &value, &tag), 1);
        // With live keys A and C and probe B, upper_bound gives C and the step back gives A, the
        // expected answer.
        auto it = model_.upper_bound(key);
        if (it == model_.begin()) {
            ASSERT_EQ(probe, std::string(ks_, '\0'));
            ASSERT_EQ((Value{value, tag}), (Value{0, 0}));
            return;
        }
        --it;
        ASSERT_EQ(probe, it->first);
        ASSERT_EQ((Value{value, tag}), it->second);
        for (int s = 0; s < 3 && !::testing::Test::HasFatalFailure(); ++s) {
            if (it == model_.begin()) {
                check_step(4, nullptr);  // the sentinel comes back like a key
                return;
            }
            --it;
            check_step(4, &*it);
        }
    }

    // Steps from the position the previous call left, so no other index call may come between. A
    // null expected means the end of the keys: mode 3 then returns 0, while mode 4 returns 1 with
    // the zero key.
    void check_step(int mode, const std::pair<const std::string, Value>* expected) {
        std::string got(ks_, '?');
        std::uint16_t value = 0;
        std::uint8_t tag = 0;
        int r = icb_->find(mode, reinterpret_cast<std::uint8_t*>(got.data()), &value, &tag);
        ASSERT_EQ(env_.kferr, kKfOk);
        if (expected) {
            ASSERT_EQ(r, 1);
            ASSERT_EQ(got, expected->first);
            ASSERT_EQ((Value{value, tag}), expected->second);
        } else if (mode == 3) {
            ASSERT_EQ(r, 0);
        } else {
            ASSERT_EQ(r, 1);
            ASSERT_EQ(got, std::string(ks_, '\0'));
        }
    }

    void reopen(bool clean) {
        if (clean) {
            ASSERT_EQ(icb_->close(), 1);
        } else {
            icb_->abandon();  // as a program that stopped between two calls
        }
        // The old object is destroyed only after open returns, so it must have been closed or
        // abandoned before this line.
        icb_ = IndexControlBlock::open(env_, path_);
        ASSERT_TRUE(icb_);
        ASSERT_EQ(env_.kferr, clean ? kKfOk : kKfWasOpen);
    }

    void check_walks() {
        std::vector<std::pair<std::string, Value>> forward, backward;
        std::string key(ks_, '\0');
        std::uint16_t value;
        std::uint8_t tag;
        for (int r = icb_->first(reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag);
             r == 1; r = icb_->find(3, reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag)) {
            forward.push_back({key, {value, tag}});
        }
        // The walk also stops on an error; this tells that from the real end.
        ASSERT_EQ(env_.kferr, kKfOk);
        for (int r = icb_->last(reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag);
             r == 1 && key != std::string(ks_, '\0');
             r = icb_->find(4, reinterpret_cast<std::uint8_t*>(key.data()), &value, &tag)) {
            backward.insert(backward.begin(), {key, {value, tag}});
        }
        std::vector<std::pair<std::string, Value>> expected(model_.begin(), model_.end());
        // Guards against a pass on a nearly empty index. Adds come three times as often as
        // deletes, so about three quarters of the 3000 ids end up live.
        ASSERT_GT(expected.size(), 500u);
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(icb_->close(), 1);
    }

    // Members are destroyed in reverse order, so the index goes before the environment it uses and
    // the directory that holds its file.
    testsupport::TempSiteRoot site_;
    KfEnv env_;
    std::filesystem::path path_;
    std::size_t ks_;
    std::mt19937 rng_;
    std::unique_ptr<IndexControlBlock> icb_;
    std::map<std::string, Value> model_;
};

TEST(BtreeModel, RandomOperationsMatchAnOrderedMap) {
    const std::uint32_t seed = 20240611;
    std::printf("model seed %u\n", seed);
    struct Case {
        std::uint16_t key_size;
        std::size_t page_cache;  // 0: every node read from the file
    };
    for (Case c : {Case{13, 1 << 20}, Case{22, 1 << 20}, Case{32, 1 << 20}, Case{22, 0}}) {
        SCOPED_TRACE("key size " + std::to_string(c.key_size) + ", page cache " + std::to_string(c.page_cache));
        // Both runs with 22-byte keys get the same seed and so the same operations, once with the
        // page cache and once without.
        ModelRun run(c.key_size, seed + c.key_size, c.page_cache);
        run.run(30000);
    }
}

}  // namespace
}  // namespace pos::kdb
