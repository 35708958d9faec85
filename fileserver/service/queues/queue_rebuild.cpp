/*
 * Brings the server's working state back from ORDER.QUE: the order index is made anew, record 1 is
 * repaired or created, and the remaining records are replayed in file order through the posting
 * code that live orders share. The replay reads from a copy of the file in memory, while the queue
 * object stays open beside it. Posting finds its place through the context (posting_state,
 * replay_header, next_free), so these must be kept in step with the record in hand.
 * load_queue_settings comes before the rebuild, since its closing settings and order counter go
 * into record 1. The terminal table is filled separately from the same keyed data base.
 */
#include "fileserver/service/queues/queue_rebuild.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/queue_salvage.h"

namespace pos::queues {

using namespace pos::kdb;

namespace {

constexpr std::size_t kRecord = oq::kRecordBytes;
constexpr std::size_t kDbRecord = 256;
constexpr char kBlank6[] = "      ";

// The low byte comes first: the bytes 0x10 0x27 give 0x2710, which is 10000.
std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads a POS-R record by its key (exact, live keys only). False when missing or unreadable.
bool read_pos_r(ServerContext& ctx, std::string_view key, std::uint8_t* record) {
    if (!ctx.keyed) return false;
    std::uint8_t probe[32];
    // Blanks fill the whole probe first, so a short key such as "001600" is looked up with
    // trailing blanks and not with stray stack bytes.
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, key.data(), key.size() < 22 ? key.size() : 22);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, probe, &n, &tag, &found) || tag == kDeletedTag) return false;
    // Starts as a failure, so the record counts as read only when crdbk sets it to 0.
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0;
}

// The fields of record 1 that come from the data base's file header record "001600".
void copy_file_header_fields(ServerContext& ctx, std::uint8_t* r1) {
    std::uint8_t db[kDbRecord];
    // Without this record the header fields stay as the caller left them and item_counts keeps its
    // value.
    if (!read_pos_r(ctx, "001600", db)) return;
    put_field_digits(r1, oq::kR1DbNumber, u16_at(db + 212));
    std::memcpy(r1 + oq::kR1DbText1.at, db + 22, oq::kR1DbText1.len);
    std::memcpy(r1 + oq::kR1DbText2.at, db + 32, oq::kR1DbText2.len);
    ctx.settings.item_counts = u16_at(db + 234) == 1;
}

// Needs ctx.clock to be current; rebuild_from_order_que refreshes it before record 1 is touched.
void stamp_creation(ServerContext& ctx, std::uint8_t* r1) {
    std::memcpy(r1 + oq::kR1Time.at, ctx.clock.time, 6);
    std::memcpy(r1 + oq::kR1Date.at, ctx.clock.date, 6);
}

// Writes only what is the same in a new and a repaired record 1, so the repair can call it without
// losing the day's own fields.
void put_fixed_texts(std::uint8_t* r1) {
    put_field_text(r1, oq::kR1Number, "0001");
    r1[4] = ' ';
    put_field_text(r1, oq::kR1Name, "ORDER   QUE");
    put_field_text(r1, oq::kR1Program, "DROVIK  EXE");
    set_line_end(r1);
}

void new_record_one(ServerContext& ctx, std::uint8_t* r1) {
    // The blank fill has to come first, because the steps after it write only their own fields.
    make_blank_record(r1);
    put_fixed_texts(r1);
    put_field_text(r1, oq::kR1State, "OPEN ");
    stamp_creation(ctx, r1);
    if (ctx.settings.closing_date_setting == 0) {
        put_field_text(r1, oq::kR1LastClosingDate, "010170");
    } else {
        std::memcpy(r1 + oq::kR1LastClosingDate.at, ctx.clock.date, 6);
    }
    put_field_digits(r1, oq::kR1ClosingTime, ctx.settings.closing_time);
    put_field_digits(r1, oq::kR1OrderCounter, ctx.order_number_counter);
    copy_file_header_fields(ctx, r1);
}

