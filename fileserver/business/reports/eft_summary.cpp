/*
 * Turns the card tenders of the charge queue into a small text file and lists that file on
 * request. eft_summary adds up the whole queue in memory first, then builds one line for each
 * qualifying lane and replaces the file in a single step. eft_listing works from the file alone,
 * so it shows the result of the last successful summary, not the present state of the queue. Both
 * answer the requester through the report output.
 */
#include "fileserver/business/reports/eft_summary.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fileserver/business/reports/queue_scan.h"
#include "fileserver/business/shared/report_cents.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/business/shared/report_records.h"
#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz {

namespace oq = queues::oq;
using queues::QueueField;

namespace {

// The fields of a Charge.Que record that the summary reads.
constexpr QueueField kLane{16, 2};
constexpr std::uint16_t kCardLetter = 63;
constexpr QueueField kAmount = oq::kLnAmount;
constexpr std::uint16_t kLineType = oq::kLnType;  // '6': a tender line
constexpr std::uint16_t kAnswer = 88;              // 'A' or 'O'

// The lane record "001602        ll": the summary wants its switch at byte 186.
constexpr std::size_t kLaneSwitch = 186;

constexpr char kErrorLine[] = "  Error Generating FET Summary Reoprt  ";
constexpr char kDoneLine[] = "    EFT Summary Report Generated       ";

using LaneSums = std::array<std::array<std::int64_t, kEftKinds>, kEftLanes + 1>;

// A lane needs both records, and a nonzero switch in the first; for lane 7 the keys are "001602
// 07" and "17007". The second read overwrites the buffer, so the switch has to be tested before
// it. Of the second record only its presence counts.
bool lane_qualifies(queues::ServerContext& ctx, int lane) {
    std::uint8_t r[kRecordBytes];
    char key[32];
    std::snprintf(key, sizeof key, "001602        %02d", lane);
    if (!read_keyed_record(ctx, key, r) || r[kLaneSwitch] == 0) return false;
    std::snprintf(key, sizeof key, "17%03d", lane);
    return read_keyed_record(ctx, key, r);
}

// A complete report of one line: code 0 begins it, 1 carries the text and 2 ends it.
void answer_line(ReportOutput& out, int address, const char* text) {
    out.report_line_out(0, address, nullptr);
    out.report_line_out(1, address, ReportLine(text).data());
    out.report_line_out(2, address, nullptr);
}

// The precise cause goes to show_error, while the requester gets the same general line for every
// failure.
void fail(queues::ServerContext& ctx, ReportOutput& out, int address, const char* text) {
    ctx.show_error(text);
    answer_line(out, address, kErrorLine);
}

// The sign follows the digits, so the zero padding stays intact: -1250 cents becomes "00001250-".
// The lane number stands fifth, ahead of the last sum, with a blank in the place of its sign.
// Outside programs read this layout, so its order and widths must hold.
std::string summary_line(const std::array<std::int64_t, kEftKinds>& sums, int lane, const char* date, const char* time) {
    auto magnitude = [](std::int64_t v) { return static_cast<long>(v < 0 ? -v : v); };
    auto sign = [](std::int64_t v) { return v < 0 ? '-' : ' '; };
    char line[160];
    std::snprintf(line, sizeof line, "ED:%08ld%c:%08ld%c:%08ld%c:%08ld%c:%08ld%c:%08ld%c:%8s:%5s\n", magnitude(sums[0]),
                  sign(sums[0]), magnitude(sums[1]), sign(sums[1]), magnitude(sums[2]), sign(sums[2]),
                  magnitude(sums[3]), sign(sums[3]), static_cast<long>(lane), ' ', magnitude(sums[4]), sign(sums[4]),
                  date, time);
    return line;
}

// The new file under a temporary name, then renamed over the old one.
const char* write_eft_que(queues::ServerContext& ctx, const std::string& text) {
    const std::filesystem::path path = ctx.resolve(kEftQueName);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    auto file = ctx.fs.open(temporary, platform::OpenMode::kCreateTrunc);
    if (!file) return "Cannot create: Eft.Que";
    // The text is synced before the rename, so the final name is not given to a file whose
    // contents have yet to reach the disk.
    const bool written = file->write_at(0, text.data(), text.size()) && file->sync();
    // The handle is let go first, because some systems refuse to rename a file that is still open.
    file.reset();
    // On failure the temporary file is removed and the old file keeps its name. The result is the
    // message to show, or null on success.
    if (!written || !ctx.fs.rename(temporary, path)) {
        ctx.fs.remove(temporary);
        return "Cannot write: Eft.Que";
    }
    return nullptr;
}

}  // namespace

