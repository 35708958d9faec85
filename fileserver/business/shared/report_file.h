// A report file in the server's working folder ("RP" + number + MMDD), which the terminal then
// reads through the server's C: share. An older file of the name is removed before the new one
// is created, so a terminal never reads yesterday's report as today's. A file that cannot be
// created, and a write that fails part-way, are shown on the status view and logged; the
// report itself goes on (its end frame is still sent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// "RP" + the report number as two digits + "MMDD" from the 6-character date "MMDDYY".
std::string report_file_name(int number, const char* mmddyy);

class ReportFile {
public:
    explicit ReportFile(queues::ServerContext& ctx) : ctx_(ctx) {}
    ~ReportFile() { close(); }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // False when it cannot be created (shown and logged).
    bool create(const std::string& name);
    // Buffered; nothing happens while no file is open.
    void append(const void* data, std::size_t n);
    // Fills the last `record`-byte record up with `fill` (record 0: no fill), writes what is
    // buffered and closes the file.
    void close(std::size_t record = 0, std::uint8_t fill = 0);
    bool is_open() const { return file_ != nullptr; }

private:
    void flush();
    void report_failure(std::string_view what);

    queues::ServerContext& ctx_;
    std::unique_ptr<platform::RandomFile> file_;
    std::string name_;
    std::string buffer_;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace pos::biz
