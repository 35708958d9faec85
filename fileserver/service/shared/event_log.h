// The event log (EVENT0.LOG): a header record and a ring of 128-byte text records. The header
// keeps the number of the record to write next, so a restarted server goes on where it stopped
// and overwrites the oldest entries once the ring has wrapped. The file is opened and closed for
// every entry; one thread writes at a time.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace pos::shared {

// One record of the file, also the header (record 0). Text, blank padded, CR LF at the end.
struct EventLogRecord {
    char date[6];    // "%m%d%y"
    char time[6];    // "%H%M%S"
    char source[8];  // "DROVIK" for the file server
    char short_text[8];
    char kind_number[2];  // two digits, leading zero
    char kind_name[8];
    char blank1[2];
    char numbers[5][8];  // right-justified; in the header: first record, next record, capacity
    char message[40];
    char blank2[6];
    char line_end[2];  // CR LF
};
static_assert(sizeof(EventLogRecord) == 128);

inline constexpr std::size_t kEventRecordSize = sizeof(EventLogRecord);
inline constexpr std::uint16_t kDefaultEventCapacity = 1000;
inline constexpr std::size_t kEventLogNameMax = 15;
inline constexpr char kDefaultEventLogName[] = "EVENT.LOG";
// Header numbers[] slots.
inline constexpr int kHeaderFirstRecord = 0;
inline constexpr int kHeaderNextRecord = 1;
inline constexpr int kHeaderCapacity = 2;

enum EventKind : int {
    kEventHeader = 0,
    kEventStart = 1,
    kEventStop = 2,
    kEventLogon = 3,
    kEventWarning = 4,
    kEventError = 5,
    kEventInfo = 6,
};

class EventLog {
  public:
    // The name is taken relative to `folder`; an empty folder means the working folder through
    // the path resolver.
    explicit EventLog(platform::FileSystem& fs = platform::default_fs(), std::filesystem::path folder = {})
        : fs_(fs), folder_(std::move(folder)) {}

    const std::string& name() const { return name_; }
    bool is_open() const { return file_ != nullptr; }

  private:
    friend void evlog_set_name(EventLog&, std::string_view);
    friend int evlog_open(EventLog&, std::uint16_t);
    friend int evlog_write(EventLog&, int, std::string_view, std::string_view,
                           const std::array<std::int16_t, 5>&, std::string_view);

    std::filesystem::path path() const;
    int fail();
    int create(std::uint16_t capacity);

    platform::FileSystem& fs_;
    std::filesystem::path folder_;
    std::string name_ = kDefaultEventLogName;
    std::unique_ptr<platform::RandomFile> file_;
    EventLogRecord header_{};
    long first_ = 1;
    long next_ = 1;
    long capacity_ = 0;
};

// Replaces the file name (at most 15 characters kept).
void evlog_set_name(EventLog& log, std::string_view name);

// Opens the log, or creates it with `capacity` empty records (1000 when 0), and leaves it open.
// 1 on success; 0 when the file cannot be opened, read or written, or its header holds no usable
// ring (no capacity, or a next record outside it): such a file is left as it is.
int evlog_open(EventLog& log, std::uint16_t capacity);

// Appends one entry at the next record, advances the ring and closes the file. 1 on success,
// 0 when nothing could be written.
int evlog_write(EventLog& log, int kind, std::string_view source, std::string_view short_text,
                const std::array<std::int16_t, 5>& numbers, std::string_view message);

}  // namespace pos::shared
