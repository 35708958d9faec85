// Report 50: the order search of a terminal's transaction review. The terminal first writes its
// criteria into its own record "21ttt"; the server lists the order headers of ORDER.QUE (or of
// an archive ORDERn.QUE) that lie inside every range, one line each, ending with the record
// number that the terminal then reads.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileserver/business/reports/queue_scan.h"
#include "fileserver/business/reports/small_reports.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/business/shared/report_records.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz {

namespace oq = queues::oq;
using queues::QueueField;

namespace {

// OrderSearchRecord: the requester's record "21ttt".
namespace search {
constexpr QueueField kTerminal{2, 3};
constexpr std::size_t kKind = 25;  // '2': a search request
constexpr QueueField kDateFrom{26, 6}, kDateTo{32, 6};
constexpr QueueField kTimeFrom{38, 4}, kTimeTo{42, 4};
constexpr QueueField kAccountFrom{46, 6}, kAccountTo{52, 6};
constexpr QueueField kServerFrom{58, 4}, kServerTo{62, 4};
constexpr QueueField kSecondFrom{66, 4}, kSecondTo{70, 4};
constexpr QueueField kLaneFrom{74, 2}, kLaneTo{76, 2};
constexpr QueueField kFirstRecord{78, 5}, kLastRecord{83, 5};
}  // namespace search

constexpr QueueField kDate = oq::kHdrDate;
constexpr QueueField kTime = oq::kHdrOpenTime;
constexpr QueueField kAccount = oq::kOrderNumber;
constexpr QueueField kServer = oq::kHdrOwner;
constexpr QueueField kSecond = oq::kHdrSecondOperator;
constexpr QueueField kLane = oq::kHdrTerminal;
constexpr QueueField kCounts = oq::kHdrCounts;

// A compared field as characters, blanks included: "  12" lies below "0001". A field wholly
// blank is one nobody wrote (no second operator, no terminal identity): it counts as the lowest
// value, all '0', so that an order without it lies inside the review's open ranges, which begin
// at "0000" and "00".
std::string compared(const std::uint8_t* r, QueueField f) {
    std::string s(queues::field_text(r, f));
    if (s.find_first_not_of(' ') == std::string::npos) s.assign(s.size(), '0');
    return s;
}

// MMDDYY compared as YYMMDD.
std::string compared_date(const std::uint8_t* r, QueueField f) {
    const std::string s = compared(r, f);
    return s.substr(4, 2) + s.substr(0, 4);
}

struct Range {
    QueueField field, from, to;
    bool date = false;
};

constexpr std::array<Range, 6> kRanges = {{
    {kDate, search::kDateFrom, search::kDateTo, true},
    {kTime, search::kTimeFrom, search::kTimeTo},
    {kAccount, search::kAccountFrom, search::kAccountTo},
    {kServer, search::kServerFrom, search::kServerTo},
    {kSecond, search::kSecondFrom, search::kSecondTo},
    {kLane, search::kLaneFrom, search::kLaneTo},
}};

std::string value(const std::uint8_t* r, const Range& range, QueueField f) {
    return range.date ? compared_date(r, f) : compared(r, f);
}

// The search record's ranges as compared, made once for the whole scan.
struct Bounds {
    std::array<std::string, kRanges.size()> from, to;
    explicit Bounds(const std::uint8_t* s) {
        for (std::size_t i = 0; i < kRanges.size(); ++i) {
            from[i] = value(s, kRanges[i], kRanges[i].from);
            to[i] = value(s, kRanges[i], kRanges[i].to);
        }
    }
};

bool wanted(const std::uint8_t* h, const Bounds& b) {
    if (h[oq::kKind] != oq::kKindHeader || queues::field_is_blank(h, kTime)) return false;
    if (queues::field_equals(h, kCounts, "000000000")) return false;
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        const std::string v = value(h, kRanges[i], kRanges[i].field);
        if (v < b.from[i] || v > b.to[i]) return false;
    }
    return true;
}

ReportLine search_line(const std::uint8_t* h, long n) {
    auto t = [h](std::size_t at, std::size_t len) {
        return std::string(reinterpret_cast<const char*>(h + at), len);
    };
    char text[96];
    std::snprintf(text, sizeof text, "%2.2s-%2.2s-%2.2s %2.2s:%2.2s %6.6s %4.4s %4.4s %2.2s %05ld",
                  t(9, 2).c_str(), t(11, 2).c_str(), t(13, 2).c_str(), t(4, 2).c_str(), t(6, 2).c_str(),
                  t(20, 6).c_str(), t(90, 4).c_str(), t(84, 4).c_str(), t(16, 2).c_str(), n % 100000);
    return ReportLine(std::string_view(text, ::strnlen(text, ReportLine::kWidth)));
}

bool request_valid(queues::ServerContext& ctx, int address, std::uint8_t* s) {
    if (!read_terminal_record(ctx, address, s)) return false;
    char number[8];
    std::snprintf(number, sizeof number, "%03d", address % 1000);
    if (!queues::field_equals(s, search::kTerminal, number) || s[search::kKind] != '2') return false;
    for (const Range& range : kRanges)
        if (value(s, range, range.from) > value(s, range, range.to)) return false;
    return true;
}

}  // namespace

bool read_order_search(queues::ServerContext& ctx, int address, std::uint8_t* criteria) {
    return request_valid(ctx, address, criteria);
}

void order_search_lines(queues::ServerContext& ctx, ReportOutput& out, int address, int archive,
                        const std::uint8_t* s) {
    out.report_line_out(0, address, nullptr);
    if (s) {
        long first = queues::field_number(s, search::kFirstRecord);
        if (first < 2) first = 2;
        const long last = queues::field_number(s, search::kLastRecord);
        const Bounds bounds(s);
        auto print = [&](long n, const std::uint8_t* h) {
            if (wanted(h, bounds)) out.report_line_out(1, address, search_line(h, n).data());
            return true;
        };
        if (archive == 0) {
            scan_order_que(ctx, first, last, print);
        } else {
            char name[24];
            std::snprintf(name, sizeof name, "ORDER%d.QUE", archive);
            scan_queue_file(ctx.fs, ctx.resolve(name), first, last, print);
        }
    }
    out.report_line_out(2, address, nullptr);
}

void order_search_report(queues::ServerContext& ctx, ReportOutput& out, int address, int archive) {
    std::uint8_t s[kRecordBytes];
    const bool valid = read_order_search(ctx, address, s);
    order_search_lines(ctx, out, address, archive, valid ? s : nullptr);
}

}  // namespace pos::biz
