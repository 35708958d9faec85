/*
 * Keeps the event log as a file of fixed size used as a ring. evlog_write takes an entry through
 * the whole cycle: evlog_open reads the header or has create lay out a new file, the record is
 * filled in and written at the next slot, and the header goes back with the slot number advanced.
 * The position is read from the file again at each open, so another EventLog object on the same
 * file goes on at the right slot. Errors after opening go through fail().
 */
#include "fileserver/service/shared/event_log.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "fileserver/service/shared/date_time.h"
#include "common/records/field.h"
#include "platform/paths.h"

namespace pos::shared {
namespace {

// Indexed by EventKind, so the order must follow the enum.
constexpr const char* kKindNames[] = {"HEADER", "START", "STOP", "LOGON", "WARNING", "**ERROR*", "INFO"};
constexpr std::uint8_t kEmptyFill = 0x1A;
// Empty records are written this many at a time when a log is created.
constexpr std::size_t kCreateChunkRecords = 64;

// Cuts a text longer than the field and pads a shorter one with blanks; no terminator is written.
template <std::size_t N>
void put_text(char (&field)[N], std::string_view text) {
    std::memset(field, ' ', N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

EventLogRecord blank_record() {
    EventLogRecord r;
    std::memset(&r, ' ', sizeof r);
    r.line_end[0] = '\r';
    r.line_end[1] = '\n';
    return r;
}

}  // namespace

std::filesystem::path EventLog::path() const {
    if (folder_.empty()) return platform::resolve_path(name_);
    return folder_ / name_;
}

// Closes the file and yields the 0 that callers return, so is_open() is false after a failure.
int EventLog::fail() {
    file_.reset();
    return 0;
}

// Writes the header as record 0, then the empty records behind it. The file must already be open;
// its old content is cut away first.
int EventLog::create(std::uint16_t capacity) {
    capacity_ = capacity == 0 ? kDefaultEventCapacity : capacity;
    first_ = next_ = 1;
    header_ = blank_record();
    get_date_time(header_.time, header_.date);
    put_text(header_.kind_number, "00");
    put_text(header_.kind_name, kKindNames[kEventHeader]);
    long_to_field(static_cast<std::int32_t>(first_), header_.numbers[kHeaderFirstRecord], 8);
    long_to_field(static_cast<std::int32_t>(next_), header_.numbers[kHeaderNextRecord], 8);
    long_to_field(static_cast<std::int32_t>(capacity_), header_.numbers[kHeaderCapacity], 8);
    if (!file_->truncate(0) || !file_->write_at(0, &header_, sizeof header_)) return fail();

    std::vector<std::uint8_t> chunk(kCreateChunkRecords * kEventRecordSize, kEmptyFill);
    for (std::size_t r = 0; r < kCreateChunkRecords; ++r) {
        chunk[r * kEventRecordSize + offsetof(EventLogRecord, line_end)] = '\r';
        chunk[r * kEventRecordSize + offsetof(EventLogRecord, line_end) + 1] = '\n';
    }
    // For 1000 records this writes 15 chunks of 64 and a last one of 40. The + 1 in the offset
    // skips the header.
    for (long done = 0; done < capacity_;) {
        long n = std::min(capacity_ - done, static_cast<long>(kCreateChunkRecords));
        auto offset = static_cast<std::uint64_t>(done + 1) * kEventRecordSize;
        if (!file_->write_at(offset, chunk.data(), static_cast<std::size_t>(n) * kEventRecordSize))
            return fail();
        done += n;
    }
    return 1;
}

void evlog_set_name(EventLog& log, std::string_view name) {
    log.name_ = std::string(name.substr(0, kEventLogNameMax));
}

int evlog_open(EventLog& log, std::uint16_t capacity) {
    log.file_ = log.fs_.open(log.path(), platform::OpenMode::kCreate);
    if (!log.file_) return 0;
    long got = log.file_->read_at(0, &log.header_, sizeof log.header_);
    if (got < 0) return log.fail();
    // A file shorter than its header is a log whose creation never finished: start it again.
    if (got < static_cast<long>(sizeof log.header_)) return log.create(capacity);

    // From here on an existing log is used: its own capacity counts and the argument is ignored.
    log.first_ = field_to_long(log.header_.numbers[kHeaderFirstRecord], 8);
    log.next_ = field_to_long(log.header_.numbers[kHeaderNextRecord], 8);
    log.capacity_ = field_to_long(log.header_.numbers[kHeaderCapacity], 8);
    // Writing at a next record outside the ring would land on the header or far past the end.
    if (log.capacity_ < 1 || log.next_ < 1 || log.next_ > log.capacity_) return log.fail();
    return 1;
}

int evlog_write(EventLog& log, int kind, std::string_view source, std::string_view short_text,
                const std::array<std::int16_t, 5>& numbers, std::string_view message) {
    // Capacity 0 means that a log missing at the first entry is created with the default size.
    if (!evlog_open(log, 0)) return 0;

    EventLogRecord r = blank_record();
    get_date_time(r.time, r.date);
    put_text(r.source, source);
    put_text(r.short_text, short_text);
    int_to_field_zero(static_cast<std::int16_t>(kind), r.kind_number, 2);
    // The range check guards the table index; another kind keeps its number and a blank name.
    if (kind >= kEventHeader && kind <= kEventInfo) put_text(r.kind_name, kKindNames[kind]);
    for (int i = 0; i < 5; ++i) long_to_field_suppress(numbers[static_cast<std::size_t>(i)], r.numbers[i], 8);
    put_text(r.message, message);

    auto offset = static_cast<std::uint64_t>(log.next_) * kEventRecordSize;
    // The entry goes out before the header. If it fails, the header on disk still names this slot,
    // and the next entry tries it again.
    if (!log.file_->write_at(offset, &r, sizeof r)) return log.fail();
    // With capacity 1000, slot 1000 is followed by 1, not 0, because record 0 is the header.
    log.next_ = log.next_ + 1 > log.capacity_ ? 1 : log.next_ + 1;
    // Capacity may exceed a 16-bit signed number, so the next-record number is written as a long.
    long_to_field_suppress(static_cast<std::int32_t>(log.next_), log.header_.numbers[kHeaderNextRecord], 8);
    if (!log.file_->write_at(0, &log.header_, sizeof log.header_)) return log.fail();
    log.file_.reset();
    return 1;
}

}  // namespace pos::shared
