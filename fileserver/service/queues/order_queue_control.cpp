/*
 * Builds control records and appends records at the queue's next free number. A control record is
 * filled in by make_control_record and then handed to append_order_record, which sets its link
 * field and writes it. Both paths share the counters in ctx.queue, and these move only after a
 * successful write.
 */
#include "fileserver/service/queues/order_queue_control.h"

#include <cstring>

#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::queues {
namespace {

const char* control_name(int code) {
    switch (code) {
    case kControlReportRequest:
        return "Rpt Req ";
    case kControlRelease:
        return "Release Concurrency";
    default:
        return "";
    }
}

}  // namespace

long append_order_record(ServerContext& ctx, std::uint8_t* record) {
    long n = ctx.queue.next_free;
    // The link must be set before the write, since the stored record carries its own number.
    order_link_field(1, n, record);
    if (ctx.queue.write_order_que(n, record) != 1) return 0;
    // Advancing after the write means a refused number is given to the next record instead of
    // leaving a gap.
    ctx.queue.next_free = n + 1;
    if (n > ctx.queue.highest_written) ctx.queue.highest_written = n;
    return n;
}

void make_control_record(ServerContext& ctx, int terminal, int code, long number1, long number2, std::uint8_t* r) {
    // Must come first: it blanks the whole record, and fields not set below stay blank.
    make_blank_record(r);
    ctx.clock.refresh();
    std::memcpy(r + oq::kCtlTime.at, ctx.clock.time, 4);
    r[oq::kKind] = oq::kKindControl;
    std::memcpy(r + oq::kCtlDate.at, ctx.clock.date, 6);
    put_field_digits(r, oq::kCtlTerminal, terminal);
    put_field_digits(r, oq::kCtlCode, code);
    const char* name = control_name(code);
    // Copies the name without its terminator; an unknown code has an empty name, so the field
    // stays blank.
    std::memcpy(r + oq::kCtlName, name, std::strlen(name));
    // Zero means no number and leaves the field blank instead of all zeros.
    if (number1 != 0) put_field_digits(r, oq::kCtlNumber1, number1);
    if (number2 != 0) put_field_digits(r, oq::kCtlNumber2, number2);
}

long append_order_control_record(ServerContext& ctx, int terminal, int code, long number1, long number2) {
    QueueRecord r;
    make_control_record(ctx, terminal, code, number1, number2, r);
    return append_order_record(ctx, r);
}

}  // namespace pos::queues
