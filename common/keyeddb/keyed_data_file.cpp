/*
 * Serves 256-byte records by block number from one file, with one map bit per record telling which
 * are taken. open() sets a flag in the header and close() clears it, so a flag found set on
 * opening tells of a stop in between. On an open file, single pages pass through read_page and
 * write_page, which keep the block cache in step with the disk. allocate, set_map and check_map
 * share one map page held in memory, and a changed bit is written before they report success. The
 * free functions at the end wrap the class for callers that hold a plain pointer.
 */
#include "common/keyeddb/keyed_data_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pos::kdb {

DataFileControl::DataFileControl(KfEnv& env, std::filesystem::path path, std::unique_ptr<platform::RandomFile> file)
    : env_(env), path_(std::move(path)), file_(std::move(file)), pages_(env.block_cache_bytes) {}

DataFileControl::~DataFileControl() = default;

int DataFileControl::create(KfEnv& env, const std::filesystem::path& path, std::uint16_t expected_records) {
    return create_with_pages(env, path, map_pages_for(expected_records));
}

// Header, map and first record occupy every second block number, since a 256-byte page spans two
// 128-byte blocks. With two map pages the header is block 1, the map blocks 3 and 5, and the first
// record block 7; bits 0 to 2 are then set so that allocation does not hand out the header or the
// map.
int DataFileControl::create_with_pages(KfEnv& env, const std::filesystem::path& path, std::uint16_t map_pages) {
    if (map_pages < 1 || map_pages > kMaxMapPages) {
        env.kferr = kKfCannotOpen;
        return 0;
    }
    auto file = create_empty_file(env, path);
    if (!file) return 0;
    std::uint8_t page[kPageBytes] = {};
    put_u16(page + kHdrMapPages, map_pages);
    bool ok = file->write_at(block_offset(1), page, kPageBytes);
    std::memset(page, 0, kPageBytes);
    // Zeroed areas at blocks 5 .. 2p + 3: the later map pages and the first record.
    for (std::uint16_t k = 1; ok && k <= map_pages; ++k) ok = file->write_at(block_offset(kFirstMapBlock + 2 * k), page, kPageBytes);
    for (unsigned bit = 0; bit < map_pages + 1u; ++bit) map_set(page, bit);  // header and map pages
    ok = ok && file->write_at(block_offset(kFirstMapBlock), page, kPageBytes) && file->sync();
    return finish_created_file(env, std::move(file), path, ok);
}

// A non-null result may come with kferr set to kKfWasOpen, so callers must test the pointer, not
// kferr, to learn whether the open succeeded.
std::unique_ptr<DataFileControl> DataFileControl::open(KfEnv& env, const std::filesystem::path& path) {
    auto file = open_existing_file(env, path);
    if (!file) return nullptr;
    // The constructor is private, out of reach of make_unique, hence the plain new.
    std::unique_ptr<DataFileControl> dfc(new (std::nothrow) DataFileControl(env, path, std::move(file)));
    if (!dfc) {
        env.kferr = kKfNoMemory;
        return nullptr;
    }
    std::uint8_t header[kPageBytes];
    if (!dfc->read_page(1, header)) {
        env.kferr = kKfBadHeader;
        return nullptr;
    }
    dfc->map_pages_ = get_u16(header + kHdrMapPages);
    if (dfc->map_pages_ < 1 || dfc->map_pages_ > kMaxMapPages) {
        env.kferr = kKfBadHeader;
        return nullptr;
    }
    if (get_u16(header + kHdrOpenFlag) != 0) {
        env.kferr = kKfWasOpen;
        dfc->unclean_ = true;
    }
    put_u16(header + kHdrOpenFlag, 1);
    // The flag must be durable before the caller can change a record; otherwise a stop could leave
    // a half-changed file that looks properly closed.
    if (!dfc->write_page(1, header) || !dfc->file_->sync()) {
        env.kferr = kKfWriteBack;
        return nullptr;
    }
    dfc->unsynced_ = false;
    // If the size cannot be had, 0 merely makes the next write ask the file again.
    dfc->known_size_ = std::max<long long>(dfc->file_->size(), 0);
    dfc->map_block_ = kFirstMapBlock;
    dfc->map_limit_ = first_block_past_map(dfc->map_pages_);
    if (!dfc->read_page(kFirstMapBlock, dfc->map_page_)) {
        env.kferr = kKfBadHeader;
        return nullptr;
    }
    return dfc;
}