// A record 1 that holds 0x1A somewhere: its fill bytes become blanks and its fixed fields are
// written again; what it still holds of the day (closing stamp, order counter) is kept where it
// reads, and step 7 of the rebuild settles the rest.
void repair_record_one(ServerContext& ctx, std::uint8_t* r1) {
    // The loop stops short of the line end, which put_fixed_texts writes again.
    for (std::size_t i = 0; i < oq::kLineEnd; ++i)
        if (r1[i] == oq::kEmptyFill) r1[i] = ' ';
    put_fixed_texts(r1);
    // Time and date are replaced as a pair when either does not read, so that a stamp does not mix
    // two moments.
    if (!field_is_digits(r1, oq::kR1Time) || !field_is_digits(r1, oq::kR1Date)) stamp_creation(ctx, r1);
}

// Makes sure order.que exists with a header record that reads. The day's records are never
// given up for a bad header record.
bool settle_record_one(ServerContext& ctx, const std::filesystem::path& path) {
    QueueRecord r1;
    if (ctx.fs.exists(path)) {
        auto file = ctx.fs.open(path, platform::OpenMode::kReadWrite);
        long got = file ? file->read_at(0, r1, kRecord) : -1;
        long long size = file ? file->size() : -1;
        if (got == static_cast<long>(kRecord)) {
            // A full record 1 without the fill byte is accepted as it stands, and nothing is
            // written.
            if (std::memchr(r1, oq::kEmptyFill, kRecord) == nullptr) return true;
            repair_record_one(ctx, r1);
            if (file->write_at(0, r1, kRecord)) {
                ctx.show(kErrorText, "ORDER.QUE header record repaired");
                ctx.log("[rebuild_from_order_que] ORDER.QUE header record repaired");
                return true;
            }
        }
        // The handle is let go before the file is renamed or removed, which some platforms refuse
        // while it is open.
        file.reset();
        if (size > static_cast<long long>(kRecord)) {
            // Unreadable but holding more than a header: kept aside for the operator.
            std::filesystem::path aside = ctx.resolve(kOrderQueAsideName);
            // An older file under the aside name is removed to free the name for the rename, so
            // only the latest one is kept.
            ctx.fs.remove(aside);
            ctx.fs.rename(path, aside);
            ctx.show(kErrorText, "ORDER.QUE unreadable, moved to ORDERBAD.QUE");
            ctx.log("[rebuild_from_order_que] ORDER.QUE unreadable, moved to ORDERBAD.QUE");
        } else {
            ctx.fs.remove(path);
        }
    }
    if (!ctx.queue.create_order_file(path, ctx.queue.allocated)) return false;
    auto file = ctx.fs.open(path, platform::OpenMode::kReadWrite);
    if (!file) return false;
    new_record_one(ctx, r1);
    // The sync is part of the answer: the rebuild goes on only when the new header was both
    // written and flushed.
    return file->write_at(0, r1, kRecord) && file->sync();
}

// Step 7: the header record of the day's file, as the server runs with it.
void open_record_one(ServerContext& ctx) {
    QueueRecord r1;
    if (ctx.queue.read_order_que(1, r1) != 1) return;
    put_field_text(r1, oq::kR1State, "OPEN ");
    put_field_digits(r1, oq::kR1ClosingTime, ctx.settings.closing_time);
    // A single blank in the date is enough to replace the whole field.
    if (std::memchr(r1 + oq::kR1LastClosingDate.at, ' ', oq::kR1LastClosingDate.len) != nullptr) {
        put_field_text(r1, oq::kR1LastClosingDate, "010170");
    }
    std::memcpy(ctx.last_closing, r1 + oq::kR1LastClosing.at, oq::kR1LastClosing.len);
    // The last two characters are zeroed in the context's copy only; record 1 keeps what it held.
    ctx.last_closing[10] = ctx.last_closing[11] = '0';
    long counter = field_number(r1, oq::kR1OrderCounter);
    // Replaces the start value that load_queue_settings took from the data base. The counter must
    // lie from 1000 to 9998: 4321 is kept, while 9999 starts again at 1000.
    ctx.order_number_counter = counter < 1000 || counter > 9998 ? 1000 : static_cast<int>(counter);
    copy_file_header_fields(ctx, r1);
    ctx.queue.write_order_que(1, r1);
}

// The whole file, from record 1 on, as read.
std::vector<std::uint8_t> read_whole_queue(ServerContext& ctx, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    auto file = ctx.fs.open(path, platform::OpenMode::kRead);
    if (!file) return bytes;
    long long size = file->size();
    if (size <= 0) return bytes;
    // Dividing and multiplying rounds down to whole records: a file of two and a half records
    // gives two. The read below is cut in the same way when it comes back short.
    bytes.resize(static_cast<std::size_t>(size) / kRecord * kRecord);
    long got = file->read_at(0, bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) / kRecord * kRecord : 0);
    return bytes;
}

