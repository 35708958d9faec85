/*
 * Builds the terminals' item file from the keyed data base and keeps a running count in each
 * item's record. For the file, the keys beginning with "18" are walked in order and each readable
 * record goes to a builder, which fills four-entry blocks and the position table together; the
 * headers are filled in last, when the table is complete. For the counts, the item's record is
 * looked up by a "12" key, created if it cannot be found or read, changed and written back. Both
 * work through ctx.keyed and handle its being absent.
 */
#include "fileserver/service/queues/plu_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"
#include "platform/paths.h"

namespace pos::queues {

namespace {

constexpr std::size_t kDbRecord = 256;
constexpr std::size_t kKeyBuffer = 32;
constexpr std::size_t kKeyChars = 22;

using platform::get_u16;
using platform::put_u16;

void block_head(std::uint8_t* block, std::uint8_t marker, std::uint16_t number, std::uint16_t length) {
    block[0] = marker;
    put_u16(block + 1, number);
    put_u16(block + 3, length);
}

// Collects items into a file image: add is called once per item, then finish once. It works
// directly in the caller's position table, which it clears at the start and which must outlive it.
class PluBuilder {
public:
    explicit PluBuilder(std::array<std::uint8_t, plu::kTableBytes>& table) : table_(table) {
        table_.fill(0);
        // Reserves the 650 bytes of the two headers as zeros; finish fills them once all counts
        // are known.
        image_.assign(plu::kFirstItemBlock, 0);
        block_.assign(plu::kBlockBytes, '0');
        block_head(block_.data(), 2, 1, plu::kBlockBytes);
    }

    // Must be tested before each add, which does not check the limit itself.
    bool full() const { return items_ >= plu::kMaxItems; }

    void add(const std::uint8_t* r) {
        const int item = ++items_;
        put_u16(&table_[plu::kItems], static_cast<std::uint16_t>(item));
        const std::uint8_t* code = r + 2;
        // Zero can stand for "none yet" because item numbers start at 1, so just the first code
        // beginning with '9' is recorded.
        if (code[0] == '9' && get_u16(&table_[plu::kFirstNine]) == 0) {
            put_u16(&table_[plu::kFirstNine], static_cast<std::uint16_t>(item));
        }
        int length = 0;
        while (length < 5 && code[length] != ' ') ++length;
        if (length == 1) list(plu::kOneCount, plu::kOneList, plu::kOneMax, item);
        if (length == 2) list(plu::kTwoCount, plu::kTwoList, plu::kTwoMax, item);
        if (length == 3) {
            list(plu::kThreeCount, plu::kThreeList, plu::kThreeMax, item);
            // A three-character code ending in '0' opens a group under its first two characters.
            // After "120", the item "125" gets the number of "120" in its entry, until another
            // such code replaces the group.
            if (code[2] == '0') {
                group_[0] = code[0];
                group_[1] = code[1];
                group_item_ = item;
            }
        }
        // An item whose code-length list is full still takes its entry, so that the item
        // numbers of the items after it keep matching their places in the file.
        fill_entry(block_.data() + plu::kBlockHead + in_block_ * plu::kEntryBytes, r);
        // A full block is stored at once, and the next takes the number of its first item: 1, 5, 9
        // and so on.
        if (++in_block_ == static_cast<int>(plu::kEntriesPerBlock)) {
            image_.insert(image_.end(), block_.begin(), block_.end());
            first_in_block_ += 4;
            // Clears the old entries, so that places left unused in the last block do not repeat
            // items of the block before.
            std::memset(block_.data() + plu::kBlockHead, ':', plu::kBlockBytes - plu::kBlockHead);
            block_head(block_.data(), 2, static_cast<std::uint16_t>(first_in_block_), plu::kBlockBytes);
            in_block_ = 0;
        }
    }