// The answer byte decides how the card letter counts. With 'A' the letter selects kinds 0 to 3;
// with 'O' every letter but 'C' falls into kind 4, so a 'V' card is kind 1 in one case and kind 4
// in the other.
int eft_tender_kind(const std::uint8_t* r) {
    if (r[kLineType] != '6') return -1;
    const char card = static_cast<char>(r[kCardLetter]);
    if (r[kAnswer] == 'A') {
        switch (card) {
            case 'M': return 0;
            case 'V': return 1;
            case 'D': return 2;
            case 'A': return 3;
            default: return -1;
        }
    }
    if (r[kAnswer] == 'O') return card == 'C' ? -1 : 4;
    return -1;
}

void eft_summary(queues::ServerContext& ctx, ReportOutput& out, int address) {
    // Row 0 stays unused, so a lane number serves directly as the index.
    LaneSums sums{};
    const bool opened = scan_queue_file(ctx.fs, ctx.resolve(queues::kChargeQueName), 2, queues::cq::kMaxRecord + 1,
                                        [&](long, const std::uint8_t* r) {
                                            const int kind = eft_tender_kind(r);
                                            const long lane = queues::field_number(r, kLane);
                                            // These tests also guard the array: a record with an
                                            // uncounted kind, or with a lane outside 1 to
                                            // kEftLanes, adds nothing.
                                            if (kind >= 0 && lane >= 1 && lane <= kEftLanes)
                                                sums[static_cast<std::size_t>(lane)][static_cast<std::size_t>(kind)] +=
                                                    amount_text_to_cents(reinterpret_cast<const char*>(r + kAmount.at),
                                                                         kAmount.len);
                                            return true;
                                        });
    // Returning here leaves the earlier file as it was, since nothing has been written yet.
    if (!opened) {
        fail(ctx, out, address, "Cannot open: charge.que");
        return;
    }
    // The clock is read once, after the scan, so all lines carry the same date and time; the
    // digits "1405" become "14:05".
    ctx.clock.refresh();
    const char date[9] = {ctx.clock.date[0], ctx.clock.date[1], '/', ctx.clock.date[2], ctx.clock.date[3], '/',
                          ctx.clock.date[4], ctx.clock.date[5], '\0'};
    const char time[6] = {ctx.clock.time[0], ctx.clock.time[1], ':', ctx.clock.time[2], ctx.clock.time[3], '\0'};
    std::string text;
    // A qualifying lane without tenders still gets a line of zeros, while the sums of a lane that
    // does not qualify are left out.
    for (int lane = 1; lane <= kEftLanes; ++lane)
        if (lane_qualifies(ctx, lane)) text += summary_line(sums[static_cast<std::size_t>(lane)], lane, date, time);
    if (const char* failure = write_eft_que(ctx, text)) {
        fail(ctx, out, address, failure);
        return;
    }
    answer_line(out, address, kDoneLine);
}

void eft_listing(queues::ServerContext& ctx, ReportOutput& out, int address) {
    out.report_line_out(0, address, nullptr);
    auto file = ctx.fs.open(ctx.resolve(kEftQueName), platform::OpenMode::kRead);
    if (!file) {
        out.report_line_out(1, address, ReportLine(std::string(40, '*')).data());
        out.report_line_out(1, address, ReportLine("*        NO EFT.QUE FILE FOUND!         *").data());
        out.report_line_out(1, address, ReportLine(std::string(40, '*')).data());
        out.report_line_out(2, address, nullptr);
        return;
    }
    std::string text;
    char block[4096];
    for (std::uint64_t at = 0;;) {
        // A read may return less than a full block, so the offset advances by what was received,
        // and only a result of zero ends the loop.
        const long got = file->read_at(at, block, sizeof block);
        if (got < 0) {
            out.report_line_out(1, address, ReportLine("*     ERROR WRITING EFT.QUE FILE!       *").data());
            out.report_line_out(2, address, nullptr);
            return;
        }
        if (got == 0) break;
        text.append(block, static_cast<std::size_t>(got));
        at += static_cast<std::uint64_t>(got);
    }
    // Each line of the file as two report lines of 40 characters and a blank line, so that a line
    // of 78 characters is never cut across two blocks.
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        // A last line without a newline is listed too.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + from, end - from);
        // The line is cut at its first zero byte, if it has one.
        line = line.substr(0, ::strnlen(line.data(), line.size()));
        out.report_line_out(1, address, ReportLine(line.substr(0, 40)).data());
        // A line of 40 characters or fewer leaves this second part blank, so each line of the file
        // takes three report lines. Characters past the 80th are not shown.
        out.report_line_out(1, address, ReportLine(line.size() > 40 ? line.substr(40, 40) : std::string_view()).data());
        out.report_line_out(1, address, ReportLine().data());
        from = end + 1;
    }
    out.report_line_out(2, address, nullptr);
}

}  // namespace pos::biz