// The key of an open order, added when missing; a ' ' key takes the next free record number,
// which during the replay is the header's own.
void add_open_order_key(ServerContext& ctx, const std::uint8_t* header, long n) {
    // setinx takes the record number by pointer, so it gets a copy.
    long record = n;
    const char* order = reinterpret_cast<const char*>(header + oq::kOrderNumber.at);
    if (header[oq::kHdrState] == 'T') {
        setinx(ctx, 0, '9', reinterpret_cast<const char*>(header + oq::kHdrLinkedOrder.at), order, &record);
    } else {
        setinx(ctx, 0, ' ', order, kBlank6, &record);
    }
}

void replay(ServerContext& ctx, const std::vector<std::uint8_t>& q, long end) {
    BusinessHooks* hooks = ctx.business;
    ctx.posting_state = kPostingReplay;
    // Records are numbered from 1 and the buffer from 0, so record 2 starts one record length in.
    // `end` is the first record not replayed: with 5 records in q it may be at most 6.
    for (long n = 2; n < end; ++n) {
        const std::uint8_t* r = q.data() + (n - 1) * kRecord;
        // A damaged record that could not be kept aside is left where it is, and not posted.
        if (is_empty_record(r)) {
            // The number moves on past an empty record too, or the next header's key would be
            // given the wrong record.
            ctx.queue.next_free = n + 1;
            continue;
        }
        // Posting reads the record's own order header beside it.
        ctx.replay_header = nullptr;
        if (r[oq::kKind] == oq::kKindHeader) {
            ctx.replay_header = r;
        } else if (r[oq::kKind] == oq::kKindLine || r[oq::kKind] == oq::kKindMessage) {
            long h = field_number(r, oq::kLnHeader);
            // The bounds are tested before the buffer is read, so a damaged header number cannot
            // lead outside it. With `end` at 50, the numbers 2 to 49 pass, and the record found
            // must still be a header.
            if (h >= 2 && h < end && q[(h - 1) * kRecord + oq::kKind] == oq::kKindHeader) {
                ctx.replay_header = q.data() + (h - 1) * kRecord;
            }
        }
        // Only order lines are card lines: a header or a journal record that happened to match
        // the card test would otherwise reach the settlement.
        if (r[oq::kKind] == oq::kKindLine || r[oq::kKind] == oq::kKindMessage) post_charge_record(ctx, r);
        if (r[oq::kKind] == oq::kKindLine) {
            post_order_record(ctx, 1, r);
            if (hooks && r[oq::kLnType] != ' ') hooks->post_fuel_transaction(1, r);
        } else if (r[oq::kKind] == oq::kKindHeader) {
            post_order_record(ctx, 1, r);
            // The index was made anew before the replay, so a closed order stays out of it simply
            // by not being added.
            if (r[oq::kHdrClosed] != '1') add_open_order_key(ctx, r, n);
        }
        // Moved on only after the record is handled: a ' ' key takes next_free, which must still
        // be n when add_open_order_key runs.
        ctx.queue.next_free = n + 1;
    }
    // The pointer leads into the caller's buffer and must not outlive it. The state goes back to
    // live, or later orders would be posted by the replay's rules.
    ctx.replay_header = nullptr;
    ctx.posting_state = kPostingLive;
}

}  // namespace

bool load_queue_settings(ServerContext& ctx) {
    std::uint8_t db[kDbRecord];
    if (read_pos_r(ctx, "001600", db)) {
        ctx.settings.item_counts = u16_at(db + 234) == 1;
        ctx.settings.server_number_second = u16_at(db + 222) != 0;
    }
    // Record "001601" alone decides the answer; when it is missing, the settings below and the
    // order counter keep their values.
    if (!read_pos_r(ctx, "001601", db)) return false;
    ctx.settings.order_queue_size = u16_at(db + 198);
    // This value and the two closing settings are read as signed, so 0xFFFF becomes -1, while the
    // queue size above stays unsigned and would be 65535.
    ctx.settings.order_number_base = static_cast<std::int16_t>(u16_at(db + 202));
    ctx.settings.closing_date_setting = static_cast<std::int16_t>(u16_at(db + 208));
    ctx.settings.closing_time = static_cast<std::int16_t>(u16_at(db + 210));
    ctx.order_number_counter = ctx.settings.order_number_base;
    return true;
}