// The map page and the records are synced before the flag is cleared, so that a clear flag does
// not reach the disk ahead of the data it vouches for. A failure on the way leaves the flag set.
// The file is closed in either case, and a second call returns 0.
int DataFileControl::close() {
    if (!file_) return 0;
    bool ok = write_held_page() && sync();
    // One failed write since the open is enough, even if later writes succeeded. The result is
    // still 1 here; the note and the flag on disk carry the news.
    if (ok && damaged_) {
        env_.note("data file " + path_.filename().string() + " left marked open after a failed write; it is repaired when next opened with its index");
    } else if (ok) {
        std::uint8_t header[kPageBytes];
        if (!read_page(1, header)) {
            env_.kferr = kKfBadHeader;
            ok = false;
        } else {
            put_u16(header + kHdrOpenFlag, 0);
            ok = write_page(1, header);
            if (!ok) env_.kferr = kKfWriteBack;
        }
    }
    file_.reset();
    return ok ? 1 : 0;
}

// Closes without touching the header, so the flag stays set and the next open reports an unclean
// stop.
void DataFileControl::abandon() { file_.reset(); }

// A short read, as happens past the end of the file, is a failure and is kept out of the cache;
// the caller's buffer may then hold part of a page.
bool DataFileControl::read_page(std::uint16_t block, std::uint8_t* page) {
    if (block >= 1 && pages_.get(block, page)) return true;
    if (block < 1 || file_->read_at(block_offset(block), page, kPageBytes) != static_cast<long>(kPageBytes)) {
        env_.kferr = kKfIo;
        return false;
    }
    pages_.put(block, page);
    return true;
}

bool DataFileControl::write_page(std::uint16_t block, const std::uint8_t* page) {
    // Set before the attempt, because even a write that fails may have changed the file.
    unsynced_ = true;
    if (!file_->write_at(block_offset(block), page, kPageBytes)) {
        // The write may have left part of the page behind.
        pages_.forget(block);
        damaged_ = true;
        env_.kferr = kKfIo;
        return false;
    }
    pages_.put(block, page);
    return true;
}

int DataFileControl::read(std::uint16_t n, std::uint8_t* buf) { return n >= 1 && read_page(n, buf) ? 1 : 0; }

int DataFileControl::write(std::uint16_t n, const std::uint8_t* buf) {
    if (!record_number_ok(n)) {
        env_.kferr = kKfIo;
        return 0;
    }
    const long long end = static_cast<long long>(block_offset(n) + kRecordBytes);
    // known_size_ is a lower bound, so the file is asked for its size only when the record ends
    // beyond it.
    const long long size_before = end > known_size_ ? file_->size() : known_size_;
    if (!write_page(n, buf)) return 0;
    if (end > size_before) take_room_after(n, size_before);
    known_size_ = std::max(known_size_, end);
    return 1;
}

// Zeroed records after record n, which was written past the end of the file (size_before), up
// to the next multiple of 16 KiB: never past the map's range, which ends at a multiple of 512 KiB
// (or at 8 MiB, the end of record 65535). A write that fails is left alone: a later add tries again.
void DataFileControl::take_room_after(std::uint16_t n, long long size_before) {
    constexpr long long kRoomBytes = 16384;
    static const std::uint8_t kZeros[kRoomBytes] = {};
    // With the size unknown, records might already lie after this one, and the zeros would
    // overwrite them.
    if (size_before < 0 || !in_map_range(n)) return;
    const long long end = static_cast<long long>(block_offset(n) + kRecordBytes);
    // Record 129 starts at 16384 and ends at 16640, so zeros fill the file up to 32768. A record
    // that ends exactly on a multiple, such as 127 at 16384, takes no room.
    const long long room_end = (end + kRoomBytes - 1) / kRoomBytes * kRoomBytes;
    if (room_end > end && file_->write_at(static_cast<std::uint64_t>(end), kZeros, static_cast<std::size_t>(room_end - end))) {
        known_size_ = room_end;
    }
}

