/*
 * Serves single records of the keyed data base to terminals and takes their writes. A read picks
 * its source by key prefix (memory slots, the fuel pump routine or the index and its data file)
 * and leaves the record in shared storage before replying. A write is checked against the index
 * first, then handled by kind, and only then stored. The two directions meet in the pending list:
 * a write of an employee record can queue an entry that a later dated read applies. reset() has to
 * run before either, because it sets the employee template they compare with.
 */
#include "fileserver/business/records/record_service.h"

#include <cstdio>
#include <cstring>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/plu_file.h"
#include "platform/byte_order.h"
#include "common/frames/little_endian.h"

namespace pos::biz {

namespace {

constexpr const char* kReceivePrefix = "[receive_sbase_record] ";

using platform::get_i32;
using platform::put_i32;

bool starts(const std::uint8_t* key, const char* text) { return std::memcmp(key, text, std::strlen(text)) == 0; }

// Gives -1 when a character is not a digit, so a malformed terminal number matches no terminal
// address and no token.
int digits(const std::uint8_t* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "19" + any employee + 12 blanks + "0002".
bool matches_template(const BizShared& s, const std::uint8_t* key) {
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
        if (i >= 2 && i <= 5) continue;
        if (key[i] != static_cast<std::uint8_t>(s.employee_template[i])) return false;
    }
    return true;
}

bool is_terminal_address(int a) { return a >= 4 && a <= 32; }

}  // namespace

// The template is exactly the 22 key characters, copied without a terminating zero, so it may only
// be compared by length. Entries still pending are dropped.
void RecordService::reset() {
    s_.pending.count = 0;
    std::memcpy(s_.employee_template, "19xxxx            0002", kKeyBytes);
}

// Pads the key with blanks to the 32-byte probe used for index calls. True means only that the
// index has the key: a deleted one is found too, so callers must look at the tag.
bool RecordService::find(int slot, int mode, const std::uint8_t* key, std::uint16_t* n, std::uint8_t* tag) {
    if (!s_.ctx.keyed) return false;
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key, kKeyBytes);
    std::uint8_t found = 0;
    return s_.ctx.keyed->cfind(slot, mode, probe, n, tag, &found) != 0;
}

void RecordService::send_not_found() {
    std::uint8_t reply[6] = {sbase_reply::kMarker};
    frames::put_u16(reply + sbase_reply::kStatus, 1);
    frames::put_u16(reply + sbase_reply::kLength, sbase_reply::kNotFoundLength);
    reply[5] = ':';
    send_message_to_terminal(s_, s_.ctx.requesting_address, reply, sizeof reply);
}

// ---- function 2 ----

