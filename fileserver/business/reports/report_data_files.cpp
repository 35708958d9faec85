// Reports 56, 60 and 61: files that the server shares with programs outside the suite. 56
// copies the requester's record into the TREC files; 60 and 61 print a report that another
// program left as "RPTrr-aa.DAT" and keep it under the next number, so that it is printed once.
#include <cstdio>
#include <cstring>
#include <string>

#include "fileserver/business/shared/card_digit_mask.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/business/shared/report_records.h"
#include "fileserver/business/reports/small_reports.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz {

namespace {

// The requester's record as the TREC files take it: a record of kind '8' gives bytes 25-152,
// CR LF in its last two. The files leave the server for a program outside the suite, so a card
// number in the record leaves with its last four digits only, as on every report.
constexpr std::size_t kTrecKind = 24;
constexpr std::size_t kTrecFrom = 25;
constexpr std::size_t kTrecBytes = 128;
constexpr queues::QueueField kTerminal{2, 3};
constexpr std::size_t kDataLine = 40;

}  // namespace

void copy_terminal_record_to_trec(queues::ServerContext& ctx, ReportOutput& out, int address) {
    out.report_line_out(0, address, nullptr);
    char name[24];
    std::snprintf(name, sizeof name, "TREC%02d.DAT", address % 100);
    // The TREC files belong to the outside program: opened as they are, never created.
    auto own = ctx.fs.open(ctx.resolve(name), platform::OpenMode::kReadWrite);
    auto all = ctx.fs.open(ctx.resolve("TREC.DAT"), platform::OpenMode::kReadWrite);
    std::uint8_t r[kRecordBytes];
    char number[8];
    std::snprintf(number, sizeof number, "%03d", address % 1000);
    if (own && all && read_terminal_record(ctx, address, r) && queues::field_equals(r, kTerminal, number) &&
        r[kTrecKind] == '8') {
        mask_card_digit_runs(reinterpret_cast<char*>(r + kTrecFrom), kTrecBytes - 2);
        r[kTrecFrom + kTrecBytes - 2] = '\r';
        r[kTrecFrom + kTrecBytes - 1] = '\n';
        // A failed write leaves the file as it was; the report has no lines to tell of it.
        own->write_at(0, r + kTrecFrom, kTrecBytes);
        all->write_at(0, r + kTrecFrom, kTrecBytes);
    }
    out.report_line_out(2, address, nullptr);
}

void report_data_file(queues::ServerContext& ctx, ReportOutput& out, int address, int report) {
    out.report_line_out(0, address, nullptr);
    char name[24], next[24];
    std::snprintf(name, sizeof name, "RPT%02d-%02d.DAT", report % 100, address % 100);
    std::snprintf(next, sizeof next, "RPT%02d-%02d.DAT", (report + 1) % 100, address % 100);
    const std::filesystem::path path = ctx.resolve(name);
    auto file = ctx.fs.open(path, platform::OpenMode::kRead);
    if (!file) {
        out.report_line_out(2, address, nullptr);
        return;
    }
    bool failed = false;
    for (std::uint64_t at = 0;;) {
        char block[kDataLine];
        const long got = file->read_at(at, block, sizeof block);
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;
        ReportLine line;
        line.put(0, std::string_view(block, static_cast<std::size_t>(got)));
        out.report_line_out(1, address, line.data());
        at += static_cast<std::uint64_t>(got);
    }
    file.reset();
    if (!failed) {
        const std::filesystem::path next_path = ctx.resolve(next);
        if (ctx.fs.exists(next_path)) ctx.fs.remove(next_path);
        ctx.fs.rename(path, next_path);
    }
    out.report_line_out(2, address, nullptr);
}

}  // namespace pos::biz
