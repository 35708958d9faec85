/*
 * Keeps the charge records in CHARGE.QUE, whose record 1 is a header with a counter naming the
 * last record in use. post_charge_record filters an order line, fills in the customer and hands it
 * to append_charge_record, which opens the file, writes the record after the last one, moves the
 * counter on and closes the file again. The open handle lives in the ServerContext, which these
 * functions share.
 */
#include "fileserver/service/queues/charge_queue.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::queues {
namespace {

const char* open_failure(int error) {
    switch (error) {
    case ENOENT:
        return "Not found";
    case EACCES:
    case EPERM:
        return "Access error";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    default:
        return "Unknown error";
    }
}

// Records count from 1: at 128 bytes each, record 3 starts at byte 256. Callers must rule out n
// below 1, which would wrap to a huge offset.
std::uint64_t offset_of(long n) { return static_cast<std::uint64_t>(n - 1) * oq::kRecordBytes; }

}  // namespace

int create_charge_que(ServerContext& ctx) {
    // An open handle would belong to the file about to be replaced, so it is dropped first. The
    // new file is left closed.
    close_charge_que(ctx);
    std::vector<std::uint8_t> image(cq::kCreatedRecords * oq::kRecordBytes);
    std::uint8_t* header = image.data();
    make_blank_record(header);
    // The counter names the header itself, so the first append goes to record 2.
    put_field_text(header, cq::kCounter, "0001");
    put_field_text(header, cq::kName, "CHARGE  QUE");
    ctx.clock.refresh();
    std::memcpy(header + cq::kTime.at, ctx.clock.time, 6);
    std::memcpy(header + cq::kDate.at, ctx.clock.date, 6);
    for (std::uint32_t i = 1; i < cq::kCreatedRecords; ++i) make_empty_record(image.data() + i * oq::kRecordBytes);
    if (!platform::write_file_atomic(ctx.fs, ctx.resolve(kChargeQueName), image.data(), image.size(),
                                     kQueueFilePerms)) {
        ctx.show_error("Cannot create: CHARGE.QUE");
        return 0;
    }
    return 1;
}

bool open_charge_que(ServerContext& ctx) {
    if (ctx.charge_que) return true;
    // Cleared so that an open that fails without setting errno reports "Unknown error" and not
    // some earlier cause.
    errno = 0;
    ctx.charge_que = ctx.fs.open(ctx.resolve(kChargeQueName), platform::OpenMode::kReadWrite);
    if (ctx.charge_que) return true;
    ctx.show_error(std::string("Cannot open CHARGE.QUE : ") + open_failure(errno));
    return false;
}

void close_charge_que(ServerContext& ctx) { ctx.charge_que.reset(); }

int read_charge_que(ServerContext& ctx, long n, std::uint8_t* buf) {
    if (!ctx.charge_que && !open_charge_que(ctx)) {
        ctx.show_error("Error reading CHARGE.QUE - not open");
        return 0;
    }
    if (n < 1 || read_queue_record(*ctx.charge_que, n, buf) != 1) {
        ctx.show_error("Error reading CHARGE.QUE");
        return 0;
    }
    return 1;
}

// Unlike read_charge_que, this does not open the file, and it sets the line end in the caller's
// own buffer.
int write_charge_que(ServerContext& ctx, long n, std::uint8_t* record) {
    if (n > static_cast<long>(cq::kMaxRecord)) {
        char line[64];
        std::snprintf(line, sizeof line, "Charge trans limit exceeded: %8ld", n);
        ctx.show_error(line);
        return 0;
    }
    set_line_end(record);
    if (!ctx.charge_que || n < 1 || !ctx.charge_que->write_at(offset_of(n), record, oq::kRecordBytes)) {
        ctx.show_error("Error writing CHARGE.QUE - not open");
        return 0;
    }
    return 1;
}

bool charge_line_qualifies(const std::uint8_t* line) {
    if (line[oq::kLnItem.at] != '9' || line[oq::kLnVoid] == 'V') return false;
    // A line the closing carried into the next day with its open order is in the charge file of
    // the day it was tendered: a second copy would be settled twice.
    if (line[oq::kLnCarry] == 'f') return false;
    if (field_is_blank(line, oq::kLnAmount) && field_is_blank(line, oq::kLnTip)) return false;
    // The type decides last: '8' is enough by itself, while '6' needs a '.' at the tip point or an
    // 'r' at the recharge mark.
    switch (line[oq::kLnType]) {
    case '8':
        return true;
    case '4':
        return line[oq::kLnTipPoint] == '.';
    case '5':
        return line[oq::kLnCardField] != ' ';
    case '6':
        return line[oq::kLnTipPoint] == '.' || line[oq::kLnRecharge] == 'r';
    default:
        return false;
    }
}

long append_charge_record(ServerContext& ctx, const std::uint8_t* source) {
    if (!open_charge_que(ctx)) return 0;
    QueueRecord header;
    if (read_charge_que(ctx, 1, header) != 1) {
        close_charge_que(ctx);
        return 0;
    }
    long n = field_number(header, cq::kCounter);
    // A counter below 2 is taken as 1, so the header is never the target: "0001" gives record 2,
    // "0057" gives record 58.
    if (n < 2 || n > 9999) n = 1;
    long next = n + 1;
    if (next > static_cast<long>(cq::kMaxRecord)) {
        // The counter stays at the limit: the day's records are never written over.
        char line[64];
        std::snprintf(line, sizeof line, "Charge trans limit exceeded: %8ld", next);
        ctx.show_error(line);
        close_charge_que(ctx);
        return 0;
    }
    QueueRecord record;
    std::memcpy(record, source, oq::kRecordBytes);
    long written = 0;
    // The record goes first and the counter second. If the counter cannot be written, 0 is
    // returned and the counter has not moved on, so the next append takes the same record number.
    if (write_charge_que(ctx, next, record) == 1) {
        put_field_digits(header, cq::kCounter, next);
        if (write_charge_que(ctx, 1, header) == 1) written = next;
    }
    // Journal records reach CHARGE.QUE only here (the start-up rebuild copies order lines alone),
    // so each one is made durable before it counts as taken.
    if (written && !ctx.charge_que->sync()) ctx.show_error("Error writing CHARGE.QUE");
    close_charge_que(ctx);
    return written;
}

void post_charge_record(ServerContext& ctx, const std::uint8_t* line) {
    if (!charge_line_qualifies(line)) return;
    // The customer comes from the posting header, so ctx must hold the header of this line's
    // order. Working on a copy leaves the caller's line unchanged.
    QueueRecord copy;
    std::memcpy(copy, line, oq::kRecordBytes);
    std::memcpy(copy + cq::kCustomer.at, ctx.posting_header() + oq::kHdrCustomer.at, cq::kCustomer.len);
    append_charge_record(ctx, copy);
}

}  // namespace pos::queues