int RecordService::send_sbase_record(const std::uint8_t* key, int mode, std::uint16_t read_status) {
    queues::ServerContext& ctx = s_.ctx;
    // Records served from memory have no number, so the reply carries this 0 for them.
    s_.current_record = 0;
    std::memcpy(s_.key, key, kKeyBytes);
    std::uint8_t* record = s_.record;
    const char* fcb = ctx.pos_r_fcb;
    int status = 1;
    // Until the pump list is loaded, the answer is status 3 with date and time: 5 header bytes, 6
    // + 6 characters and the closing ':' make 18.
    if (starts(key, "009991") && !s_.later.fuel_pump_list_loaded()) {
        set_date_time_fields(s_);
        std::uint8_t reply[sbase_reply::kPumpDateLength] = {sbase_reply::kMarker};
        frames::put_u16(reply + sbase_reply::kStatus, 3);
        frames::put_u16(reply + sbase_reply::kLength, sbase_reply::kPumpDateLength);
        std::memcpy(reply + 5, ctx.clock.date, 6);
        std::memcpy(reply + 11, ctx.clock.time, 6);
        reply[17] = ':';
        if (mode != 9) send_message_to_terminal(s_, ctx.requesting_address, reply, sizeof reply);
        return 1;
    }
    if (starts(key, "009991") || starts(key, "009992")) {
        access_shared_record_slot(s_, 'R', kMemorySlotPumpList, record);
        status = 0;
    } else if (starts(key, "21000")) {
        access_shared_record_slot(s_, 'R', kMemorySlotTokens, record);
        status = 0;
    } else if (starts(key, "20")) {
        s_.later.serve_fuel_pump_list(key, mode);
        return 1;
    } else {
        const bool sku = ctx.db_mode == 3 && starts(key, "12");
        const int slot = sku ? 3 : 1;
        if (sku) fcb = ctx.sku_fcb;
        std::uint16_t n = 0;
        std::uint8_t tag = 0;
        int read = 1;
        if (find(slot, mode >= 1 && mode <= 4 ? mode : 1, key, &n, &tag) && tag != kdb::kDeletedTag && ctx.keyed) {
            ctx.keyed->crdbk(fcb, n, record, &read);
        }
        // A deletion writes the record back with a zero first byte, so such a record counts as not
        // found even when the read succeeds.
        if (read != 0 || record[0] == 0) {
            if (mode != 9) send_not_found();
            return 1;
        }
        // Tag 9 marks an alternate key, whose 12 characters after the prefix must still stand at
        // byte 106 of the record.
        if (tag == 9 && std::memcmp(key + 2, record + rec::kAlternateKeyText, rec::kAlternateKeyLength) != 0) {
            // The record number was taken by another record since: the alternate key is dead.
            std::uint8_t probe[32];
            std::memset(probe, ' ', sizeof probe);
            std::memcpy(probe, key, kKeyBytes);
            std::uint8_t done = 0;
            ctx.keyed->cmdky(slot, probe, n, kdb::kDeletedTag, &done);
            if (mode != 9) send_not_found();
            return 1;
        }
        s_.current_record = n;
        s_.key_tag = tag;
        status = 0;
    }

    std::uint8_t reply[sbase_reply::kDatedLength] = {sbase_reply::kMarker};
    std::uint16_t length = sbase_reply::kRecordLength;
    std::uint8_t* date_text = reply + sbase_reply::kData + kRecordBytes + 2;
    std::memset(date_text, '?', 16);
    if (mode == 5) {
        set_date_time_fields(s_);
        std::memcpy(date_text, ctx.clock.date_text, 16);
        length = sbase_reply::kDatedLength;
        // Applied before the record is copied into the reply, so the terminal receives the changed
        // words.
        if (s_.pending.count > 0 && matches_template(s_, record)) {
            bool unwritten = false;
            process_pending(record, fcb, &unwritten);
            if (unwritten) return status;
        }
    }
    if (mode == 9) return status;
    if (starts(record, "12") && frames::get_u16(record + rec::kItemKind) == 71) {
        // The price comes from the item's PLU pointer record, in the reply only.
        std::uint8_t plu_key[kKeyBytes];
        std::memset(plu_key, ' ', sizeof plu_key);
        std::memcpy(plu_key, "18", 2);
        std::memcpy(plu_key + 2, record + rec::kItemPluCode, 5);
        std::uint16_t n = 0;
        std::uint8_t tag = 0;
        int read = 1;
        if (find(1, 1, plu_key, &n, &tag) && tag != kdb::kDeletedTag) ctx.keyed->crdbk(ctx.pos_r_fcb, n, s_.record2, &read);
        if (read == 0) {
            std::memcpy(reply + sbase_reply::kData, record, kRecordBytes);
            // The reply's price is the "18" record's price times ten: 125 there goes out as 1250.
            // When that record is missing or unreadable, the item goes out with its own stored
            // price.
            put_i32(reply + sbase_reply::kData + rec::kItemPrice, get_i32(s_.record2 + rec::kPluPrice) * 10);
            // Keeps the general copy below from putting the stored price back over the new one.
            record = nullptr;
        }
    }
    frames::put_u16(reply + sbase_reply::kStatus, read_status);
    frames::put_u16(reply + sbase_reply::kLength, length);
    if (record) std::memcpy(reply + sbase_reply::kData, record, kRecordBytes);
    frames::put_u16(reply + sbase_reply::kData + kRecordBytes, s_.current_record);
    send_message_to_terminal(s_, ctx.requesting_address, reply, length);
    return status;
}

