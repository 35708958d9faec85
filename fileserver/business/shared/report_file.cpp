/*
 * Collects report bytes in a buffer and writes them in blocks at the running offset written_.
 * create() starts a file with clean state, append() fills the buffer, and close() pads, flushes
 * and releases the file. After one failed write the caller can go on, but nothing more is written
 * to that file.
 */
#include "fileserver/business/shared/report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pos::biz {

namespace {
constexpr std::size_t kFlushAt = 32768;
constexpr unsigned kReportFilePerms = 0644;
}  // namespace

std::string report_file_name(int number, const char* mmddyy) {
    char name[16];
    // Number 7 and "010204" give "RP070102"; the year is cut off.
    std::snprintf(name, sizeof name, "RP%02d%.4s", number % 100, mmddyy);
    return name;
}

void ReportFile::report_failure(std::string_view what) {
    if (failed_) return;  // one notice per report
    failed_ = true;
    const std::string text = std::string(what) + " " + name_;
    ctx_.show_error(text);
    ctx_.log("[ReportFile] " + text + ": " + std::strerror(errno));
}

bool ReportFile::create(const std::string& name) {
    // Must come before the resets, since closing still writes the old file's buffer at the old
    // offset.
    close();
    name_ = name;
    failed_ = false;
    written_ = 0;
    buffer_.clear();
    const std::filesystem::path path = ctx_.resolve(name);
    if (ctx_.fs.exists(path)) ctx_.fs.remove(path);
    file_ = ctx_.fs.open(path, platform::OpenMode::kCreateTrunc, kReportFilePerms);
    if (!file_) {
        report_failure("Cannot create report file");
        return false;
    }
    return true;
}

void ReportFile::append(const void* data, std::size_t n) {
    if (!file_) return;
    buffer_.append(static_cast<const char*>(data), n);
    if (buffer_.size() >= kFlushAt) flush();
}

void ReportFile::flush() {
    if (!file_ || buffer_.empty()) return;
    if (!failed_) {
        if (file_->write_at(written_, buffer_.data(), buffer_.size())) {
            written_ += buffer_.size();
        } else {
            report_failure("Cannot write report file");
        }
    }
    // Emptied after a failure too, so the buffer cannot keep growing.
    buffer_.clear();
}

void ReportFile::close(std::size_t record, std::uint8_t fill) {
    if (!file_) return;
    if (record > 0) {
        // With 300 bytes and 128-byte records, 44 are held and 84 fill bytes follow.
        std::size_t held = static_cast<std::size_t>((written_ + buffer_.size()) % record);
        if (held != 0) buffer_.append(record - held, static_cast<char>(fill));
    }
    flush();
    file_.reset();
}

}  // namespace pos::biz