int DataFileControl::write_in_map(std::uint16_t n, const std::uint8_t* buf) {
    return in_map_range(n) ? write(n, buf) : 0;
}

// Reads into a separate buffer first, so that a failed read leaves map_page_ and map_block_ still
// matching each other. The outgoing page needs no write, as its changes were written when made.
bool DataFileControl::hold_page(std::uint16_t map_block) {
    if (map_block == map_block_) return true;
    std::uint8_t page[kPageBytes];
    if (!read_page(map_block, page)) return false;
    std::memcpy(map_page_, page, kPageBytes);
    map_block_ = map_block;
    return true;
}

bool DataFileControl::write_held_page() { return write_page(map_block_, map_page_); }

std::uint16_t DataFileControl::allocate(std::uint16_t highest, const std::function<bool(std::uint16_t n)>& usable) {
    // From the page held in memory to the last page, then from the first page back to it: a
    // free record in an earlier page is found even after a release has moved the search on.
    const std::uint16_t start = map_block_;
    std::uint16_t block = start;
    bool wrapped = false;
    for (;;) {
        if (!hold_page(block)) return 0;
        unsigned bit = map_first_clear(map_page_);
        // A full page gives no bit inside the page, and n = 0 sends the search on to the next one.
        std::uint32_t n = bit < kBitsPerMapPage ? block_of_map_bit(block, bit) : 0;
        if (n != 0 && n <= highest) {
            map_set(map_page_, bit);
            if (!write_held_page()) {
                // Undone in memory too, so that the held page does not call a record taken that
                // the caller never received.
                map_clear(map_page_, bit);
                return 0;
            }
            // The refused record's bit is now set, so the next turn on the same page finds a later
            // one.
            if (usable && !usable(static_cast<std::uint16_t>(n))) continue;
            return static_cast<std::uint16_t>(n);
        }
        block = static_cast<std::uint16_t>(block + 2);
        // A free record above `highest` means later pages hold only higher numbers still, so the
        // search goes straight to the wrap.
        if (n > highest || block >= map_limit_) {
            if (wrapped || start == kFirstMapBlock) break;
            wrapped = true;
            block = kFirstMapBlock;
        }
        // Stops short of the starting page, which was already searched in the first round.
        if (wrapped && block >= start) break;
    }
    env_.kferr = kKfIo;
    return 0;
}

// Brings the record's map page into memory, and allocate starts from that page: releasing a record
// in an earlier page draws the next search back to it. On a failed write the bit in memory returns
// to its former state.
int DataFileControl::set_map(std::uint16_t n, int flag) {
    if (!record_number_ok(n) || !in_map_range(n)) {
        env_.kferr = kKfIo;
        return 0;
    }
    if (!hold_page(map_block_of(n))) return 0;
    unsigned bit = map_bit_of(n);
    bool was = map_test(map_page_, bit);
    if (flag) {
        map_set(map_page_, bit);
    } else {
        map_clear(map_page_, bit);
    }
    // A bit that already has the wanted value counts as success without a write.
    if (was == (flag != 0)) return 1;
    if (!write_held_page()) {
        if (was) {
            map_set(map_page_, bit);
        } else {
            map_clear(map_page_, bit);
        }
        return 0;
    }
    return 1;
}