// Applies the queued entries of this employee by turning a positive word negative, then writes the
// record back. It relies on the shared current record being the number of the record passed in.
void RecordService::process_pending(std::uint8_t* record, const char* fcb, bool* unwritten) {
    PendingAccountabilityList& list = s_.pending;
    for (int i = 0; i < list.count; ++i) {
        PendingEntry& e = list.entries[static_cast<std::size_t>(i)];
        if (std::memcmp(e.employee, record + 2, 4) != 0) continue;
        // Byte 3 gives j = 68, the word at 20 + 136 = 156. The check below admits j from 0 to 117,
        // the last word that fits in 256 bytes.
        const int j = e.byte + 65;
        std::uint8_t* word = record + rec::kAccountabilityWords + 2 * j;
        if (j >= 0 && rec::kAccountabilityWords + 2 * static_cast<std::size_t>(j) + 1 < kRecordBytes) {
            std::int16_t v = frames::get_i16(word);
            // A word that is already negative stays so; two entries for the same word do not flip
            // it back.
            if (v > 0) frames::put_i16(word, static_cast<std::int16_t>(-v));
        }
        // Zero marks the entry as used. The pass below closes the gaps, keeping entries whose byte
        // is above 0 in their order.
        e.byte = 0;
    }
    int kept = 0;
    for (int i = 0; i < list.count; ++i) {
        if (list.entries[static_cast<std::size_t>(i)].byte > 0) list.entries[static_cast<std::size_t>(kept++)] = list.entries[static_cast<std::size_t>(i)];
    }
    list.count = kept;
    std::uint8_t allocated = 0;
    // The number is checked again before writing, since a freed record must not be filled.
    s_.ctx.keyed->cckrc(fcb, s_.current_record, &allocated);
    if (!allocated) {
        *unwritten = true;
        return;
    }
    int status = 0;
    s_.ctx.keyed->cwrbk(fcb, s_.current_record, record, &status);
}

// ---- function 9 ----

bool RecordService::sender_may_write_token(int terminal) const {
    const int addr = s_.ctx.requesting_address;
    return !is_terminal_address(addr) || addr == terminal;
}

// Reads the record from the file and compares its own text with the key, because an index entry
// can outlive its record. An alternate key is compared by prefix and the 12 characters at byte
// 106, a primary key over its full length.
bool RecordService::record_holds_key(const char* fcb, std::uint16_t n, const std::uint8_t* key, std::uint8_t tag) {
    std::uint8_t stored[kRecordBytes];
    int status = 1;
    s_.ctx.keyed->crdbk(fcb, n, stored, &status);
    if (status != 0) return false;
    if (tag == 9) {
        return std::memcmp(stored, key, 2) == 0 &&
               std::memcmp(stored + rec::kAlternateKeyText, key + 2, rec::kAlternateKeyLength) == 0;
    }
    return std::memcmp(stored, key, kKeyBytes) == 0;
}

// Changes the token in memory only. Terminal 4 has its word at 22 + 6 = 28; a number outside 1 to
// kTokens is ignored and still gives 0.
int RecordService::store_token(int terminal, std::uint16_t value) {
    if (terminal >= 1 && terminal <= kTokens) {
        frames::put_u16(s_.slot_tokens + rec::kTokens + 2 * static_cast<std::size_t>(terminal - 1), value);
    }
    return 0;
}

