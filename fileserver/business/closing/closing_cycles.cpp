/*
 * Walks the key index in order from the prefix "19" to the first key beyond it. A hit gives a
 * record number, through which the record is read, partly zeroed and written back, so a second
 * pass over cleared records changes nothing. A record that fails to read or write is left out of
 * the count and the walk goes on. Without a keyed data base the answer is 0.
 */
#include "fileserver/business/closing/closing_cycles.h"

#include <cstring>

#include "common/keyeddb/keyed_files.h"

namespace pos::biz {

namespace {

constexpr int kIndexSlot = 1;

// Accountability record: key columns 3-8 (bytes 2-7) and 19-22 (bytes 18-21).
constexpr std::size_t kKeyNumber = 2;
constexpr std::size_t kKeyNumberLen = 6;
constexpr std::size_t kKeyKind = 18;
constexpr std::size_t kClearedWord = 54;
constexpr std::size_t kClearedFrom = 60;
constexpr std::size_t kClearedTo = 138;

}  // namespace

int cycle_employee_accountability(queues::ServerContext& ctx) {
    if (!ctx.keyed) return 0;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "19", 2);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int cleared = 0;
    // Mode 2 may answer the key before the first "19" key: step on to it.
    int more = ctx.keyed->cfind(kIndexSlot, 2, key, &n, &tag, &found);
    while (more && std::memcmp(key, "19", 2) < 0) more = ctx.keyed->cfind(kIndexSlot, 3, key, &n, &tag, &found);
    for (; more && std::memcmp(key, "19", 2) == 0; more = ctx.keyed->cfind(kIndexSlot, 3, key, &n, &tag, &found)) {
        if (tag == kdb::kDeletedTag) continue;
        if (std::memcmp(key + kKeyNumber, "      ", kKeyNumberLen) == 0 || std::memcmp(key + kKeyKind, "0002", 4) != 0) {
            continue;
        }
        std::uint8_t record[256];
        int status = 1;
        ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
        if (status != 0) continue;
        // Both ends of the range are cleared: 138 - 60 + 1 = 79 bytes.
        std::memset(record + kClearedFrom, 0, kClearedTo - kClearedFrom + 1);
        std::memset(record + kClearedWord, 0, 2);
        ctx.keyed->cwrbk(ctx.pos_r_fcb, n, record, &status);
        if (status == 0) ++cleared;
    }
    return cleared;
}

}  // namespace pos::biz
