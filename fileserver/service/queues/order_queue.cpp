/*
 * Stores 128-byte records in a file by number and mirrors written ones to a journal whose end
 * offset is tracked in memory. Opening sets the held-record count that later writes raise, and by
 * default also copies the filled front of the file to the journal. A batch write checks its
 * numbers, stamps line ends, groups consecutive records into single file writes and appends to the
 * journal last. Walks over the whole file go in chunks of 512 records and stop at the first empty
 * record, a short read or a failed one. Failures are reported through the show callback and a
 * return value, not by exceptions raised here.
 */
#include "fileserver/service/queues/order_queue.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace pos::queues {
namespace {

constexpr long kRecord = static_cast<long>(oq::kRecordBytes);
// Records read or written in one transfer when a whole file is walked.
constexpr long kChunkRecords = 512;

// Numbers start at 1, so record 1 lies at offset 0 and record 3 at 256. With n = 0 the unsigned
// result would wrap to a huge offset, so n must be at least 1.
std::uint64_t offset_of(long n) { return static_cast<std::uint64_t>(n - 1) * oq::kRecordBytes; }

// The format must hold exactly one %s. A line longer than 511 characters is cut.
std::string with_path(const char* format, const std::filesystem::path& p) {
    char line[512];
    std::snprintf(line, sizeof line, format, p.string().c_str());
    return line;
}

}  // namespace

int read_queue_record(platform::RandomFile& file, long n, std::uint8_t* buf, long* got) {
    long r = file.read_at(offset_of(n), buf, oq::kRecordBytes);
    // The raw count goes out before it is classified, so that read_order_que can name it in its
    // message. A read of 60 bytes gives -1 here, with 60 in got.
    if (got) *got = r;
    if (r == kRecord) return 1;
    return r == 0 ? 0 : -1;
}

OrderQueue::OrderQueue(platform::FileSystem& fs) : fs_(fs) {}

OrderQueue::~OrderQueue() = default;

int OrderQueue::create_order_file(const std::filesystem::path& path, std::uint32_t count) {
    if (fs_.exists(path)) {
        show(kErrorText, with_path("Cannot create: %s", path));
        return 0;
    }
    // The whole file is built in memory before it is written: 1000 records take 128000 bytes.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(count) * oq::kRecordBytes);
    for (std::uint32_t i = 0; i < count; ++i) make_empty_record(image.data() + i * oq::kRecordBytes);
    if (!platform::write_file_atomic(fs_, path, image.data(), image.size(), kQueueFilePerms)) {
        show(kErrorText, with_path("Cannot preallocate: %s", path));
        return 0;
    }
    return 1;
}

int OrderQueue::open_order_que(const std::filesystem::path& path, bool rebuild) {
    // While a file is open the path argument is ignored; the call then just refreshes the record
    // count and, if asked, the journal.
    if (!file_) {
        file_ = fs_.open(path, platform::OpenMode::kReadWrite);
        if (!file_) {
            show(kErrorText, with_path("Cannot open: %s", path));
            return -1;
        }
        path_ = path;
    }
    long long size = file_->size();
    // The division leaves out a partial record at the end: 300 bytes count as 2 records.
    records_held_ = size > 0 ? static_cast<long>(size / kRecord) : 0;
    if (rebuild) rebuild_journal();
    return 1;
}

// The path, the record counts and journal_end_ keep their old values. That is harmless for
// journal_end_, which is set afresh whenever the journal is opened again.
void OrderQueue::close_order_que() {
    file_.reset();
    journal_.reset();
}

// Truncates the journal and refills it with the records in front of the first empty one. It reads
// through file_, so the queue must be open.
void OrderQueue::rebuild_journal() {
    journal_.reset();
    if (journal_path_.empty()) return;
    journal_ = fs_.open(journal_path_, platform::OpenMode::kCreateTrunc, kQueueFilePerms);
    journal_end_ = 0;
    if (!journal_) return;
    std::vector<std::uint8_t> chunk(kChunkRecords * oq::kRecordBytes);
    for (long first = 1;; first += kChunkRecords) {
        long got = file_->read_at(offset_of(first), chunk.data(), chunk.size());
        if (got <= 0) return;
        // whole drops a partial record at the end of the read; keep counts the records before the
        // first empty one.
        long whole = got / kRecord, keep = 0;
        while (keep < whole && !is_empty_record(chunk.data() + keep * oq::kRecordBytes)) ++keep;
        if (keep > 0) {
            std::size_t bytes = static_cast<std::size_t>(keep) * oq::kRecordBytes;
            if (!journal_->write_at(journal_end_, chunk.data(), bytes)) {
                // Dropping the handle makes the next append_journal reopen the journal and take
                // its end from the size found then.
                journal_.reset();
                return;
            }
            journal_end_ += bytes;
        }
        // Fewer than 512 kept records means that an empty record or the end of the data was met,
        // so no further chunk is read.
        if (keep < kChunkRecords) return;
    }
}

