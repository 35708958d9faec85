/*
 * Lists open orders by walking the order index and reading each named header from the order queue.
 * each_open_order does the walking and filtering for both reports and hands every header that
 * passes to a callback, which lays out and prints one line. The record lives in a buffer of the
 * loop, so a callback must use it before returning. Because the header is read afresh, it decides
 * whether an order is open, not its presence in the index.
 */
#include "fileserver/business/reports/open_orders_report.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "fileserver/business/shared/report_line.h"
#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz {

namespace oq = queues::oq;
using queues::QueueField;

namespace {

// The fields of an order header that the open-order reports show (ORDER.QUE layout).
constexpr QueueField kTime = oq::kHdrOpenTime;      // HHMM; blank: not an open order header
constexpr QueueField kDateShown{9, 4};              // report 68
constexpr QueueField kAccount = oq::kOrderNumber;   // order or table number
constexpr QueueField kServerName{29, 10};
// Report 68 fits more columns into a line, so it shows only the first six characters of the name
// and the first four of the pending field.
constexpr QueueField kServerName68{29, 6};
constexpr std::uint16_t kByte42 = 42;               // report 68
constexpr QueueField kPending{84, 6};
constexpr QueueField kPending68{84, 4};
constexpr QueueField kServer = oq::kHdrOwner;       // four digits
constexpr std::uint16_t kState = oq::kHdrState;     // report 68
constexpr QueueField kCountA = oq::kHdrLinesPosted;
constexpr QueueField kCountB = oq::kHdrLinesNew;

std::string_view text(const std::uint8_t* r, QueueField f) { return queues::field_text(r, f); }

// The two counts added, as three digits with leading zeros blanked (0 shows as "  0").
void put_count(ReportLine& line, std::size_t column, const std::uint8_t* r) {
    long sum = queues::field_number(r, kCountA) + queues::field_number(r, kCountB);
    char digits[8];
    // The remainder keeps the sum to three digits: 7 and 5 give "012", shown as " 12", and a sum
    // of 1004 shows as "  4".
    std::snprintf(digits, sizeof digits, "%03ld", sum % 1000);
    for (int i = 0; i < 2 && digits[i] == '0'; ++i) digits[i] = ' ';
    line.put(column, std::string_view(digits, 3));
}

// Every order header that ORDER.INX names and that is open, in key order.
void each_open_order(queues::ServerContext& ctx, const std::function<void(const std::uint8_t*)>& fn) {
    // Without an open index or queue no order is passed on, and the report consists of its frame
    // alone.
    kdb::IndexControlBlock* index = ctx.keyed ? ctx.keyed->get_index(queues::kOrderIndexSlot) : nullptr;
    if (!index || !ctx.queue.is_open()) return;
    std::uint8_t key[kdb::kMaxKeySize];
    // value and tag together form the record number, with tag as the high part: tag 1 and value 10
    // name record 65546.
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    for (int more = kdb::firstkey(index, key, &value, &tag); more; more = kdb::findkey(index, 3, key, &value, &tag)) {
        // The deleted mark sits in the same byte as the high part of the record number, so it must
        // be ruled out before the number is computed.
        if (tag == kdb::kDeletedTag) continue;
        std::uint8_t r[oq::kRecordBytes];
        // A record that cannot be read is left out rather than listed from stale data.
        if (ctx.queue.read_order_que(static_cast<long>(tag) * 65536 + value, r) != 1) continue;
        if (r[oq::kHdrClosed] == '1' || queues::field_is_blank(r, kTime)) continue;
        fn(r);
    }
}

}  // namespace

void orders_now_open(queues::ServerContext& ctx, const fs::ReportTitles& titles, ReportOutput& out, int address) {
    out.report_line_out(0, address, nullptr);
    out.report_line_out(1, address, ReportLine(titles.line(1, 1)).data());
    out.report_line_out(1, address, ReportLine(titles.line(1, 2)).data());
    out.report_line_out(1, address, ReportLine(" =======================================").data());
    each_open_order(ctx, [&](const std::uint8_t* r) {
        ReportLine line;
        line.put(1, text(r, kAccount)).put(8, text(r, kServerName)).put(19, text(r, kServer));
        line.put(25, text(r, kPending)).put(32, text(r, kTime));
        // The count takes columns 37 to 39, the end of the line.
        put_count(line, 37, r);
        out.report_line_out(1, address, line.data());
    });
    out.report_line_out(2, address, nullptr);
}

void OpenOrdersByServer(queues::ServerContext& ctx, ReportOutput& out, int address, int server) {
    char log[96];
    std::snprintf(log, sizeof log, "%sTable Open Status Report Request by Term: %hd", "[OpenOrdersByServer] ",
                  static_cast<short>(address));
    ctx.log(log);
    out.report_line_out(0, address, nullptr);
    each_open_order(ctx, [&](const std::uint8_t* r) {
        // The comparison is by number, so leading zeros in the four-digit field do not matter:
        // "0012" matches server 12.
        if (queues::field_number(r, kServer) != server) return;
        ReportLine line;
        line.put(0, text(r, kAccount)).put(7, text(r, kServerName68)).put(14, text(r, kDateShown));
        line.put(19, text(r, kTime));
        // These two bytes are copied into the line as they stand, one character each.
        line.at(24)[0] = static_cast<char>(r[kState]);
        line.at(26)[0] = static_cast<char>(r[kByte42]);
        line.put(28, text(r, kServer)).put(32, text(r, kPending68));
        put_count(line, 37, r);
        out.report_line_out(1, address, line.data());
    });
    out.report_line_out(2, address, nullptr);
}

}  // namespace pos::biz