    // The current block is stored as the last one even when it holds no entry: four items give a
    // full block 1 and an entry-free block 5. The returned reference is into the builder, so it
    // must be used while the builder lives.
    std::vector<std::uint8_t>& finish() {
        block_[0] = 3;
        image_.insert(image_.end(), block_.begin(), block_.end());
        std::uint8_t* h1 = image_.data();
        block_head(h1, 0, 0xFFFF, plu::kBlockBytes);
        // The 640-byte table is split over the headers, bytes 0-439 here and 440-639 in the
        // second.
        std::memcpy(h1 + plu::kBlockHead, table_.data(), plu::kHeader1Data);
        std::uint8_t* h2 = image_.data() + plu::kBlockBytes;
        block_head(h2, 2, 0xFFFE, plu::kHeader2Bytes);
        std::memcpy(h2 + plu::kBlockHead, table_.data() + plu::kHeader1Data, plu::kHeader2Data);
        return image_;
    }

private:
    // The count is also the index of the next free slot: the third one-character code goes to
    // table offset 10 + 2 * 2 = 14. Once the list is full, further items are left out of it.
    void list(std::size_t count_at, std::size_t list_at, int max, int item) {
        std::uint16_t count = get_u16(&table_[count_at]);
        if (count >= max) return;
        put_u16(&table_[list_at + 2u * count], static_cast<std::uint16_t>(item));
        put_u16(&table_[count_at], static_cast<std::uint16_t>(count + 1));
    }

    void fill_entry(std::uint8_t* e, const std::uint8_t* r) const {
        std::memcpy(e + 0, r + 2, 5);
        std::memcpy(e + 5, r + 22, 24);
        std::memcpy(e + 29, r + 46, 4);
        std::memcpy(e + 33, r + 50, 4);
        std::memcpy(e + 37, r + 54, 4);
        std::memcpy(e + 41, r + 2, 5);
        e[46] = r[74];
        e[47] = r[82];
        e[48] = r[84];
        // Takes every second byte of the record: 86, 88 and so on up to 100.
        for (int i = 0; i < 8; ++i) e[49 + i] = r[86 + 2 * i];
        for (int i = 0; i < 8; ++i) e[57 + i] = r[102 + 2 * i];
        // Must follow the copy loops, because the group's item number overwrites the two bytes at
        // 58 that the second loop has just filled. The item that opens the group gets its own
        // number here, since add sets the group before it fills the entry.
        if (group_item_ != 0 && r[2] == group_[0] && r[3] == group_[1]) {
            put_u16(e + 58, static_cast<std::uint16_t>(group_item_));
        }
        std::memcpy(e + 65, r + 122, 40);
        std::memcpy(e + 105, r + 72, 2);
        std::memcpy(e + 107, r + 70, 2);
    }

