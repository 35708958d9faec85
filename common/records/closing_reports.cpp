#include "common/records/closing_reports.h"

#include <string>

namespace pos::shared {

namespace {

constexpr char kKeptSuffix[] = ".CLS";
constexpr std::size_t kMostReportBytes = 16u << 20;  // a report file is a few thousand lines at most

// The whole of `from` copied to `to`, through a temporary name so that `to` is either the old
// file or the whole copy.
bool copy_whole(platform::FileSystem& fs, const std::filesystem::path& from, const std::filesystem::path& to) {
    auto in = fs.open(from, platform::OpenMode::kRead);
    if (!in) return false;
    const long long size = in->size();
    if (size < 0 || static_cast<unsigned long long>(size) > kMostReportBytes) return false;
    std::string data(static_cast<std::size_t>(size), '\0');
    if (size > 0 && in->read_at(0, data.data(), data.size()) != size) return false;
    in.reset();
    return platform::write_file_atomic(fs, to, data.data(), data.size());
}

// "RP", the report number and the month and day: eight characters, six of them digits.
bool report_file_name(const std::filesystem::path& report) {
    const std::string name = report.filename().string();
    if (name.size() != 8 || (name[0] != 'R' && name[0] != 'r') || (name[1] != 'P' && name[1] != 'p')) return false;
    for (std::size_t i = 2; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

std::filesystem::path kept_closing_report(const std::filesystem::path& report) {
    std::filesystem::path kept = report;
    kept += kKeptSuffix;
    return kept;
}

bool keep_closing_report(platform::FileSystem& fs, const std::filesystem::path& report) {
    return copy_whole(fs, report, kept_closing_report(report));
}

void drop_kept_closing_report(platform::FileSystem& fs, const std::filesystem::path& report) {
    const std::filesystem::path kept = kept_closing_report(report);
    if (fs.exists(kept)) fs.remove(kept);
}

bool put_back_closing_report(platform::FileSystem& fs, const std::filesystem::path& report) {
    if (!report_file_name(report)) return false;
    const std::filesystem::path kept = kept_closing_report(report);
    if (!fs.exists(kept)) return false;
    return copy_whole(fs, kept, report);
}

}  // namespace pos::shared