void rebuild_from_order_que(ServerContext& ctx) {
    ctx.queue.next_free = 1;
    ctx.clock.refresh();
    QueueRecord blank;
    make_blank_record(blank);
    if (ctx.business) {
        ctx.business->init_tokens();
        ctx.business->post_fuel_transaction(0, blank);
    }
    create_charge_que(ctx);

    // The index is closed before its file is removed, and it is open again before the replay adds
    // the keys of the open orders.
    close_order_index(ctx);
    ctx.fs.remove(ctx.resolve(kOrderIndexFile));
    create_order_index(ctx);
    open_order_index(ctx);

    // Set before record 1 is settled, because a new queue file is created with this many records.
    // The queue is closed for the same step, which may rename or remove the file.
    ctx.queue.allocated = static_cast<long>(ctx.settings.allocation());
    ctx.queue.close_order_que();
    const std::filesystem::path path = ctx.resolve(kOrderQueName);
    if (!settle_record_one(ctx, path)) {
        close_order_index(ctx);
        return;
    }

    // Read after record 1 is settled, so the copy starts with a header that reads.
    std::vector<std::uint8_t> q = read_whole_queue(ctx, path);
    if (ctx.queue.open_order_que(path, false) < 0) {
        close_order_index(ctx);
        return;
    }
    const long end = salvage_order_records(ctx, q);
    // What this writes to record 1 does not reach the copy in q, which does not matter, as the
    // replay starts at record 2.
    open_record_one(ctx);

    ctx.queue.next_free = 2;
    replay(ctx, q, end);
    // After records 2 to 40 next_free is 41 and the highest written is 40; with nothing to replay
    // it is record 1.
    ctx.queue.highest_written = ctx.queue.next_free - 1;
    ctx.queue.sync();
    // Both the queue and the index are left closed, so code that goes on to use them has to open
    // them first.
    ctx.queue.close_order_que();
    close_order_index(ctx);
    if (ctx.totals) ctx.totals->dump_flash_totals();
}

void load_terminal_table(ServerContext& ctx) {
    TerminalTable& table = ctx.terminals;
    if (table.loaded) return;
    // Set before the loading, so a later call does nothing even when some records could not be
    // read.
    table.loaded = true;
    for (int address = 1; address <= kTerminalAddresses; ++address) {
        const char* server = address == 1 ? "TKVFDN" : address == 2 ? "TKV_CR" : address == 3 ? "TKV_FS"
                           : address == 69 ? "PELMORA  RPT" : nullptr;
        if (server) {
            // These fixed addresses are only shown: no record is read for them and they take no
            // slot.
            if (ctx.status) ctx.status->display_terminal_line(address, 0, 25, server);
            continue;
        }
        char key[8];
        // The address is padded to three digits: 7 gives "17007".
        std::snprintf(key, sizeof key, "17%03d", address);
        std::uint8_t record[kDbRecord];
        if (!read_pos_r(ctx, key, record)) continue;
        int slot = -1;
        for (int s = 0; s < kTerminalSlots && slot < 0; ++s) {
            int held = table.slots[static_cast<std::size_t>(s)].address;
            // Address 0 marks a free slot. Slots fill from the front, so an address already held
            // is met before the first free slot and is not entered twice.
            if (held == 0 || held == address) slot = s;
        }
        std::string name(reinterpret_cast<const char*>(record + 70), 11);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        // Shown before the slot is checked, so a terminal that finds the table full still appears
        // by name.
        if (ctx.status) ctx.status->display_terminal_line(address, 0, 25, name);
        if (slot < 0) continue;
        TerminalTable::Slot& s = table.slots[static_cast<std::size_t>(slot)];
        table.slot_of[static_cast<std::size_t>(address)] = slot;
        s.value = u16_at(record + 148);
        // Tested before the address is stored below; the other way round the slot would never look
        // free and would not be counted.
        if (s.address == 0) ++table.in_use;
        s.address = address;
    }
}

}  // namespace pos::queues