    std::array<std::uint8_t, plu::kTableBytes>& table_;
    std::vector<std::uint8_t> image_;
    std::vector<std::uint8_t> block_;
    int items_ = 0;
    int in_block_ = 0;
    int first_in_block_ = 1;
    std::uint8_t group_[2] = {0, 0};
    int group_item_ = 0;
};

bool begins_18(const std::uint8_t* key) { return key[0] == '1' && key[1] == '8'; }

int item_slot(const ServerContext& ctx) { return ctx.db_mode == 3 ? 3 : 1; }

}  // namespace

// Without a data base or index 1 the file is still written, with zero counts and one last block
// without entries.
bool build_plu_file(ServerContext& ctx) {
    PluBuilder builder(ctx.plu_positions);
    if (ctx.keyed && ctx.keyed->get_index(1)) {
        std::uint8_t key[kKeyBuffer];
        // The look-up key is "18" padded with blanks to the buffer's full width.
        std::memset(key, ' ', sizeof key);
        key[0] = '1';
        key[1] = '8';
        std::uint16_t n = 0;
        std::uint8_t tag = 0, found = 0;
        // The index always holds its all-zero first key, so the look-up lands at or below
        // "18"; the keys after it are taken while they begin with "18".
        ctx.keyed->cfind(1, 2, key, &n, &tag, &found);
        // Testing full() first ends the walk at 3350 items without another look-up.
        while (!builder.full() && ctx.keyed->cfind(1, 3, key, &n, &tag, &found) && begins_18(key)) {
            std::uint8_t record[kDbRecord];
            // Starting at 1 means a record counts as read only if the call sets the status to 0. A
            // skipped record takes no item number, so the numbering stays without gaps.
            int status = 1;
            ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
            if (status == 0) builder.add(record);
        }
    }
    std::vector<std::uint8_t>& image = builder.finish();
    return platform::write_file_atomic(ctx.fs, platform::resolve_path(kPluFilePath), image.data(), image.size());
}

void remove_plu_file(ServerContext& ctx) { ctx.fs.remove(platform::resolve_path(kPluFilePath)); }

std::uint16_t create_item_record(ServerContext& ctx, const std::uint8_t* key, int key_length, std::uint8_t* record,
                                 int record_length, const char* fcb) {
    if (!ctx.keyed) return 0;
    // Zeros first, then blanks over the first 119 bytes: the text part is blank while the binary
    // part stays zero, so the count at offset 134 starts at 0. The buffer must hold at least 119
    // bytes.
    std::memset(record, 0, static_cast<std::size_t>(record_length));
    std::memset(record, ' ', 119);
    std::memcpy(record, key, static_cast<std::size_t>(key_length < 22 ? key_length : 22));
    std::memcpy(record + 22, "???", 3);
    std::memcpy(record + 94, "???", 3);
    std::uint16_t n = 0;
    if (!ctx.keyed->cgetr(fcb, &n, nullptr)) return 0;
    // Compares pointers, not text: the caller must pass ctx.sku_fcb itself for slot 3 to be
    // chosen.
    const int slot = fcb == ctx.sku_fcb ? 3 : 1;
    std::uint8_t key32[kKeyBuffer];
    std::memset(key32, ' ', sizeof key32);
    std::memcpy(key32, record, kKeyChars);
    int status = 1;
    ctx.keyed->caddk(slot, key32, n, 0, &status);
    if (status != 0) ctx.keyed->cmdky(slot, key32, n, 0, nullptr);
    ctx.keyed->cwrbk(fcb, n, record, &status);
    return n;
}

void update_item_count(ServerContext& ctx, int mode, std::string_view item_code, std::int32_t value) {
    const int slot = item_slot(ctx);
    if (!ctx.keyed || !ctx.keyed->get_index(slot)) return;
    while (!item_code.empty() && item_code.back() == ' ') item_code.remove_suffix(1);
    // 20 characters plus the "12" prefix fill the 22 key characters.
    if (item_code.size() > 20) item_code = item_code.substr(0, 20);
    std::uint8_t key[kKeyBuffer];
    std::memset(key, ' ', sizeof key);
    key[0] = '1';
    key[1] = '2';
    std::memcpy(key + 2, item_code.data(), item_code.size());
    // A weighed item's 12-character code ("02" ...) is counted under its item part.
    if (item_code.size() == 12 && item_code.substr(0, 2) == "02") std::memcpy(key + 9, "00000", 5);

    // The file has to match the slot searched, and create_item_record derives the same slot from
    // this pointer.
    const char* fcb = slot == 3 ? ctx.sku_fcb : ctx.pos_r_fcb;
    std::uint8_t record[kDbRecord];
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int status = 1;
    ctx.keyed->cfind(slot, 1, key, &n, &tag, &found);
    if (found) ctx.keyed->crdbk(fcb, n, record, &status);
    // A key whose record cannot be read is handled like a missing item and gets a new record.
    if (!found || status != 0) {
        n = create_item_record(ctx, key, static_cast<int>(kKeyChars), record, static_cast<int>(kDbRecord), fcb);
        if (n == 0) return;
    }
    std::uint8_t* at = record + plu::kItemCount;
    std::int32_t count = platform::get_i32(at);
    // With a stored count of 10 and a value of 3, mode -1 gives 7, mode 0 gives 3 and mode 1 gives
    // 13. Another mode leaves the count as it is, though the record is still written back.
    switch (mode) {
    case -1:
        count -= value;
        break;
    case 0:
        count = value;
        break;
    case 1:
        count += value;
        break;
    default:
        break;
    }
    platform::put_i32(at, count);
    ctx.keyed->cwrbk(fcb, n, record, &status);
}

}  // namespace pos::queues