int RecordService::receive_sbase_record() {
    queues::ServerContext& ctx = s_.ctx;
    const std::uint8_t* payload = ctx.message + 8;
    // The length must be exactly 266: 8 header bytes, the 256-byte record and its 2-byte number.
    if (frames::get_u16(ctx.message + 6) != kRecordBytes + 2 + 8 || !ctx.keyed) return 1;
    std::uint8_t record[kRecordBytes];
    std::memcpy(record, payload, kRecordBytes);
    std::int32_t r = frames::get_i16(payload + kRecordBytes);
    const bool sku = ctx.db_mode == 3 && starts(record, "12");
    const int slot = sku ? 3 : 1;
    const char* fcb = sku ? ctx.sku_fcb : ctx.pos_r_fcb;
    char line[128];

    std::uint16_t f = 0;
    std::uint8_t tag = 0;
    const bool present = find(slot, 1, record, &f, &tag);
    // From here r decides the action: 0 stores by key, the index's number replaces, its negative
    // deletes. If the index says 120, then 120 replaces and -120 deletes, while 95 is reported and
    // becomes 0, and -95 is refused. A key not in the index makes r 0 whatever was sent.
    if (!present) {
        r = 0;
    } else if (r != 0 && r != f && r != -static_cast<std::int32_t>(f)) {
        std::snprintf(line, sizeof line, "Bad record no.  Rcv %06d  s/b %06d", static_cast<int>(r), static_cast<int>(f));
        if (ctx.status) ctx.status->display_pane_text(line);
        if (r < 0) return 1;
        r = 0;
    }
    if (r != 0 && (tag == kdb::kDeletedTag || !record_holds_key(fcb, f, record, tag))) {
        // Replacing or deleting a record that does not hold the key would overwrite another
        // record, or free it.
        std::snprintf(line, sizeof line, "%sRecord %d does not hold key %22.22s", kReceivePrefix, static_cast<int>(f),
                      reinterpret_cast<const char*>(record));
        ctx.log(line);
        return 1;
    }

    // Command 1 sets all notice flags to '1', and 2 to 30 set a single flag to '0', command 7 the
    // one at index 6. The command is then zeroed so that it is not stored with the record.
    if (starts(record, "0088")) {
        const std::uint16_t command = frames::get_u16(record + rec::kReloadCommand);
        if (command == 1) {
            std::memset(ctx.notice_flags, '1', sizeof ctx.notice_flags);
        } else if (command >= 2 && command <= 30) {
            ctx.notice_flags[command - 1] = '0';
        }
        frames::put_u16(record + rec::kReloadCommand, 0);
    }

    if (starts(record, "21")) {
        int terminal = digits(record + 2, 3);
        std::uint16_t value = 0;
        // "21000" followed by three digits addresses a token, not a record: "21000007" sets token
        // 7 from the word at byte 8, and nothing is written to the file.
        if (terminal == 0) {
            terminal = digits(record + 5, 3);
            value = frames::get_u16(record + rec::kTokenClearValue);
            if (!sender_may_write_token(terminal)) {
                std::snprintf(line, sizeof line, "%sToken %d refused to terminal %d", kReceivePrefix, terminal,
                              ctx.requesting_address);
                ctx.log(line);
                return 1;
            }
            return store_token(terminal, value);
        }
        if (!sender_may_write_token(terminal)) {
            std::snprintf(line, sizeof line, "%sRecord %22.22s refused to terminal %d", kReceivePrefix,
                          reinterpret_cast<const char*>(record), ctx.requesting_address);
            ctx.log(line);
            return 1;
        }
        if (terminal >= 1) {
            // A terminal record cannot be deleted this way. On a replacement the token in memory
            // follows only after the file write has succeeded, so a failed write leaves it alone.
            if (r < 0) return 1;
            if (r > 0) {
                int status = 1;
                ctx.keyed->cwrbk(ctx.pos_r_fcb, static_cast<std::uint16_t>(r), record, &status);
                if (status != 0) return 1;
                return store_token(terminal, frames::get_u16(record + rec::kStatusWord));
            }
        }
    }
    return store_record(record, r, slot, fcb);
}

