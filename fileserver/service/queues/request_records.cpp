#include "fileserver/service/queues/request_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The queue is read in blocks of records rather than one call a record: a full day's queue is
// 64 999 records, and the first request after a start (or a closing) waits for the whole walk.
void RequestRecords::index_queue(ServerContext& ctx) {
    at_.clear();
    indexed_ = header_stamp(ctx);
    std::uint8_t r[oq::kRecordBytes];
    auto file = ctx.queue.is_open()
                    ? ctx.queue.file_system().open(ctx.queue.path(), platform::OpenMode::kRead)
                    : nullptr;
    if (!file) {
        // Read as a single record, which says why the queue cannot be read.
        if (2 < ctx.queue.next_free) ctx.queue.read_order_que(2, r);
        return;
    }
    constexpr long kBlockRecords = 512;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlockRecords) * oq::kRecordBytes);
    for (long n = 2; n < ctx.queue.next_free;) {
        const long want = std::min(kBlockRecords, ctx.queue.next_free - n);
        const long got = file->read_at(static_cast<std::uint64_t>(n - 1) * oq::kRecordBytes, block.data(),
                                       static_cast<std::size_t>(want) * oq::kRecordBytes);
        const long whole = got > 0 ? got / static_cast<long>(oq::kRecordBytes) : 0;
        for (long i = 0; i < whole; ++i, ++n) {
            const std::uint8_t* b = block.data() + static_cast<std::size_t>(i) * oq::kRecordBytes;
            if (is_empty_record(b)) return;
            if (!is_request_record(b)) continue;
            // The first record of a pair is the one kept; requests of earlier runs may have left more.
            at_.emplace(
                Pair{static_cast<int>(field_number(b, oq::kCtlTerminal)), field_number(b, oq::kCtlNumber1)},
                n);
        }
        if (whole < want) {
            // The record that could not be read whole is read as a single one, which reports a
            // short or unreadable record as every reader of the queue does.
            ctx.queue.read_order_que(n, r);
            return;
        }
    }
}

bool RequestRecords::holds(ServerContext& ctx, long n, const Pair& pair, std::uint8_t* record) {
    return n > 1 && n < ctx.queue.next_free && ctx.queue.read_order_que(n, record) == 1 &&
           is_request_record(record) && field_number(record, oq::kCtlTerminal) == pair.first &&
           field_number(record, oq::kCtlNumber1) == pair.second;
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
