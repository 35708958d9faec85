// The record service's start-up step (the terminal records and the token record) and its part of
// posting (order data into item records).
#include <cstdio>
#include <cstring>

#include "fileserver/business/records/record_service.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

using platform::put_i32;

}  // namespace

// Writes an empty token record (key "21000", zeros after the key) to the shared slot, then sees
// that each number from 1 to kTokens has a terminal record, such as "21007" for 7. A terminal
// record whose key is live (tag 0) is left as it stands, so a restart keeps its contents; the
// token record is reset each time.
void RecordService::init_tokens() {
    queues::ServerContext& ctx = s_.ctx;
    std::uint8_t* record = s_.record;
    std::memset(record, 0, kRecordBytes);
    std::memset(record, ' ', kKeyBytes);
    std::memcpy(record, "21000", 5);
    access_shared_record_slot(s_, 'W', kMemorySlotTokens, record);
    // The shared slot is written before this return, so the token record is set even without a
    // keyed data base.
    if (!ctx.keyed || ctx.db_mode == 0) return;
    std::memset(record + kKeyBytes, ' ', kRecordBytes - kKeyBytes);
    for (int t = 1; t <= kTokens; ++t) {
        char key[kKeyBytes + 1];
        std::snprintf(key, sizeof key, "21%03d", t);
        std::memset(record, ' ', kKeyBytes);
        std::memcpy(record, key, 5);
        std::uint8_t probe[32];
        std::memset(probe, ' ', sizeof probe);
        std::memcpy(probe, record, kKeyBytes);
        std::uint16_t n = 0;
        std::uint8_t tag = 0;
        std::uint8_t found = 0;
        int status = 0;
        if (!ctx.keyed->cfind(1, 1, probe, &n, &tag, &found)) {
            std::uint8_t flag = 0;
            // When no record can be had, or its number is 0, this terminal is passed over and the
            // loop goes on with the next.
            if (!ctx.keyed->cgetr(ctx.pos_r_fcb, &n, &flag) || n == 0) continue;
            ctx.keyed->caddk(1, probe, n, 0, &status);
            ctx.keyed->cwtbk(ctx.pos_r_fcb, n, record, &status);
        } else if (tag == 0) {
            continue;
        } else if (tag == kdb::kDeletedTag) {
            // A dead key's record was given back: it gets a record of its own again.
            std::uint8_t allocated = 0;
            ctx.keyed->cckrc(ctx.pos_r_fcb, n, &allocated);
            if (!allocated) {
                std::uint8_t flag = 0;
                if (!ctx.keyed->cgetr(ctx.pos_r_fcb, &n, &flag) || n == 0) continue;
            }
            std::uint8_t done = 0;
            ctx.keyed->cmdky(1, probe, n, 0, &done);
            ctx.keyed->cwtbk(ctx.pos_r_fcb, n, record, &status);
        } else {
            ctx.keyed->cwtbk(ctx.pos_r_fcb, n, record, &status);
        }
    }
    int status = 0;
    ctx.keyed->csync(&status);
}

// Takes only lines with '1' in byte 8, 't' or 'T' in byte 79 and no '1' in byte 80. A 't' copies
// order header fields into the item record; a 'T' blanks bytes 70 to 93 and zeroes the number at
// 214.
void RecordService::update_item_from_transaction(const std::uint8_t* t) {
    queues::ServerContext& ctx = s_.ctx;
    if (t[8] != '1' || (t[79] != 't' && t[79] != 'T') || t[80] == '1') return;
    const bool kind1 = t[79] == 't';
    std::uint8_t key[kKeyBytes];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "12", 2);
    char code[5];
    std::memcpy(code, t + 64, 5);
    int lead = 0;
    while (lead < 5 && code[lead] == ' ') ++lead;
    // Only leading blanks are dropped: "  34 " gives the key "1234", its last blank merging with
    // the padding. An all-blank code leaves just "12".
    std::memcpy(key + 2, code + lead, static_cast<std::size_t>(5 - lead));
    // The lookup must succeed first: the code below changes the record in s_.record and writes it
    // back under s_.current_record.
    if (send_sbase_record(key, 9, 0) != 0) return;
    std::uint8_t* item = s_.record;
    const std::uint8_t* h = ctx.posting_header();
    if (kind1) {
        std::memcpy(item + 70, h + 32, 3);
        std::memcpy(item + 73, h + 75, 5);
        std::memcpy(item + 82, h + 5, 6);
        std::memcpy(item + 88, h + 0, 4);
        std::memcpy(item + 214, item + 118, 4);
    } else {
        std::memset(item + 70, ' ', 24);
        put_i32(item + 214, 0);
    }
    const char* fcb = ctx.db_mode == 3 ? ctx.sku_fcb : ctx.pos_r_fcb;
    std::uint8_t allocated = 0;
    ctx.keyed->cckrc(fcb, s_.current_record, &allocated);
    // A record that is no longer allocated is not written; the change then stays in s_.record
    // alone.
    if (!allocated) return;
    int status = 0;
    ctx.keyed->cwrbk(fcb, s_.current_record, item, &status);
}

}  // namespace pos::biz
