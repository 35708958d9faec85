// Index files byte for byte: a new index, the open flag, and the split of a full leaf into two
// leaves under a new root. Expected pages are written out from the layout table: header (root,
// key size, maximum, map pages, open flag), map page bits from the top of each byte, and nodes
// (leaf flag, next, previous, count, entries of key + tag + value).
#include <gtest/gtest.h>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/tests/keyed_test_util.h"

namespace pos::kdb {

namespace {

using testing::as_vector;
using testing::bytes;
using testing::file_bytes;
using testing::padded;
using testing::Page;
using testing::page_at;

TEST(BtreeLayout, NewIndexIsHeaderMapAndSentinelLeaf) {
    struct Case {
        std::uint16_t expected_keys;
        std::uint16_t root;
        std::uint16_t pages;
        std::uint8_t first_map_byte;
    };
    // p = n / 2048 + 1; the root follows the map at block 2p + 3; bits for header, map, root.
    for (Case c : {Case{0, 5, 1, 0xE0}, Case{2047, 5, 1, 0xE0}, Case{2048, 7, 2, 0xF0}, Case{4096, 9, 3, 0xF8}}) {
        SCOPED_TRACE(c.expected_keys);
        testsupport::TempSiteRoot site;
        auto path = site.path() / "T.XXX";
        KfEnv env;
        ASSERT_EQ(crfile(env, path, 22, c.expected_keys), 1);
        auto file = file_bytes(path);
        ASSERT_EQ(file.size(), 256u * (c.pages + 2));
        EXPECT_EQ(page_at(file, 1), as_vector(Page().u16(0, c.root).u16(2, 32).u16(4, 7).u16(6, c.pages).u16(8, 0)));
        EXPECT_EQ(page_at(file, 3), as_vector(Page().u8(0, c.first_map_byte)));
        for (std::uint16_t k = 1; k < c.pages; ++k) EXPECT_EQ(page_at(file, 3 + 2 * k), as_vector(Page()));
        // Leaf, no links, one entry: 32 zero key bytes, tag 0, value 0.
        EXPECT_EQ(page_at(file, c.root), as_vector(Page().u8(0, 0xFF).u8(5, 1)));
    }
}

TEST(BtreeLayout, CreateRefusesAnExistingFileAndLeavesIt) {
    testsupport::TempSiteRoot site;
    auto path = site.write("T.XXX", "not an index");
    KfEnv env;
    EXPECT_EQ(crfile(env, path, 32, 0), 0);
    EXPECT_EQ(env.kferr, kKfCannotOpen);
    EXPECT_EQ(site.read("T.XXX"), "not an index");
}

TEST(BtreeLayout, OpenSetsTheFlagAndCloseClearsIt) {
    testsupport::TempSiteRoot site;
    auto path = site.path() / "T.XXX";
    KfEnv env;
    ASSERT_EQ(crfile(env, path, 32, 0), 1);
    IndexControlBlock* icb = opfile(env, path);
    ASSERT_NE(icb, nullptr);
    EXPECT_EQ(env.kferr, kKfOk);
    EXPECT_EQ(page_at(file_bytes(path), 1), as_vector(Page().u16(0, 5).u16(2, 32).u16(4, 7).u16(6, 1).u16(8, 1)));
    std::uint8_t key[32];
    std::uint16_t value = 9;
    std::uint8_t tag = 9;
    EXPECT_EQ(firstkey(icb, key, &value, &tag), 0);  // an empty index
    ASSERT_EQ(clfile(icb), 1);
    EXPECT_EQ(page_at(file_bytes(path), 1), as_vector(Page().u16(0, 5).u16(2, 32).u16(4, 7).u16(6, 1).u16(8, 0)));
}

// Key i of the split example: "K" and a digit, blank padded to 32; value 100 + i.
std::string key32(int i) { return padded("K" + std::to_string(i), 32); }

Page& entry(Page& p, int slot, const std::string& key, std::uint8_t tag, std::uint16_t value) {
    std::size_t at = 6 + (slot - 1) * 35;
    return p.text(at, key).u8(at + 32, tag).u16(at + 33, value);
}

TEST(BtreeLayout, EighthEntrySplitsTheLeafUnderANewRoot) {
    // Six keys and the sentinel fill the root leaf (7 entries, the maximum for 32-byte keys).
    // The eighth entry splits it: the old leaf keeps its first 3 entries, 4 when the new key's
    // search position lies after entry 3; the rest move to the new leaf at block 7, and the new
    // key goes to the half where it sorts. The new root at block 9 holds the sentinel (old leaf)
    // and the new leaf's first key.
    struct Case {
        std::vector<int> existing;
        int new_key;
        std::vector<int> old_leaf;  // after the sentinel
        std::vector<int> new_leaf;
    };
    const Case cases[] = {
        {{2, 3, 4, 5, 6, 7}, 1, {1, 2, 3}, {4, 5, 6, 7}},     // position 1: keep 3
        {{2, 3, 5, 6, 7, 9}, 4, {2, 3, 4}, {5, 6, 7, 9}},     // position 3: keep 3
        {{2, 3, 4, 6, 7, 9}, 5, {2, 3, 4, 5}, {6, 7, 9}},     // position 4: keep 4, new key stays
        {{2, 3, 4, 5, 6, 7}, 8, {2, 3, 4}, {5, 6, 7, 8}},     // position 7: keep 4, new key moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.new_key);
        testsupport::TempSiteRoot site;
        auto path = site.path() / "T.XXX";
        KfEnv env;
        ASSERT_EQ(crfile(env, path, 32, 0), 1);
        IndexControlBlock* icb = opfile(env, path);
        ASSERT_NE(icb, nullptr);
        for (int k : c.existing) ASSERT_EQ(addkey(icb, bytes(key32(k)), static_cast<std::uint16_t>(100 + k), 0), 1);
        EXPECT_EQ(icb->root(), 5);
        ASSERT_EQ(addkey(icb, bytes(key32(c.new_key)), static_cast<std::uint16_t>(100 + c.new_key), 0), 1);
        ASSERT_EQ(clfile(icb), 1);

        Page old_leaf, new_leaf, root;
        old_leaf.u8(0, 0xFF).u16(1, 7).u16(3, 0).u8(5, static_cast<std::uint8_t>(c.old_leaf.size() + 1));
        for (std::size_t i = 0; i < c.old_leaf.size(); ++i) {
            entry(old_leaf, static_cast<int>(i) + 2, key32(c.old_leaf[i]), 0, static_cast<std::uint16_t>(100 + c.old_leaf[i]));
        }
        new_leaf.u8(0, 0xFF).u16(1, 0).u16(3, 5).u8(5, static_cast<std::uint8_t>(c.new_leaf.size()));
        for (std::size_t i = 0; i < c.new_leaf.size(); ++i) {
            entry(new_leaf, static_cast<int>(i) + 1, key32(c.new_leaf[i]), 0, static_cast<std::uint16_t>(100 + c.new_leaf[i]));
        }
        root.u8(0, 0x00).u16(1, 0).u16(3, 0).u8(5, 2);
        entry(root, 1, std::string(32, '\0'), 0, 5);
        entry(root, 2, key32(c.new_leaf[0]), 0, 7);

        auto file = file_bytes(path);
        ASSERT_EQ(file.size(), 256u * 5);
        EXPECT_EQ(page_at(file, 1), as_vector(Page().u16(0, 9).u16(2, 32).u16(4, 7).u16(6, 1).u16(8, 0)));
        EXPECT_EQ(page_at(file, 3), as_vector(Page().u8(0, 0xF8)));  // blocks 1, 3, 5, 7, 9
        EXPECT_EQ(page_at(file, 5), as_vector(old_leaf));
        EXPECT_EQ(page_at(file, 7), as_vector(new_leaf));
        EXPECT_EQ(page_at(file, 9), as_vector(root));
    }
}

TEST(BtreeLayout, ChangesReachTheFileWhenEachOperationEnds) {
    // Nothing waits in the cache for the close: after each call the file holds the change.
    testsupport::TempSiteRoot site;
    auto path = site.path() / "T.XXX";
    KfEnv env;
    ASSERT_EQ(crfile(env, path, 32, 0), 1);
    IndexControlBlock* icb = opfile(env, path);
    ASSERT_NE(icb, nullptr);
    ASSERT_EQ(addkey(icb, bytes(key32(1)), 0x1234, 7), 1);
    Page leaf;
    leaf.u8(0, 0xFF).u8(5, 2);
    entry(leaf, 2, key32(1), 7, 0x1234);
    EXPECT_EQ(page_at(file_bytes(path), 5), as_vector(leaf));
    ASSERT_EQ(delkey(icb, bytes(key32(1))), 1);
    Page deleted;
    deleted.u8(0, 0xFF).u8(5, 2);
    entry(deleted, 2, key32(1), 0xFF, 0);
    EXPECT_EQ(page_at(file_bytes(path), 5), as_vector(deleted));
    // Adding the key again takes back its entry.
    ASSERT_EQ(addkey(icb, bytes(key32(1)), 0x0042, 3), 1);
    Page again;
    again.u8(0, 0xFF).u8(5, 2);
    entry(again, 2, key32(1), 3, 0x0042);
    EXPECT_EQ(page_at(file_bytes(path), 5), as_vector(again));
    ASSERT_EQ(clfile(icb), 1);
}

}  // namespace
}  // namespace pos::kdb
