// The index routines under their given names, over the control block's members.
#include "common/keyeddb/btree_index.h"

namespace pos::kdb {

// Seven is the most that fits: 6 + 7 x 35 = 251 bytes of the 256, while an eighth entry would need
// 286.
int crfile(KfEnv& env, const std::filesystem::path& path, std::uint16_t /*key_size*/, std::uint16_t expected_keys) {
    // The key size argument is not used: every index this routine makes has 32-byte keys, 7 to
    // a node.
    return IndexControlBlock::create(env, path, kMaxKeySize, 7, expected_keys);
}

int crfile(const std::filesystem::path& path, std::uint16_t key_size, std::uint16_t expected_keys) {
    return crfile(default_kf_env(), path, key_size, expected_keys);
}

// The caller owns the returned index and gives it back through clfile; null means that the open
// failed.
IndexControlBlock* opfile(KfEnv& env, const std::filesystem::path& path) {
    return IndexControlBlock::open(env, path).release();
}

IndexControlBlock* opfile(const std::filesystem::path& path) { return opfile(default_kf_env(), path); }

// Deletes the index only after a successful close. On 0 the pointer is still the caller's and
// still valid, so clfile can be called again.
int clfile(IndexControlBlock* index) {
    if (!index) return 0;
    if (index->close() != 1) return 0;
    delete index;
    return 1;
}

// A null index gives 0, the same answer as a key not found, and leaves kferr as it was; the
// routines below do likewise.
int findkey(IndexControlBlock* index, int mode, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    return index ? index->find(mode, key, value, tag) : 0;
}

int firstkey(IndexControlBlock* index, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    return index ? index->first(key, value, tag) : 0;
}

int lastkey(IndexControlBlock* index, std::uint8_t* key, std::uint16_t* value, std::uint8_t* tag) {
    return index ? index->last(key, value, tag) : 0;
}

int addkey(IndexControlBlock* index, const std::uint8_t* key, std::uint16_t value, std::uint8_t tag) {
    return index ? index->add(key, value, tag) : 0;
}

int modkey(IndexControlBlock* index, const std::uint8_t* key, std::uint16_t value, std::uint8_t tag) {
    return index ? index->modify(key, value, tag) : 0;
}

// The entry is marked deleted, not taken out, so walk_entries still shows it.
int delkey(IndexControlBlock* index, const std::uint8_t* key) { return index ? index->remove(key) : 0; }

}  // namespace pos::kdb
