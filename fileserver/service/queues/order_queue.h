// ORDER.QUE: the day's order headers, order lines and control records as 128-byte records
// addressed by number, and its journal OrderQ.Seq, which receives a copy of every record
// written. The queue is preallocated with empty records; the next free record number is kept in
// memory (set by the start-up rebuild) and the writers fill the file from the front, so a
// reader that stops at the first empty record sees the whole day.
//
// The journal is rebuilt from the queue at each open and then appended at each write. It is
// best effort: a failure to write it never fails the queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileserver/service/queues/order_queue_fields.h"
#include "platform/file.h"

namespace pos::queues {

// Status-view text kinds.
inline constexpr int kStatusText = 2;
inline constexpr int kErrorText = 3;

// Queue files carry card numbers: readable by the owner and its group only.
inline constexpr unsigned kQueueFilePerms = 0640;

using ShowText = std::function<void(int kind, std::string_view text)>;

// The queue's records from 1 up to its first empty one, copied at one moment: what a report reads
// while the server goes on posting, which writes new records and rewrites headers in place.
struct QueueImage {
    std::vector<std::uint8_t> bytes;
    long records() const { return static_cast<long>(bytes.size() / oq::kRecordBytes); }
    // Record n (from 1), or null past the image.
    const std::uint8_t* record(long n) const {
        return n >= 1 && n <= records() ? bytes.data() + static_cast<std::size_t>(n - 1) * oq::kRecordBytes : nullptr;
    }
};

// Reads record n (from 1) of an open queue file: 1 with 128 bytes, 0 at or past the end, -1 on
// an error or a short record.
int read_queue_record(platform::RandomFile& file, long n, std::uint8_t* buf, long* got = nullptr);

class OrderQueue {
  public:
    explicit OrderQueue(platform::FileSystem& fs = platform::default_fs());
    ~OrderQueue();
    OrderQueue(const OrderQueue&) = delete;
    OrderQueue& operator=(const OrderQueue&) = delete;

    void set_show(ShowText show) { show_ = std::move(show); }
    void set_journal_path(std::filesystem::path p) { journal_path_ = std::move(p); }
    const std::filesystem::path& journal_path() const { return journal_path_; }
    platform::FileSystem& file_system() { return fs_; }

    // create_order_file: a new file of `count` empty records, failing when it exists. It is
    // written under a temporary name and renamed, so a crash leaves either no file or a whole one.
    int create_order_file(const std::filesystem::path& path, std::uint32_t count);
    // open_order_que: opens the file unless one is open, notes the records it holds and
    // rebuilds the journal from it (unless told not to). 1, or -1 after "Cannot open: %s".
    int open_order_que(const std::filesystem::path& path, bool rebuild_journal = true);
    void close_order_que();
    bool is_open() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // read_order_que: 1 when 128 bytes were read; 0 past the end (silently) or after its text.
    int read_order_que(long n, std::uint8_t* buf);
    // write_order_que: CR LF at 126-127, record n, then the journal. 1, or 0 after its text:
    // not open, n above 64999, or a failed write.
    int write_order_que(long n, std::uint8_t* record);
    // write_order_que for several records (number, image), in their order: a run of consecutive
    // numbers goes to the file in one write, and all the copies to the journal in one. 1, or 0
    // after write_order_que's text (a number refused before anything is written).
    using NumberedRecord = std::pair<long, std::uint8_t*>;
    int write_order_records(const std::vector<NumberedRecord>& records);
    // Writes empty records from `first` up to `last` (the tail of the file, or records taken
    // back after a failed posting). True when all were written.
    bool write_empty_records(long first, long last);
    // Makes the queue's writes durable (one call per posting).
    bool sync();
    // True when sync() may run on another thread while the caller waits for it.
    bool sync_on_any_thread() const { return file_ && file_->sync_on_any_thread(); }

    // The filled records as they are now; empty when the queue is not open.
    QueueImage filled_records() const;

    // write_orderw_que: the display copy, records 1.. up to the first empty one. A failure to
    // create it is silent.
    void write_orderw_que(const std::filesystem::path& copy_path);

    // The counts the server keeps with the queue.
    long records_held() const { return records_held_; }
    long next_free = 1;        // the number the next appended record gets
    long highest_written = 0;  // highest record number written so far
    long allocated = 0;        // records allocated (raised when the queue grows past it)

  private:
    void show(int kind, std::string_view text) const {
        if (show_) show_(kind, text);
    }
    void rebuild_journal();
    void append_journal(const std::uint8_t* records, std::size_t count);

    platform::FileSystem& fs_;
    ShowText show_;
    std::unique_ptr<platform::RandomFile> file_;
    std::filesystem::path path_;
    std::filesystem::path journal_path_;
    std::unique_ptr<platform::RandomFile> journal_;
    std::uint64_t journal_end_ = 0;
    long records_held_ = 0;
    bool extending_shown_ = false;
};

}  // namespace pos::queues
