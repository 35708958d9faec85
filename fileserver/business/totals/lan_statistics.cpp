/*
 * Counts events per terminal address in memory, appends them to a text log as blocks, and prints a
 * report from the tail of that log. Both jobs share one counter array: the report first forces the
 * live counts out to the log, then adds the parsed log lines into the same array for its summary,
 * and clears it at the end. A busy flag keeps a log write from running while the array serves the
 * report. The parser relies on the exact column layout the writer produces, so the two must change
 * together.
 */
#include "fileserver/business/totals/lan_statistics.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileserver/business/shared/report_line.h"
#include "platform/clock.h"

namespace pos::biz {

namespace {

constexpr long long kListedBytes = 4000;
constexpr std::size_t kReadPiece = 39;       // the log is read 39 characters at a time
// A stamp line such as "12-34-56  09:30     15" has the blank after the time at offset 15; strtol
// skips the blanks and reads 15.
constexpr std::size_t kStampInterval = 15;   // the interval value follows this column

bool any_counted(const std::array<std::int32_t, kCommunCounters>& c) {
    for (std::int32_t v : c)
        if (v != 0) return true;
    return false;
}

// Addresses stay below 70, so "%3d" leaves a blank in front; report_body tells counter lines from
// stamp lines by that first blank.
std::string counter_line(int address, const std::array<std::int32_t, kCommunCounters>& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%3d%6ld%6ld%6ld%6ld%6ld", address, static_cast<long>(c[0]), static_cast<long>(c[1]),
                  static_cast<long>(c[2]), static_cast<long>(c[3]), static_cast<long>(c[4]));
    return text;
}

// The log as its reader takes it: pieces of at most 39 characters, each ending at a line end when
// one comes first; the line end (CR LF or LF) is taken as one character.
std::vector<std::string> read_pieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only a CR directly before an LF is dropped; a lone CR stays in the piece and counts
        // towards the 39 characters.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        piece += c;
        if (c == '\n' || piece.size() == kReadPiece) {
            pieces.push_back(std::move(piece));
            piece.clear();
        }
    }
    // The caller cuts the last character off each piece, so an unfinished last line is given a
    // newline to lose.
    if (!piece.empty()) pieces.push_back(piece + '\n');
    return pieces;
}

}  // namespace

void LanStatistics::clear_commun_counters() {
    for (auto& c : counters_) c.fill(0);
}

void LanStatistics::count_intake_error(int address) {
    // An address outside 0 to 69 is ignored, which keeps the index inside the array.
    if (address >= 0 && address < kCommunAddresses) ++counters_[static_cast<std::size_t>(address)][kCounterErrors];
}

void LanStatistics::write_commun_log(int interval) {
    if (first_call_) {
        // The counters start at 0 with the process; clearing them here would drop the errors
        // counted before the first write.
        first_call_ = false;
        busy_ = false;
    }
    if (busy_) return;
    const std::time_t now = platform::clock().now();
    long minutes = 0;
    // Whole minutes are compared: with interval 15, 899 seconds give 14 and nothing is written,
    // while 900 give 15. An interval of 0 or less skips the test and stamps 0 minutes.
    if (interval > 0) {
        minutes = static_cast<long>((now - last_write_) / 60);
        if (minutes < interval) return;
    }
    auto file = ctx_.fs.open(ctx_.resolve(kCommunLogName), platform::OpenMode::kCreate);
    if (!file) return;
    const std::string text = block(minutes);
    long long size = file->size();
    if (size < 0 || !file->write_at(static_cast<std::uint64_t>(size), text.data(), text.size())) {
        ctx_.log(std::string("[write_commun_log] Cannot write ") + kCommunLogName);
        return;  // the counters are kept for the next write
    }
    // Counters and write time change only after the append succeeded, so a failed write loses no
    // counts here.
    clear_commun_counters();
    last_write_ = now;
}

std::string LanStatistics::block(long minutes) {
    // The stamp is cut from the clock's text fields, two characters at a time, so they must be
    // refreshed first.
    ctx_.clock.refresh();
    const char* d = ctx_.clock.date;
    const char* t = ctx_.clock.time;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%2.2s-%2.2s-%2.2s  %2.2s:%2.2s %6ld\r\n", d, d + 2, d + 4, t, t + 2, minutes);
    std::string text = stamp;
    for (int a = 0; a < kCommunAddresses; ++a) {
        // Any counter, not the polls alone: the errors are the one counter this system raises.
        if (any_counted(counters_[static_cast<std::size_t>(a)])) text += counter_line(a, counters_[static_cast<std::size_t>(a)]) + "\r\n";
    }
    return text;
}

