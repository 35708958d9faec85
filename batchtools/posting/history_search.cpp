/*
 * Looks through the archive folder for a file whose summary record carries the same values as the
 * batch at hand. Both searches collect matching file names, sort them and open them one after
 * another until CheckSingleHistoryFileForDuplicate finds a match, whose name is returned. The
 * search of posted deposits first drops names that are too old; the search of unanswered batches
 * has no such step. The caller supplies the function that recognises and reads a summary record,
 * so no record layout is known here.
 */
#include "batchtools/posting/history_search.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "batchtools/posting/deposit_lines.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace pos::batch {

namespace {

namespace fs = std::filesystem;

// The six places take any characters, not just digits; CheckFileDateRange later turns away names
// that hold no real date.
constexpr std::string_view kArchivePattern = "C??????.*";
constexpr int kCenturyPivot = 70;  // two-digit years below it are 20yy

// The two digits at `at`, or -1.
int TwoDigits(std::string_view s, std::size_t at) {
    if (at + 2 > s.size()) return -1;
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

char Fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned so that bytes above 127 sort after the ASCII ones whether or not
        // char is signed.
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    });
}

}  // namespace

bool CheckFileDateRange(std::string_view file_name, int days, std::time_t now) {
    // For "C240131.001" the offsets 1, 3 and 5 give 24, 1 and 31. A short name or a character that
    // is no digit gives -1, which the next test refuses; the month must pass that test before
    // DaysIn uses it as an index.
    const int yy = TwoDigits(file_name, 1), month = TwoDigits(file_name, 3), day = TwoDigits(file_name, 5);
    if (yy < 0 || month < 1 || month > 12 || day < 1) return false;
    const int year = yy < kCenturyPivot ? 2000 + yy : 1900 + yy;
    if (day > DaysIn(year, month)) return false;
    // Calendar days from local midnight, so that a change of summer time on the way moves nothing.
    const std::time_t last = platform::make_local_time(year, month, day + days, 0, 0, 0);
    // With 30 days, a file dated 1 March still counts at 00:00:00 on 31 March and is out a second
    // later. There is no upper bound, so a date in the future counts as recent.
    return last != -1 && last >= now;
}

bool CheckSingleHistoryFileForDuplicate(const fs::path& file, const std::vector<std::string>& values,
                                        const SummaryValues& summary) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = StripLineEnd(std::move(line));
        const auto found = summary(line);
        if (!found) continue;
        // Only the first summary record of a file speaks for it.
        if (found->size() != values.size()) return false;
        // The sizes were found equal above, which keeps the index inside both vectors. Two empty
        // lists would match.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!EqualNoCase((*found)[i], values[i])) return false;
        return true;
    }
    return false;
}

std::string CheckForDuplicateInHistoryFiles(const fs::path& archive_dir,
                                            const std::vector<std::string>& values,
                                            const SummaryValues& summary, std::time_t now) {
    constexpr int kRecentDays = 30;
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads keep a missing folder from throwing. is_regular_file shares ec, but
    // increment sets it anew before the loop tests it, so a failed query skips one entry, while a
    // failed increment ends the listing and the names gathered so far are still searched.
    for (fs::directory_iterator it(archive_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && platform::wildcard_match(kArchivePattern, name) &&
            !platform::is_atomic_temp_name(name))
            names.push_back(name);
    }
    // A directory is listed in no fixed order; sorting makes the reported name the same on each
    // run.
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const std::string& name : names) {
        if (!CheckFileDateRange(name, kRecentDays, now)) continue;
        if (CheckSingleHistoryFileForDuplicate(archive_dir / name, values, summary)) return name;
    }
    return {};
}

std::string FindUnansweredBatch(const fs::path& archive_dir, const std::vector<std::string>& values,
                                const SummaryValues& summary) {
    const std::string pattern = std::string(kUnansweredBase) + ".*";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(archive_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && platform::wildcard_match(pattern, name) && !platform::is_atomic_temp_name(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    // These names hold no date to test, so each one is opened until a match is found.
    for (const std::string& name : names)
        if (CheckSingleHistoryFileForDuplicate(archive_dir / name, values, summary)) return name;
    return {};
}

}  // namespace pos::batch
