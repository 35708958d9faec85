// Report 29: the check documents of the day (order lines whose text reads "  Doc # "), one line
// each, and their total. The amount field of a check document holds whole cents.
#include <cstdio>
#include <cstring>

#include "fileserver/business/reports/queue_scan.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/business/reports/small_reports.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "common/records/field.h"

namespace pos::biz {

namespace oq = queues::oq;
using queues::QueueField;

namespace {

constexpr QueueField kDocumentMark{53, 8};
constexpr QueueField kAmount = oq::kLnAmount;
constexpr QueueField kSecondAmount{77, 8};
constexpr QueueField kServer{98, 4};
constexpr QueueField kAccount{28, 6};

// Leading blanks are skipped, then digits are gathered until the first other character or the end
// of the field: "  1250" gives 1250 cents, and a wholly blank field gives 0.
std::int64_t whole_cents(const std::uint8_t* r) {
    std::int64_t value = 0;
    std::size_t i = 0;
    while (i < kAmount.len && r[kAmount.at + i] == ' ') ++i;
    for (; i < kAmount.len && r[kAmount.at + i] >= '0' && r[kAmount.at + i] <= '9'; ++i)
        value = value * 10 + (r[kAmount.at + i] - '0');
    return value;
}

}  // namespace

// Each line goes out while the queue is being scanned, so the count and the total are known only
// afterwards and stand below the lines. A day without check documents still prints the headings
// and the total line.
void check_summary(queues::ServerContext& ctx, ReportOutput& out, int address) {
    out.report_line_out(0, address, nullptr);
    for (const char* heading : {"  REPORT 29      CHECK SUMMARY         ", "  Check #        $         Serv  Acct  ",
                                "  ====================================="})
        out.report_line_out(1, address, ReportLine(heading).data());
    long count = 0;
    std::int64_t total = 0;
    scan_order_que(ctx, 2, oq::kMaxRecord, [&](long, const std::uint8_t* r) {
        // The two single-byte tests come first, so the text comparison runs only for lines of kind
        // '1' that are not void.
        if (r[oq::kLnVoid] == 'V' || r[oq::kKind] != '1' || !queues::field_equals(r, kDocumentMark, "  Doc # "))
            return true;
        ReportLine line;
        // The amount is shown as the text in the record; only the total goes through whole_cents.
        line.put(2, queues::field_text(r, kAmount)).put(12, queues::field_text(r, kSecondAmount));
        line.put(27, queues::field_text(r, kServer)).put(33, queues::field_text(r, kAccount));
        out.report_line_out(1, address, line.data());
        ++count;
        total += whole_cents(r);
        return true;
    });
    out.report_line_out(1, address, ReportLine().data());
    ReportLine line;
    line.put(2, "TOTAL $");
    shared::cents_to_field(static_cast<std::int32_t>(total), line.at(9), 11);
    char digits[8];
    // The remainder keeps the count to four characters, so it fits its column and the buffer: 7
    // shows as "   7", 12345 as "2345".
    std::snprintf(digits, sizeof digits, "%4ld", count % 10000);
    line.put(27, digits).put(33, "Checks");
    out.report_line_out(1, address, line.data());
    out.report_line_out(2, address, nullptr);
}

}  // namespace pos::biz