std::string LanStatistics::commun_block() {
    first_call_ = false;
    return block(0);
}

void LanStatistics::lan_statistics_report(ReportOutput& out, int address) {
    // This must come before busy_ is set, or the write would return at once and the latest counts
    // would be missing from the log.
    write_commun_log(-1);
    busy_ = true;
    auto file = ctx_.fs.open(ctx_.resolve(kCommunLogName), platform::OpenMode::kRead);
    // A log that cannot be opened gives -1 and an empty report; a log of size 0 is readable and
    // still gets its headings and a summary.
    long long size = file ? file->size() : -1;
    bool readable = size >= 0;
    std::string text;
    if (size > 0) {
        // A log of 10000 bytes is read from offset 6000, a shorter one than 4000 from its start.
        long long from = size > kListedBytes ? size - kListedBytes : 0;
        text.resize(static_cast<std::size_t>(size - from));
        long got = file->read_at(static_cast<std::uint64_t>(from), text.data(), text.size());
        readable = got >= 0;
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (from > 0) {
            // The line cut at the start of the piece read is not listed.
            std::size_t end = text.find('\n');
            text.erase(0, end == std::string::npos ? text.size() : end + 1);
        }
    }
    if (readable) {
        report_body(out, address, text);
    } else {
        out.report_line_out(0, address, nullptr);
        out.report_line_out(2, address, nullptr);
    }
    // The array now holds sums taken from the log; left in place, they would be appended to the
    // log again as new counts.
    clear_commun_counters();
    busy_ = false;
}

void LanStatistics::report_body(ReportOutput& out, int address, const std::string& text) {
    auto print = [&](const std::string& line) { out.report_line_out(1, address, ReportLine::terminated(line).data()); };
    const std::string heading = "TRL POLLS  NRCV  NSND  T.O. ERROR       ";
    const std::string rule(40, '=');
    out.report_line_out(0, address, nullptr);
    print(" LAN Communications Statistics - detail ");
    print(heading);
    print(rule);

    long pending = 0, seconds = 0;
    bool listing = false;
    for (const std::string& piece : read_pieces(text)) {
        // Listing starts at the first stamp line, so counter lines whose own stamp fell outside
        // the tail are neither printed nor summed.
        if (!listing && (piece.empty() || piece[0] == ' ' || piece[0] == '\n')) continue;
        listing = true;
        const std::string line = piece.substr(0, piece.size() - 1);
        print(line);
        if (line.empty()) continue;
        if (line[0] != ' ') {
            pending = line.size() > kStampInterval ? std::strtol(line.c_str() + kStampInterval, nullptr, 10) : 0;
            continue;
        }
        // The interval is added at the first counter line of its block and then zeroed: a block
        // with three terminals adds it once, a block with no counter lines not at all.
        if (pending > 0) seconds += pending;
        pending = 0;
        int a = 0;
        long v[kCommunCounters] = {};
        // Lines that do not yield an address and five numbers have been printed already but add
        // nothing to the summary.
        if (std::sscanf(line.c_str(), "%d%ld%ld%ld%ld%ld", &a, &v[0], &v[1], &v[2], &v[3], &v[4]) != 6) continue;
        if (a < 1 || a >= kCommunAddresses) continue;
        for (int k = 0; k < kCommunCounters; ++k) counters_[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)] += static_cast<std::int32_t>(v[k]);
    }

    print(" ");
    print("SUMMARY PER TERMINAL:");
    print(heading);
    print(rule);
    long sums[kCommunCounters] = {};
    for (int a = 0; a < kCommunAddresses; ++a) {
        const auto& c = counters_[static_cast<std::size_t>(a)];
        if (!any_counted(c)) continue;
        print(counter_line(a, c));
        for (int k = 0; k < kCommunCounters; ++k) sums[k] += c[static_cast<std::size_t>(k)];
    }
    char line[64];
    std::snprintf(line, sizeof line, "*  %6ld%6ld%6ld%6ld%6ld", sums[0], sums[1], sums[2], sums[3], sums[4]);
    print(line);
    std::snprintf(line, sizeof line, "Time (seconds): %6ld", seconds);
    print(line);
    // With no interval found the rate is printed as 0 instead of dividing by zero.
    std::snprintf(line, sizeof line, "Polls/second: %4ld ", seconds > 0 ? sums[0] / seconds : 0L);
    print(line);
    out.report_line_out(2, address, nullptr);
}

}  // namespace pos::biz