// Accepts header and map blocks as well, which create marks as taken. Like set_map it moves the
// held page; peek_map does not.
int DataFileControl::check_map(std::uint16_t n) {
    if (n < 1 || !in_map_range(n)) {
        env_.kferr = kKfIo;
        return 0;
    }
    if (!hold_page(map_block_of(n))) return 0;
    return map_test(map_page_, map_bit_of(n)) ? 1 : 0;
}

int DataFileControl::peek_map(std::uint16_t n) {
    if (n < 1 || !in_map_range(n)) return -1;
    std::uint8_t page[kPageBytes];
    const std::uint16_t block = map_block_of(n);
    if (block == map_block_) {
        std::memcpy(page, map_page_, kPageBytes);
    } else if (!read_page(block, page)) {
        return -1;
    }
    return map_test(page, map_bit_of(n)) ? 1 : 0;
}

bool DataFileControl::sync() {
    if (!file_) return false;
    if (!unsynced_) return true;
    // unsynced_ stays set after a failure, so a later call tries again.
    if (!file_->sync()) return false;
    unsynced_ = false;
    return true;
}

bool DataFileControl::read_map(std::uint8_t* pages) {
    for (std::uint16_t k = 0; k < map_pages_; ++k) {
        if (!read_page(static_cast<std::uint16_t>(kFirstMapBlock + 2 * k), pages + k * kPageBytes)) return false;
    }
    return true;
}

bool DataFileControl::write_map(const std::uint8_t* pages) {
    std::uint8_t old[kPageBytes];
    for (std::uint16_t k = 0; k < map_pages_; ++k) {
        auto block = static_cast<std::uint16_t>(kFirstMapBlock + 2 * k);
        const std::uint8_t* page = pages + k * kPageBytes;
        // Unchanged pages are skipped; one that cannot be read is written regardless.
        if (read_page(block, old) && std::memcmp(old, page, kPageBytes) == 0) continue;
        if (!write_page(block, page)) return false;
    }
    // Take the held page again from what is now on disk.
    return read_page(map_block_, map_page_);
}

// Goes past the cache straight to the file, which is current because write_page writes through.
// The count returned may fall short of `bytes` at the end of the file.
long DataFileControl::read_span(std::uint16_t first_block, std::uint8_t* buf, std::size_t bytes) {
    return file_->read_at(block_offset(first_block), buf, bytes);
}

int crfild(KfEnv& env, const std::filesystem::path& path, std::uint16_t expected_records) {
    return DataFileControl::create(env, path, expected_records);
}
int crfild(const std::filesystem::path& path, std::uint16_t expected_records) {
    return crfild(default_kf_env(), path, expected_records);
}
// Ownership passes to the caller, who gives it back through clfild.
DataFileControl* opfild(KfEnv& env, const std::filesystem::path& path) {
    return DataFileControl::open(env, path).release();
}
DataFileControl* opfild(const std::filesystem::path& path) { return opfild(default_kf_env(), path); }
int clfild(DataFileControl* file) {
    if (!file) return 0;
    int r = file->close();
    // Freed even when the close failed, so the pointer must not be used again whatever the result.
    delete file;
    return r;
}
int rdblkd(DataFileControl* file, std::uint16_t n, std::uint8_t* buf) { return file ? file->read(n, buf) : 0; }
int wrblkd(DataFileControl* file, std::uint16_t n, const std::uint8_t* buf) { return file ? file->write(n, buf) : 0; }
int wrtblkd(DataFileControl* file, std::uint16_t n, const std::uint8_t* buf) {
    return file ? file->write_in_map(n, buf) : 0;
}
// Allocates without an upper limit and without a check of what the record holds; KeyedFiles::cgetr
// supplies both.
std::uint16_t finddp(DataFileControl* file) { return file ? file->allocate() : 0; }
int setmap(DataFileControl* file, std::uint16_t n, int flag) { return file ? file->set_map(n, flag) : 0; }
int chkmap(DataFileControl* file, std::uint16_t n) { return file ? file->check_map(n) : 0; }

}  // namespace pos::kdb
