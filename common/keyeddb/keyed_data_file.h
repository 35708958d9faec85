// The keyed data file: 256-byte records at odd block numbers behind a header and an allocation
// map (kf_layout.h). A record's number is its block number. The map page that an allocation or
// a release changes is written at once, so the file is whole after every call.
//
// A record written past the end of the file is followed by zeroed records (which hold nothing,
// as records past the end do) up to the next 16 KiB of the file, inside the map's range: the
// adds that follow write inside the file, and their syncs need not record a new file size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/keyeddb/kf_block_cache.h"
#include "common/keyeddb/kf_env.h"
#include "common/keyeddb/kf_layout.h"
#include "platform/file.h"

namespace pos::kdb {

inline constexpr std::size_t kRecordBytes = kPageBytes;

class DataFileControl {
public:
    ~DataFileControl();
    DataFileControl(const DataFileControl&) = delete;
    DataFileControl& operator=(const DataFileControl&) = delete;

    // crfild: p = expected_records / 2048 + 1; create-exclusive (kferr 9 when it exists).
    static int create(KfEnv& env, const std::filesystem::path& path, std::uint16_t expected_records);
    static int create_with_pages(KfEnv& env, const std::filesystem::path& path, std::uint16_t map_pages);
    // opfild. An open flag already set gives kferr 10 and the open goes on (was_unclean()).
    static std::unique_ptr<DataFileControl> open(KfEnv& env, const std::filesystem::path& path);

    // clfild without the free: writes the map page back, syncs, clears the open flag (kept when
    // a write failed, so that the next open repairs) and closes in every case. 1 when every step
    // succeeded.
    int close();
    void abandon();

    // rdblkd: 256 bytes at (n - 1) x 128.
    int read(std::uint16_t n, std::uint8_t* buf);
    // wrblkd. Refuses the header, the map pages and even numbers, which would overwrite them or
    // two records at once. A record past the end of the file takes room after it (see above).
    int write(std::uint16_t n, const std::uint8_t* buf);
    // wrtblkd: write() only for a record inside the map's range.
    int write_in_map(std::uint16_t n, const std::uint8_t* buf);
    // finddp: the first free record at or after the page held in memory (then from the first
    // page), no higher than `highest`; its bit is set and the page written. 0 with kferr 3 when
    // none is free. A record that `usable` refuses (one the map calls free but that holds data)
    // keeps its bit set and the search goes on.
    std::uint16_t allocate(std::uint16_t highest = 0xFFFF,
                           const std::function<bool(std::uint16_t n)>& usable = nullptr);
    // setmap: sets (flag nonzero) or clears a record's bit and writes the page. 1 or 0.
    int set_map(std::uint16_t n, int flag);
    // chkmap: 1 when the record's bit is set; 0 when clear or on a failure (kferr 3).
    int check_map(std::uint16_t n);
    // The record's bit without bringing its page in (allocation goes on where it was): 1 set,
    // 0 clear, -1 outside the map or unreadable.
    int peek_map(std::uint16_t n);
    bool sync();
    // For a sync of several files together (sync_together): the file while something written to it
    // is not yet durable (none when all is, or the file is closed); synced() records that it now is.
    platform::RandomFile* unsynced_file() { return unsynced_ ? file_.get() : nullptr; }
    void synced() { unsynced_ = false; }
    bool is_open() const { return file_ != nullptr; }

    // Whole-file access for the repair.
    bool read_map(std::uint8_t* pages);  // map_pages() x 256 bytes
    bool write_map(const std::uint8_t* pages);
    long read_span(std::uint16_t first_block, std::uint8_t* buf, std::size_t bytes);
    long long size() { return file_->size(); }

    std::uint16_t map_pages() const { return map_pages_; }
    std::uint16_t first_record() const { return first_block_past_map(map_pages_); }
    bool in_map_range(std::uint32_t n) const { return n >= 1 && (n - 1) / 4096 < map_pages_; }
    bool record_number_ok(std::uint32_t n) const { return n >= first_record() && n <= kMaxBlock && n % 2 == 1; }
    const std::filesystem::path& path() const { return path_; }
    bool was_unclean() const { return unclean_; }
    bool damaged() const { return damaged_; }
    KfEnv& env() { return env_; }

private:
    DataFileControl(KfEnv& env, std::filesystem::path path, std::unique_ptr<platform::RandomFile> file);
    bool read_page(std::uint16_t block, std::uint8_t* page);
    bool write_page(std::uint16_t block, const std::uint8_t* page);
    bool hold_page(std::uint16_t map_block);
    bool write_held_page();
    void take_room_after(std::uint16_t n, long long size_before);

    KfEnv& env_;
    std::filesystem::path path_;
    std::unique_ptr<platform::RandomFile> file_;
    BlockCache pages_;
    std::uint16_t map_pages_ = 0;
    std::uint16_t map_block_ = kFirstMapBlock;  // the page held in memory
    std::uint8_t map_page_[kPageBytes] = {};
    std::uint16_t map_limit_ = 0;  // 2p + 3
    long long known_size_ = 0;     // the file is at least this long
    bool unsynced_ = false;
    bool unclean_ = false;
    bool damaged_ = false;
};

// The routines under their given names (the default environment where none is given).
int crfild(KfEnv& env, const std::filesystem::path& path, std::uint16_t expected_records);
int crfild(const std::filesystem::path& path, std::uint16_t expected_records);
DataFileControl* opfild(KfEnv& env, const std::filesystem::path& path);
DataFileControl* opfild(const std::filesystem::path& path);
int clfild(DataFileControl* file);
int rdblkd(DataFileControl* file, std::uint16_t n, std::uint8_t* buf);
int wrblkd(DataFileControl* file, std::uint16_t n, const std::uint8_t* buf);
int wrtblkd(DataFileControl* file, std::uint16_t n, const std::uint8_t* buf);
std::uint16_t finddp(DataFileControl* file);
int setmap(DataFileControl* file, std::uint16_t n, int flag);
int chkmap(DataFileControl* file, std::uint16_t n);

}  // namespace pos::kdb