// Opens the journal on first use and continues at its current size. With no journal path set it
// does nothing, and it reports no failure to the caller.
void OrderQueue::append_journal(const std::uint8_t* records, std::size_t count) {
    if (journal_path_.empty()) return;
    if (!journal_) {
        journal_ = fs_.open(journal_path_, platform::OpenMode::kCreate, kQueueFilePerms);
        if (!journal_) return;
        long long size = journal_->size();
        journal_end_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    const std::size_t bytes = count * oq::kRecordBytes;
    if (journal_->write_at(journal_end_, records, bytes)) {
        journal_end_ += bytes;
    } else {
        journal_.reset();  // reopened at its end by the next append
    }
}

int OrderQueue::read_order_que(long n, std::uint8_t* buf) {
    if (!file_) {
        show(kErrorText, "Error reading order.que - not open");
        return 0;
    }
    // Has to come before the read, because offset_of would wrap for numbers below 1.
    if (n < 1) return 0;
    long got = 0;
    int r = read_queue_record(*file_, n, buf, &got);
    if (r < 0) {
        char line[96];
        // A failed read with a negative count is shown as 0 bytes; a short record shows the bytes
        // it did deliver.
        std::snprintf(line, sizeof line, "Error reading order.que %d %ld", static_cast<int>(got < 0 ? 0 : got), n);
        show(kErrorText, line);
        return 0;
    }
    return r;
}

int OrderQueue::write_order_que(long n, std::uint8_t* record) {
    return write_order_records({{n, record}});
}

int OrderQueue::write_order_records(const std::vector<NumberedRecord>& records) {
    if (!file_) {
        show(kErrorText, "Error writing order.que - not open");
        return 0;
    }
    // All numbers are checked before the first write, so one bad number in a batch leaves both the
    // file and the journal untouched.
    for (const auto& [n, record] : records) {
        if (n > static_cast<long>(oq::kMaxRecord) || n < 1) {
            char line[64];
            std::snprintf(line, sizeof line, "Transaction limit exceeded: %8ld", n);
            show(kErrorText, line);
            return 0;
        }
    }
    // Each run of consecutive numbers is one write; the journal takes every copy in one write.
    std::vector<std::uint8_t> images(records.size() * oq::kRecordBytes);
    // Index of the first record of the current run. Numbers 5, 6, 7, 20 give two writes: three
    // records at offset 512 when i is 2, then one at offset 2432 when i is 3.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto [n, record] = records[i];
        // The flag is not cleared in this class's code, so the text appears once per OrderQueue
        // object and not for each appended record.
        if (n > records_held_ && !extending_shown_) {
            show(kStatusText, "Error writing order.que - extending");
            extending_shown_ = true;
        }
        // This changes the caller's buffer too, so the caller's record matches what is stored.
        set_line_end(record);
        std::memcpy(images.data() + i * oq::kRecordBytes, record, oq::kRecordBytes);
        const bool run_ends = i + 1 == records.size() || records[i + 1].first != n + 1;
        if (!run_ends) continue;
        const long first = records[run_start].first;
        if (!file_->write_at(offset_of(first), images.data() + run_start * oq::kRecordBytes,
                             (i + 1 - run_start) * oq::kRecordBytes)) {
            // The original answered success here; a lost record must fail its posting.
            show(kErrorText, "Error writing order.que - not open");
            // Runs written before the failing one stay in the file, and the journal receives
            // nothing from this batch.
            return 0;
        }
        // n is the last and highest number of the run, and the count rises only after its write
        // succeeded.
        if (n > records_held_) records_held_ = n;
        run_start = i + 1;
    }
    // Comes after the last file write, so the journal does not receive records that the queue
    // failed to take.
    append_journal(images.data(), records.size());
    return 1;
}

// An empty range succeeds if the file is open. The journal and next_free are left alone, so a
// caller that takes records back must reset next_free itself.
bool OrderQueue::write_empty_records(long first, long last) {
    if (!file_ || first > last) return file_ != nullptr;
    std::vector<std::uint8_t> chunk(kChunkRecords * oq::kRecordBytes);
    for (long i = 0; i < kChunkRecords; ++i) make_empty_record(chunk.data() + i * oq::kRecordBytes);
    for (long at = first; at <= last; at += kChunkRecords) {
        // The last chunk is cut to the range: records 1 to 1000 go out as 512 and then 488.
        long count = last - at + 1 < kChunkRecords ? last - at + 1 : kChunkRecords;
        if (!file_->write_at(offset_of(at), chunk.data(), static_cast<std::size_t>(count) * oq::kRecordBytes)) {
            return false;
        }
    }
    if (last > records_held_) records_held_ = last;
    return true;
}

bool OrderQueue::sync() { return file_ && file_->sync(); }

QueueImage OrderQueue::filled_records() const {
    QueueImage image;
    if (!file_) return image;
    // Read through a handle of its own, as the reports' walks read, straight into the image, a
    // chunk at a time, up to the first empty record.
    std::unique_ptr<platform::RandomFile> file = fs_.open(path_, platform::OpenMode::kRead);
    if (!file) return image;
    // next_free serves just as a size hint here; where the image ends is decided by the records
    // read.
    image.bytes.reserve(static_cast<std::size_t>(next_free > 1 ? next_free : 1) * oq::kRecordBytes);
    for (long first = 1;; first += kChunkRecords) {
        const std::size_t at = image.bytes.size();
        // Grows the image by a full chunk so the read can land in place, then the resize below
        // trims it to the records kept. A failed read keeps none and ends the walk with what was
        // gathered so far.
        image.bytes.resize(at + kChunkRecords * oq::kRecordBytes);
        long got = file->read_at(offset_of(first), image.bytes.data() + at, kChunkRecords * oq::kRecordBytes);
        long whole = got > 0 ? got / kRecord : 0, keep = 0;
        while (keep < whole && !is_empty_record(image.bytes.data() + at + keep * oq::kRecordBytes)) ++keep;
        image.bytes.resize(at + static_cast<std::size_t>(keep) * oq::kRecordBytes);
        if (keep < kChunkRecords) break;
    }
    return image;
}

void OrderQueue::write_orderw_que(const std::filesystem::path& copy_path) {
    // Written whole under a temporary name: the order displays copy it from the share.
    if (!file_) return;
    const QueueImage image = filled_records();
    platform::write_file_atomic(fs_, copy_path, image.bytes.data(), image.bytes.size(), kQueueFilePerms);
}

}  // namespace pos::queues
