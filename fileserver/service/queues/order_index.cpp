/*
 * Keeps the index of open orders in step with the order queue and answers requests to fetch or
 * return an order header. A fetch goes from open_or_return_order through setinx, which finds or
 * adds the key, to load_order_header, and creates the order when its number is new. A return is
 * checked against the stored header, written back, and then followed by the key changes its state
 * calls for. Both work on the shared buffer ctx.order.header, so one request's header must be
 * finished with before the next is loaded. open_order_files has to run first, because look-ups
 * find nothing without an open index.
 */
#include "fileserver/service/queues/order_index.h"

#include <cstdio>
#include <cstring>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/table_status.h"

namespace pos::queues {

using namespace pos::kdb;

namespace {

constexpr int kKeyBytes = 32;
constexpr char kBlank6[] = "      ";

// Builds prefix, field1 in bytes 1-6 and field2 in bytes 7-12; the zeroed tail makes equal keys
// equal over all 32 bytes. Both fields must have six readable characters and need no terminator.
void make_key(std::uint8_t* key, char prefix, const char* field1, const char* field2) {
    std::memset(key, 0, kKeyBytes);
    key[0] = static_cast<std::uint8_t>(prefix);
    std::memcpy(key + 1, field1, 6);
    std::memcpy(key + 7, field2, 6);
}

IndexControlBlock* order_index(ServerContext& ctx) {
    return ctx.keyed ? ctx.keyed->get_index(kOrderIndexSlot) : nullptr;
}

// Points into the shared header buffer: the text is not terminated and changes whenever another
// header is loaded.
const char* hdr(const ServerContext& ctx, QueueField f) {
    return reinterpret_cast<const char*>(ctx.order.header + f.at);
}

// Splits the record number into a 16-bit value and a tag, so 70000 is stored as value 4464 and tag
// 1. The mask keeps the tag below 0xFF, which marks a deleted key. The status starts at 1 so that
// a call that does not set it counts as failed.
int add_key(ServerContext& ctx, const std::uint8_t* key, long n) {
    int status = 1;
    ctx.keyed->caddk(kOrderIndexSlot, key, static_cast<std::uint16_t>(n % 65536),
                     static_cast<std::uint8_t>((n / 65536) & 0x7F), &status);
    if (status != 0) {
        char line[80];
        std::snprintf(line, sizeof line, "Cannot add key to ORDER.INX: %.13s",
                      reinterpret_cast<const char*>(key));
        ctx.show_error(line);
        return SX_ADD_FAILED;
    }
    return SX_NEW;
}

// A marked order whose header comes back without its mark leaves its transfer key and, while it
// is open, takes its own number's key again, pointing at its header record n. A number that a
// new order took meanwhile keeps that order.
void unmark_order(ServerContext& ctx, const std::uint8_t* stored, const char* order, long n, bool open) {
    // The destination is taken from the stored header, because the returned one may no longer name
    // it.
    setinx(ctx, 1, '9', reinterpret_cast<const char*>(stored + oq::kHdrLinkedOrder.at), order, nullptr);
    if (!open || !order_index(ctx)) return;
    long held = 0;
    if (setinx(ctx, 2, ' ', order, kBlank6, &held) == SX_EXISTS) return;
    // The key is added directly: setinx in mode 0 would point a ' ' key at the next free record
    // instead of n.
    std::uint8_t key[kKeyBytes];
    make_key(key, ' ', order, kBlank6);
    add_key(ctx, key, n);
}

// A header may be written back only over the stored header of the same order: a link field
// that names another record would overwrite another order, or one past the written data would
// leave a hole that the start-up rebuild stops at.
bool names_stored_header(ServerContext& ctx, long n, const std::uint8_t* header, std::uint8_t* stored) {
    if (n < 2 || n >= ctx.queue.next_free) return false;
    if (ctx.queue.read_order_que(n, stored) != 1) return false;
    return stored[oq::kKind] == oq::kKindHeader &&
           std::memcmp(stored + oq::kOrderNumber.at, header + oq::kOrderNumber.at, oq::kOrderNumber.len) == 0;
}

}  // namespace

int setinx(ServerContext& ctx, int mode, char prefix, const char* field1, const char* field2, long* record) {
    IndexControlBlock* index = order_index(ctx);
    if (!index) return SX_NOT_FOUND;
    std::uint8_t key[kKeyBytes];
    make_key(key, prefix, field1, field2);
    std::uint16_t value = 0;
    std::uint8_t tag = 0, found = 0;
    // An existing key is never repointed: mode 0 reports SX_EXISTS and hands back the record it
    // already names.
    ctx.keyed->cfind(kOrderIndexSlot, 1, key, &value, &tag, &found);
    if (mode == 1) {
        if (found) ctx.keyed->cmdky(kOrderIndexSlot, key, 0, kDeletedTag, nullptr);
        return SX_NOT_FOUND;
    }
    if (found) {
        if (record) *record = static_cast<long>(tag) * 65536 + value;
        return SX_EXISTS;
    }
    if (mode != 0) return SX_NOT_FOUND;
    // A new ' ' key points at a record not yet written, so the caller must write the header there
    // or delete the key again.
    return add_key(ctx, key, prefix == '9' && record ? *record : ctx.queue.next_free);
}

// The destination stands before the order's own number in a '9' key, so the order cannot be looked
// up directly and the keys are walked one by one. `destination` is written only when a record is
// returned.
long find_marked_order(ServerContext& ctx, const char* order, char* destination) {
    IndexControlBlock* index = order_index(ctx);
    if (!index) return 0;
    // The transfer keys follow every open order's key (' ' sorts before '9'): the walk starts
    // at the last key below them and takes the '9' keys in turn.
    std::uint8_t key[kKeyBytes] = {'9'};
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    int more = findkey(index, 2, key, &value, &tag);
    if (!more) more = firstkey(index, key, &value, &tag);
    for (; more && key[0] <= '9'; more = findkey(index, 3, key, &value, &tag)) {
        if (key[0] != '9' || tag == kDeletedTag || std::memcmp(key + 7, order, 6) != 0) continue;
        const long n = static_cast<long>(tag) * 65536 + value;
        std::uint8_t r[oq::kRecordBytes];
        // The key alone is not enough: the record it names must still be this order's header in
        // state 'T'.
        if (ctx.queue.read_order_que(n, r) != 1 || r[oq::kKind] != oq::kKindHeader ||
            std::memcmp(r + oq::kOrderNumber.at, order, 6) != 0 || r[oq::kHdrState] != 'T')
            continue;
        std::memcpy(destination, key + 1, 6);
        return n;
    }
    return 0;
}

int create_order_index(ServerContext& ctx) {
    if (!ctx.keyed) return 0;
    std::uint32_t keys = ctx.settings.allocation();
    if (keys < kOrderIndexMinKeys) keys = kOrderIndexMinKeys;
    // The count is passed as 16 bits, so a larger allocation is held at 65535; 70000 would
    // otherwise shrink to 4464.
    if (keys > 0xFFFF) keys = 0xFFFF;
    int status = 1;
    ctx.keyed->ccrfx(0, 0, kOrderIndexName, kKeyBytes, static_cast<std::uint16_t>(keys), &status);
    return status == 0 ? 1 : 0;
}

int open_order_index(ServerContext& ctx) {
    if (!ctx.keyed) return 0;
    if (!order_index(ctx)) {
        int status = 1;
        ctx.keyed->copfx(kOrderIndexSlot, 0, kOrderIndexName, &status);
    }
    return order_index(ctx) ? 1 : 0;
}

void close_order_index(ServerContext& ctx) {
    if (order_index(ctx)) ctx.keyed->cclfx(kOrderIndexSlot, nullptr);
}

// The result speaks for the queue alone. Creating the index fails without harm when the file
// exists, and the open that follows then uses that file.
int open_order_files(ServerContext& ctx) {
    ctx.queue.set_journal_path(ctx.resolve("OrderQ.Seq"));
    int opened = ctx.queue.open_order_que(ctx.resolve("ORDER.QUE")) > 0;
    create_order_index(ctx);
    open_order_index(ctx);
    return opened;
}

int load_order_header(ServerContext& ctx, long n) {
    std::uint8_t* h = ctx.order.header;
    // An empty record is no header (a key left pointing past the day's records).
    if (ctx.queue.read_order_que(n, h) != 1 || is_empty_record(h)) return 0;
    h[oq::kHdrChanged] = ' ';
    // New lines become posted ones: 5 posted and 2 new give 7 posted, 0 new and 0 sent. This
    // changes the buffer only; the stored record keeps its counts until the header is written
    // back.
    long posted = field_number(h, oq::kHdrLinesPosted) + field_number(h, oq::kHdrLinesNew);
    put_field_digits(h, oq::kHdrLinesSent, 0);
    put_field_digits(h, oq::kHdrLinesNew, 0);
    put_field_digits(h, oq::kHdrLinesPosted, posted);
    if (posted > 0) h[oq::kHdrPending] = '0';
    int address = ctx.requesting_address;
    bool notice = address >= 1 && address <= 30 && ctx.notice_flags[address - 1] == '1';
    h[oq::kHdrNotice] = notice ? '?' : ' ';
    if (h[oq::kHdrState] != ' ') return 1;

    // An order transferred into this one has the key '9' + this order + its own number, the
    // highest such key lying just below the probe; the first key below the probe that does not
    // begin so means there is none (the original gave up after 200 keys instead).
    IndexControlBlock* index = order_index(ctx);
    if (!index) return 0;
    std::uint8_t key[kKeyBytes];
    make_key(key, '9', hdr(ctx, oq::kOrderNumber), "999999");
    std::uint16_t value = 0;
    std::uint8_t tag = 0, found = 0;
    // For order 000120 the probe is '9' 000120 999999. If 000345 was transferred into it, the
    // search lands on '9' 000120 000345, and the header gets 000345 as its linked order and state
    // 'P'.
    ctx.keyed->cfind(kOrderIndexSlot, 2, key, &value, &tag, &found);
    if (!found) return 1;
    if (key[0] != '9' || std::memcmp(key + 1, h + oq::kOrderNumber.at, 6) != 0) return 1;
    if (std::memcmp(key + 7, kBlank6, 6) != 0) {
        std::memcpy(h + oq::kHdrLinkedOrder.at, key + 7, 6);
        h[oq::kHdrState] = 'P';
    }
    return 1;
}

int open_order_by_number(ServerContext& ctx, const char* d1, const char* d2, bool two_fields, int slot) {
    ctx.order.status = 1;
    long n = 0;
    if (two_fields) {
        char prefix = std::memcmp(d2, kBlank6, 6) == 0 ? ' ' : '9';
        // Both orders of a transfer must be free: if another terminal's slot holds either one, the
        // request ends here and the status stays 1.
        if (prefix == '9') {
            for (int s = 0; s < kTerminalSlots; ++s) {
                if (s == slot) continue;
                const ConcurrencySlot& c = ctx.concurrency[static_cast<std::size_t>(s)];
                if (std::memcmp(c.order, d1, 6) == 0 || std::memcmp(c.order, d2, 6) == 0) return 0;
            }
        }
        int r = setinx(ctx, 2, prefix, d1, d2, &n);
        ctx.order.status = static_cast<std::uint16_t>(r);
        if (r != SX_EXISTS) return 0;
        return load_order_header(ctx, n);
    }
    // Mode 0 adds the key when the number is new, already pointing at next_free, which is why the
    // header below must go into exactly that record. SX_ADD_FAILED also goes on, so the order is
    // created even without a key.
    int r = setinx(ctx, 0, ' ', d1, kBlank6, &n);
    ctx.order.status = static_cast<std::uint16_t>(r);
    if (r == SX_EXISTS) return load_order_header(ctx, n);
    if (r == SX_NOT_FOUND) return 0;

    // A new order: its header takes the next free record.
    n = ctx.queue.next_free;
    ctx.order.status = 1;
    std::uint8_t* h = ctx.order.header;
    make_blank_record(h);
    order_link_field(1, n, h);
    h[oq::kKind] = oq::kKindHeader;
    ctx.clock.refresh();
    std::memcpy(h + oq::kHdrDate.at, ctx.clock.date, 6);
    std::memcpy(h + oq::kOrderNumber.at, d1, 6);
    h[oq::kHdrPending] = '1';
    put_field_digits(h, oq::kHdrRequester, ctx.requesting_address);
    stamp_table_open_time(ctx, h);
    if (ctx.queue.write_order_que(n, h) != 1) {
        // Takes back the key added above, so that no key names a record that was never written.
        // next_free has not moved yet, and the next new order uses the same record.
        if (r == SX_NEW) setinx(ctx, 1, ' ', d1, kBlank6, nullptr);
        return 0;
    }
    ctx.queue.next_free = n + 1;
    if (n > ctx.queue.highest_written) ctx.queue.highest_written = n;
    if (ctx.business) ctx.business->update_item_from_transaction(h);
    post_order_record(ctx, 1, h);
    sync_queue_request(ctx);
    return load_order_header(ctx, n);
}

int open_or_return_order(ServerContext& ctx, char code, int slot) {
    if (code == 'R') {
        const char* payload = reinterpret_cast<const char*>(ctx.message + 8);
        int length = ctx.message[6] | (ctx.message[7] << 8);
        // A second number is present only at length 20, the 8 bytes before the payload plus two
        // numbers of six; otherwise payload + 6 is passed but not read.
        return open_order_by_number(ctx, payload, payload + 6, length == 20, slot);
    }
    if (code != 'W') return 0;
    std::uint8_t* h = ctx.order.header;
    long n = record_link(h);
    std::uint8_t stored[oq::kRecordBytes];
    if (n < 2 || n > 99999 || !names_stored_header(ctx, n, h, stored)) return 0;
    const char* order = hdr(ctx, oq::kOrderNumber);
    // Read before the header is written back, since the change from marked to unmarked shows only
    // against the stored state.
    const bool marked = stored[oq::kHdrState] == 'T';
    // State 'C' asks for the transfer mark: the key for the old destination goes, one for the new
    // destination is added, and the header is stored as 'T'. The order's own ' ' key stays, and
    // nothing is posted or printed.
    if (h[oq::kHdrState] == 'C') {
        setinx(ctx, 1, '9', reinterpret_cast<char*>(stored + oq::kHdrLinkedOrder.at),
               reinterpret_cast<char*>(stored + oq::kOrderNumber.at), nullptr);
        long target = n;
        setinx(ctx, 0, '9', hdr(ctx, oq::kHdrLinkedOrder), order, &target);
        h[oq::kHdrState] = 'T';
        int ok = ctx.queue.write_order_que(n, h);
        sync_queue_request(ctx);
        return ok;
    }
    stamp_table_open_time(ctx, h);
    if (ctx.queue.write_order_que(n, h) != 1) return 0;
    if (n > ctx.queue.highest_written) ctx.queue.highest_written = n;
    if (ctx.business) ctx.business->update_item_from_transaction(h);
    post_order_record(ctx, 1, h);
    if (ctx.business) ctx.business->journal_print_record(h);
    // A copy, because setinx overwrites *record when the key already exists, and n is still needed
    // below.
    long target = n;
    switch (h[oq::kHdrState]) {
    case 'T':
        setinx(ctx, 1, ' ', order, kBlank6, nullptr);
        setinx(ctx, 0, '9', hdr(ctx, oq::kHdrLinkedOrder), order, &target);
        break;
    case 'A':
        setinx(ctx, 1, '9', hdr(ctx, oq::kHdrLinkedOrder), order, nullptr);
        break;
    default:
        if (marked) unmark_order(ctx, stored, order, n, h[oq::kHdrClosed] != '1');
        if (h[oq::kHdrClosed] == '1') setinx(ctx, 1, ' ', order, kBlank6, nullptr);
        break;
    }
    sync_queue_request(ctx);
    return 1;
}

void sync_queue_request(ServerContext& ctx) {
    // Inside an open batch nothing is synced here; the flag notes that the queue has changes
    // waiting.
    if (ctx.batch.open) {
        ctx.batch.queue = true;
        return;
    }
    ctx.queue.sync();
    if (ctx.totals) ctx.totals->sync_totals();
}

}  // namespace pos::queues
