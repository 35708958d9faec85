#include "fileserver/service/queues/request_records.h"

#include <cstring>

#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::queues {
namespace {

constexpr int kTerminalDigits = 100;  // the record keeps two digits of the address

std::string header_stamp(ServerContext& ctx) {
    std::uint8_t r1[oq::kRecordBytes];
    if (ctx.queue.read_order_que(1, r1) != 1) return {};
    return ctx.queue.path().string() + "|" + std::string(field_text(r1, oq::kR1Time)) +
           std::string(field_text(r1, oq::kR1Date));
}

bool is_request_record(const std::uint8_t* r) {
    return r[oq::kKind] == oq::kKindControl && field_number(r, oq::kCtlCode) == kControlReportRequest;
}

}  // namespace

void RequestRecords::index_queue(ServerContext& ctx) {
    at_.clear();
    indexed_ = header_stamp(ctx);
    std::uint8_t r[oq::kRecordBytes];
    for (long n = 2; n < ctx.queue.next_free; ++n) {
        if (ctx.queue.read_order_que(n, r) != 1 || is_empty_record(r)) break;
        if (!is_request_record(r)) continue;
        // The first record of a pair is the one kept; requests of earlier runs may have left more.
        at_.emplace(Pair{static_cast<int>(field_number(r, oq::kCtlTerminal)), field_number(r, oq::kCtlNumber1)}, n);
    }
}

bool RequestRecords::holds(ServerContext& ctx, long n, const Pair& pair, std::uint8_t* record) {
    return n > 1 && n < ctx.queue.next_free && ctx.queue.read_order_que(n, record) == 1 && is_request_record(record) &&
           field_number(record, oq::kCtlTerminal) == pair.first && field_number(record, oq::kCtlNumber1) == pair.second;
}

RequestRecords::Noted RequestRecords::note(ServerContext& ctx, int terminal, long number, long sub) {
    const Pair pair{terminal % kTerminalDigits, number};
    if (header_stamp(ctx) != indexed_) index_queue(ctx);
    QueueRecord fresh;
    make_control_record(ctx, terminal, kControlReportRequest, number, sub, fresh);
    std::uint8_t stored[oq::kRecordBytes];
    auto it = at_.find(pair);
    if (it != at_.end() && !holds(ctx, it->second, pair, stored)) {
        index_queue(ctx);
        it = at_.find(pair);
    }
    if (it != at_.end() && holds(ctx, it->second, pair, stored)) {
        if (field_text(stored, oq::kCtlTime) == field_text(fresh, oq::kCtlTime) &&
            field_text(stored, oq::kCtlDate) == field_text(fresh, oq::kCtlDate)) {
            return Noted::kKept;
        }
        order_link_field(1, it->second, fresh);
        return ctx.queue.write_order_que(it->second, fresh) == 1 ? Noted::kRewritten : Noted::kFailed;
    }
    if (ctx.queue.next_free > kLastRequestRecord) return Noted::kNoRoom;
    const long n = append_order_record(ctx, fresh);
    if (n == 0) return Noted::kFailed;
    at_[pair] = n;
    return Noted::kAppended;
}

long RequestRecords::record_of(int terminal, long number) const {
    auto it = at_.find(Pair{terminal % kTerminalDigits, number});
    return it == at_.end() ? 0 : it->second;
}

}  // namespace pos::queues