// Stores a checked record. The index is settled first, because the steps after it need the final
// positive record number in r.
int RecordService::store_record(std::uint8_t* record, std::int32_t r, int slot, const char* fcb) {
    queues::ServerContext& ctx = s_.ctx;
    if (starts(record, "18")) queues::remove_plu_file(ctx);
    if (matches_template(s_, record)) {
        // The request is queued for the next mode 5 read of this employee. When the list is full
        // the entry is dropped and the record is still stored, with the request words zeroed
        // either way.
        if (frames::get_u16(record + rec::kAccountabilityWord) == 2 && s_.pending.count < kPendingMax) {
            PendingEntry& e = s_.pending.entries[static_cast<std::size_t>(s_.pending.count++)];
            std::memcpy(e.employee, record + 2, 4);
            e.byte = static_cast<std::int8_t>(record[rec::kAccountabilityByte]);
        }
        frames::put_u16(record + rec::kAccountabilityClear, 0);
        frames::put_u16(record + rec::kAccountabilityWord, 0);
    }
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, record, kKeyBytes);
    bool added = false;
    if (r == 0) {
        // New keys must be printable ASCII, 0x20 to 0x7E; this runs before a record number is
        // taken.
        for (std::size_t i = 0; i < kKeyBytes; ++i) {
            if (record[i] < 0x20 || record[i] > 0x7E) return 1;
        }
        std::uint16_t f = 0;
        std::uint8_t tag = 0;
        if (find(slot, 1, record, &f, &tag) && tag != kdb::kDeletedTag) {
            std::uint8_t done = 0;
            ctx.keyed->cmdky(slot, probe, f, 0, &done);
            r = f;
        } else {
            // A new record, also for a key that was deleted: its old record may belong to
            // another key by now.
            std::uint16_t n = 0;
            std::uint8_t flag = 0;
            if (!ctx.keyed->cgetr(fcb, &n, &flag) || n == 0) return 1;
            int status = 1;
            ctx.keyed->caddk(slot, probe, n, 0, &status);
            // A deleted key is still in the index, so when adding fails the existing entry is
            // given the new number and a live tag.
            if (status != 0) {
                std::uint8_t done = 0;
                ctx.keyed->cmdky(slot, probe, n, 0, &done);
            }
            r = n;
            added = true;
        }
    } else if (r < 0) {
        // The key stays in the index with the deleted tag, and the write below still runs to put
        // the zero first byte on file.
        r = -r;
        ctx.keyed->cgivr(fcb, static_cast<std::uint16_t>(r));
        std::uint8_t done = 0;
        ctx.keyed->cmdky(slot, probe, static_cast<std::uint16_t>(r), kdb::kDeletedTag, &done);
        record[0] = 0;
    }
    if (record[rec::kAlternateMark] == rec::kAlternateRequest) {
        // Cleared before the write; otherwise the stored record would carry the request and repeat
        // it when written back.
        record[rec::kAlternateMark] = 0;
        std::uint8_t alt[32];
        std::memset(alt, ' ', sizeof alt);
        std::memcpy(alt, record, 2);
        std::memcpy(alt + 2, record + rec::kAlternateKeyText, rec::kAlternateKeyLength);
        int status = 1;
        ctx.keyed->caddk(slot, alt, static_cast<std::uint16_t>(r), 9, &status);
        if (status != 0) {
            std::uint8_t done = 0;
            ctx.keyed->cmdky(slot, alt, static_cast<std::uint16_t>(r), 9, &done);
        }
    }
    // An employee record as it stood before the write: the shift journal takes only a write that
    // changes it to a clock-out.
    std::uint8_t before[kRecordBytes];
    bool had_before = false;
    // Must be read before the write replaces it. An added record is left out, because its number
    // may still hold another key's data, and a deletion no longer starts with "19".
    if (fcb == ctx.pos_r_fcb && !added && r > 0 && starts(record, "19")) {
        int read = 1;
        ctx.keyed->crdbk(fcb, static_cast<std::uint16_t>(r), before, &read);
        had_before = read == 0;
    }
    int status = 1;
    ctx.keyed->cwrbk(fcb, static_cast<std::uint16_t>(r), record, &status);
    if (status != 0) {
        // A new record that was not written: its key would lead to whatever the record number
        // held before (another key's old record). The key and the number are given back.
        if (added) {
            std::uint8_t done = 0;
            ctx.keyed->cmdky(slot, probe, static_cast<std::uint16_t>(r), kdb::kDeletedTag, &done);
            ctx.keyed->cgivr(fcb, static_cast<std::uint16_t>(r));
        }
        return 1;
    }
    // Runs only after a successful write to POS-R, for records of every kind there, so the called
    // routine must pick out the employees itself.
    if (fcb == ctx.pos_r_fcb) s_.later.journal_employee_shift(had_before ? before : nullptr, record);
    return 0;
}

}  // namespace pos::biz
