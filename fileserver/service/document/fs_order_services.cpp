#include "fileserver/service/document/fs_order_services.h"

#include <cstdio>
#include <cstring>

#include "fileserver/service/document/fs_document.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_lines.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_intake.h"
#include "fileserver/service/queues/posting_order.h"
#include "fileserver/service/queues/queue_events.h"
#include "fileserver/service/queues/table_status.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::fs {

using namespace pos::queues;

namespace {

constexpr const char* kPrefix = "[CDrovik32Doc::SvMesg1] ";
constexpr std::size_t kPayload = frames::type1::kPayload;
constexpr std::size_t kIdBytes = 26;
constexpr std::uint8_t kHeld = 0xFF;

std::uint8_t* header(CDrovik32Doc& doc) { return doc.ctx.order.header; }

void show_line(CDrovik32Doc& doc, int column, const std::string& text) {
    doc.status().display_terminal_line(doc.ctx.requesting_address, 0, column, text);
}

void log(CDrovik32Doc& doc, const std::string& text) { doc.trace(kPrefix + text); }

int three_digits(const std::uint8_t* p) {
    int n = 0;
    for (int i = 0; i < 3; ++i) n = n * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
    return n;
}

int four_digits(const std::uint8_t* p) {
    int n = 0;
    for (int i = 0; i < 4; ++i) n = n * 10 + (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : 0);
    return n;
}

TranStat& tran_stat(CDrovik32Doc& doc) { return doc.m_tranStat[static_cast<std::size_t>(doc.m_nTermIndex)]; }

// Order numbers are six digits (a table order's "000" and table number included); anything else
// would open, merge or post an order under a number no terminal can have meant.
bool six_digit_order(const std::uint8_t* number) {
    for (int i = 0; i < 6; ++i)
        if (number[i] < '0' || number[i] > '9') return false;
    return true;
}

void report_bad_order_number(CDrovik32Doc& doc, std::uint16_t lcode, const std::uint8_t* number) {
    char text[80];
    std::snprintf(text, sizeof text, "Order number |%.6s| is not six digits, function %u refused",
                  reinterpret_cast<const char*>(number), static_cast<unsigned>(lcode));
    doc.ctx.show_error(text);
    log(doc, text);
}

// ---- open (3) and fetch (13) ----

void reply_order_buffer(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    std::uint8_t reply[137] = {3};
    frames::put_u16(reply + 1, 1);
    frames::put_u16(reply + 3, 132);
    frames::put_u16(reply + 5, ctx.order.number);
    frames::put_u16(reply + 7, ctx.order.status);
    std::memcpy(reply + 9, ctx.order.header, oq::kRecordBytes);
    doc.MSND(ctx.requesting_address, reply, sizeof reply);
}

void open_or_fetch(CDrovik32Doc& doc, bool fetch) {
    ServerContext& ctx = doc.ctx;
    std::uint8_t* payload = ctx.message + kPayload;
    const char* order = reinterpret_cast<const char*>(payload);
    if (!six_digit_order(payload)) {
        report_bad_order_number(doc, fetch ? LCODE_GET_ORDER : LCODE_OPEN_ORDER, payload);
        answer_not_served(doc);
        return;
    }
    std::memcpy(doc.current_order, order, 6);
    ctx.order.status = 0;
    bool read = true;
    bool hold = true;
    const std::uint16_t mslng = frames::get_u16(ctx.message + frames::type1::kMslng);
    if (!fetch && mslng == 20 && std::memcmp(payload + 6, "STATUS", 6) == 0) {
        // A status query: whether the order is open, neither read nor held. The reply carries
        // only the order number and that answer, never another request's header; for an order
        // marked for transfer (no longer under its own number) also the mark, 'T' at byte 98
        // with the destination at 84-89, by which the terminal fetches it.
        std::memset(payload + 6, ' ', 6);
        long record = 0;
        int found = setinx(ctx, 2, ' ', order, "      ", &record);
        std::memset(ctx.order.header, ' ', oq::kRecordBytes);
        std::memcpy(ctx.order.header + oq::kOrderNumber.at, order, 6);
        ctx.order.status = found == SX_NOT_FOUND ? 1 : 0;
        char destination[6];
        if (found == SX_NOT_FOUND && find_marked_order(ctx, order, destination) > 0) {
            std::memcpy(ctx.order.header + oq::kHdrLinkedOrder.at, destination, 6);
            ctx.order.header[oq::kHdrState] = 'T';
        }
        read = false;
        hold = false;
    } else if (!fetch) {
        const char* op = order + 6;
        for (int i = 0; i < kTerminalSlots; ++i) {
            const ConcurrencySlot& s = ctx.concurrency[static_cast<std::size_t>(i)];
            if (i == doc.m_nTermIndex || s.state == 0) continue;
            if (std::memcmp(s.order, order, 6) == 0 || std::memcmp(s.operator_number, op, 4) == 0) {
                ctx.order.status = 2;  // held elsewhere
                read = false;
            }
        }
        if (!read) {
            // Not read: the reply carries the asked order's number only. The header buffer
            // still holds the last order served, most likely the very order the other terminal
            // holds, and a terminal that sent its lines under that header would have them
            // refused as another order's.
            make_blank_record(ctx.order.header);
            ctx.order.header[oq::kKind] = oq::kKindHeader;
            std::memcpy(ctx.order.header + oq::kOrderNumber.at, order, 6);
        }
    }
    if (read) {
        open_or_return_order(ctx, 'R', doc.m_nTermIndex);
        header(doc)[oq::kHdrHold] = ' ';
    }
    ctx.order.number = static_cast<std::uint16_t>(four_digits(header(doc)));
    reply_order_buffer(doc);
    tables_oq(ctx, header(doc));
    show_line(doc, 0,
              status_text("[%u]%6.6s:%4.4s", kLabelSndOrder, doc.current_order,
                          reinterpret_cast<const char*>(header(doc))));
    if (hold && ctx.order.status <= 1 && header(doc)[oq::kHdrState] != 'T') {
        ConcurrencySlot& s = ctx.concurrency[static_cast<std::size_t>(doc.m_nTermIndex)];
        s.state = kHeld;
        std::memcpy(s.order, order, 6);
        std::memcpy(s.operator_number, order + 6, 4);
    }
}

// ---- receiving an order (4, 6, 15, 16) ----

// `answer` false: a set taken for a terminal's status query (take_handed_over_set), whose own
// answer is the status.
void receive_lines(CDrovik32Doc& doc, std::uint16_t lcode, TransactionSpool* spool, bool answer = true) {
    ServerContext& ctx = doc.ctx;
    const int addr = ctx.requesting_address;
    int taken;
    if (lcode == LCODE_TRANSACTION_SET) {
        taken = rcvtrmf(ctx, std::move(*spool), addr);
        if (answer) doc.send_to_terminal(addr, nullptr, 0);
    } else if (lcode == LCODE_START_ORDER_ALT) {
        taken = receive_order_by_blocks(ctx, addr);
    } else {
        if (addr == 63) doc.send_to_terminal(addr, nullptr, 0);
        taken = receive_order_by_message(ctx, addr);
    }
    TranStat& st = tran_stat(doc);
    std::memcpy(st.id, header(doc), kIdBytes);
    // The status follows the outcome from the first order on: a failed intake is never polled
    // as posted. A full order queue is 'F', which the terminal tells its operator as such.
    st.status = taken >= 0 ? 'G' : taken == kPostingQueueFull ? 'F' : 'X';
    if (taken == kPostingQueueFull) {
        const std::string order(reinterpret_cast<const char*>(header(doc) + oq::kOrderNumber.at), 6);
        report_fault(ctx, kPrefix,
                     status_text("ORDER.QUE is full (%ld records): order %s from terminal %d not posted; close the day",
                                 static_cast<long>(oq::kMaxRecord), order.c_str(), addr),
                     "ORDERQUE", "Queue full, order " + order + " not posted");
        doc.console_status(status_text("order queue full: close the day (order %s from terminal %d not posted)",
                                       order.c_str(), addr));
    }
    log(doc, status_text("Transactions unblocked, setting m_tranStat[%hd].status to %c",
                         static_cast<short>(doc.m_nTermIndex), static_cast<char>(st.status)));
    if (taken > 0) {
        doc.status().display_terminal_line(addr, 0, 18, status_text("[%u]%3d", kLabelTr2, taken));
        doc.console_status(status_text("order %6.6s posted from terminal %d, %d line%s",
                                       reinterpret_cast<const char*>(header(doc) + oq::kOrderNumber.at), addr, taken,
                                       taken == 1 ? "" : "s"));
    } else {
        doc.status().display_terminal_line(addr, 0, 18, status_text("[%u]", kLabelEr));
        if (taken < 0) doc.later.count_intake_error(addr);
    }
}

void start_order(CDrovik32Doc& doc, std::uint16_t lcode, TransactionSpool* spool, bool answer = true) {
    ServerContext& ctx = doc.ctx;
    std::uint8_t* h = header(doc);
    if (lcode != LCODE_TRANSACTION_SET) std::memcpy(h, ctx.message + kPayload, oq::kRecordBytes);
    ctx.order.status = 0;
    TranStat& st = tran_stat(doc);
    std::memcpy(st.id, h, kIdBytes);
    log(doc, status_text("Init m_tranStat m_pollPos: %hd", static_cast<short>(doc.m_nTermIndex)));
    const int n = three_digits(h + oq::kHdrLinesSent.at);
    if (h[oq::kHdrState] == 'P') h[oq::kHdrState] = ' ';
    if (h[oq::kHdrState] != ' ' || n == 0) open_or_return_order(ctx, 'W', doc.m_nTermIndex);
    std::memcpy(doc.current_order, h + oq::kOrderNumber.at, 6);
    show_line(doc, 0, status_text("[%u]%6.6s", kLabelRcvOrder, doc.current_order));
    if (h[oq::kHdrState] != 'A') {
        if (h[oq::kHdrHold] == 'R') {
            if (answer) doc.answer_zero();
            return;
        }
        ctx.concurrency[static_cast<std::size_t>(doc.m_nTermIndex)].state =
            static_cast<std::uint8_t>(doc.m_nTermIndex + 1);
    }
    if (n > 0) {
        receive_lines(doc, lcode, spool, answer);
        return;
    }
    st.status = 'G';
    log(doc, status_text("nMods = %d Setting m_tranStat.status to G", n));
    if (answer) doc.answer_zero();
}

// A spool whose posting got into ORDER.QUE before a crash kept it from being removed: the order
// is not posted again; the spool goes and the terminal's poll hears it was posted.
void spool_posted_before(CDrovik32Doc& doc, const TransactionSpool& spool, bool answer) {
    ServerContext& ctx = doc.ctx;
    remove_transaction_spool(ctx, spool);
    TranStat& st = tran_stat(doc);
    std::memcpy(st.id, header(doc), kIdBytes);
    st.status = 'G';
    log(doc, status_text("Spool of order %6.6s posted before, not posted again; setting m_tranStat[%hd].status to G",
                         reinterpret_cast<const char*>(header(doc) + oq::kOrderNumber.at),
                         static_cast<short>(doc.m_nTermIndex)));
    if (answer) doc.send_to_terminal(ctx.requesting_address, nullptr, 0);
}

// The set of a spool whose header is in the order header buffer.
void take_transaction_set(CDrovik32Doc& doc, TransactionSpool& spool, bool answer) {
    ServerContext& ctx = doc.ctx;
    const std::uint8_t* number = header(doc) + oq::kOrderNumber.at;
    if (!six_digit_order(number)) {
        // Refused like a failed intake: the terminal polls 'X' and sends the order again.
        report_bad_order_number(doc, LCODE_TRANSACTION_SET, number);
        TranStat& st = tran_stat(doc);
        std::memcpy(st.id, header(doc), kIdBytes);
        st.status = 'X';
        doc.status().display_terminal_line(ctx.requesting_address, 0, 18, status_text("[%u]", kLabelEr));
        doc.later.count_intake_error(ctx.requesting_address);
        if (answer) doc.answer_zero();
        return;
    }
    if (spool_already_posted(ctx, spool)) {
        spool_posted_before(doc, spool, answer);
        return;
    }
    start_order(doc, LCODE_TRANSACTION_SET, &spool, answer);
}

void transaction_set(CDrovik32Doc& doc) {
    // Only the spool of the sender itself: a terminal never posts another terminal's order.
    TransactionSpool spool;
    if (open_transaction_spool(doc.ctx, doc.ctx.requesting_address, header(doc), &spool) < 0) {
        doc.answer_zero();
        return;
    }
    take_transaction_set(doc, spool, true);
}

// The terminal asks after an order whose whole set is still in its spool, and this server has
// taken nothing from the terminal since it started (or since the closing): the terminal server
// handed the set over to a file server that ended before taking it (killed, or ended inside a
// closing that its next start finished), and the hand-over went with that server's link. Nothing
// else would ever take the set, and the terminal would be told 'G' for an order that has none of
// its lines in a queue. The set is taken now, as the hand-over takes it but without its answer:
// the status answers the query. False when the spool holds no set of that order.
bool take_handed_over_set(CDrovik32Doc& doc, const std::uint8_t* asked) {
    ServerContext& ctx = doc.ctx;
    QueueRecord head;
    TransactionSpool spool;
    if (open_transaction_spool(ctx, ctx.requesting_address, head, &spool) < 0) return false;
    // Bytes 16-17 (the terminal) never make a difference.
    if (std::memcmp(head, asked, 16) != 0 || std::memcmp(head + 18, asked + 18, kIdBytes - 18) != 0)
        return false;
    log(doc, status_text("Order %6.6s of terminal %d handed over to a file server that ended: taken now",
                         reinterpret_cast<const char*>(head + oq::kOrderNumber.at), ctx.requesting_address));
    std::memcpy(header(doc), head, oq::kRecordBytes);
    take_transaction_set(doc, spool, false);
    TranStat& st = tran_stat(doc);
    if (st.status == -1) {
        // Not taken (an order the terminal keeps on hold): never answered as posted.
        std::memcpy(st.id, head, kIdBytes);
        st.status = 'X';
    }
    return true;
}

// ---- handing back (11), status (14), order files (5, 25) ----

void return_order(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    std::uint8_t* h = header(doc);
    std::memcpy(h, ctx.message + kPayload, oq::kRecordBytes);
    if (three_digits(h + oq::kHdrLinesPosted.at) == 0 && three_digits(h + oq::kHdrLinesNew.at) == 0) {
        h[oq::kHdrClosed] = '1';
    }
    if (h[oq::kHdrChanged] == '1' || h[oq::kHdrClosed] == '1') open_or_return_order(ctx, 'W', doc.m_nTermIndex);
    if (h[oq::kHdrState] != 'A' && h[oq::kHdrHold] != 'R') doc.release_concurrency(doc.m_nTermIndex);
    doc.send_to_terminal(ctx.requesting_address, nullptr, 0);
}

void transaction_status(CDrovik32Doc& doc) {
    ServerContext& ctx = doc.ctx;
    const std::uint8_t* asked = ctx.message + kPayload;
    TranStat& st = tran_stat(doc);
    // Bytes 16-17 (the terminal) never make a difference.
    std::memcpy(st.id + 16, asked + 16, 2);
    char letter;
    std::uint8_t id[kIdBytes];
    std::memcpy(id, asked, kIdBytes);
    if (st.status == -1 && take_handed_over_set(doc, id)) {
        letter = static_cast<char>(st.status);
        log(doc, status_text("Function 14 returning m_tranStat[%hd].status = %c",
                             static_cast<short>(doc.m_nTermIndex), letter));
    } else if (st.status == -1) {
        st.status = 'G';
        letter = 'G';
    } else if (std::memcmp(st.id, asked, kIdBytes) == 0) {
        letter = static_cast<char>(st.status);
        log(doc, status_text("Function 14 returning m_tranStat[%hd].status = %c", static_cast<short>(doc.m_nTermIndex),
                             letter));
    } else {
        letter = '?';
        log(doc, status_text("Function 14 returning ?, Current:|%26.26s|, Requested:|%26.26s|", st.id,
                             reinterpret_cast<const char*>(asked)));
    }
    std::uint8_t reply[6] = {3};
    frames::put_u16(reply + 1, 1);
    frames::put_u16(reply + 3, 1);
    reply[5] = static_cast<std::uint8_t>(letter);
    doc.send_to_terminal(ctx.requesting_address, reply, sizeof reply);
}

void send_order_file(CDrovik32Doc& doc, std::uint16_t lcode) {
    ServerContext& ctx = doc.ctx;
    const std::uint8_t* payload = ctx.message + kPayload;
    ctx.order.number = frames::get_u16(payload);
    ctx.order.status = frames::get_u16(payload + 2);
    std::memcpy(ctx.order.header, payload + 4, oq::kRecordBytes);
    const int word = ctx.order.status;
    const int archive = word >= 11 && word <= 19 ? word - 10 : 0;
    int count = sndtrm(ctx, lcode == LCODE_SEND_ORDER_FILE_25 ? 1 : 0, archive);
    doc.status().display_terminal_line(ctx.requesting_address, 0, 18, status_text("[%u]%3d", kLabelTr2, count));
}

}  // namespace

long order_record_for_terminal(CDrovik32Doc& doc, long asked) {
    ServerContext& ctx = doc.ctx;
    if (doc.m_bServerRequest || doc.m_nTermIndex < 0 || asked < 2) return asked;
    const TranStat& st = tran_stat(doc);
    if (st.status != 'G') return asked;
    QueueRecord id;
    std::memset(id, ' ', sizeof id);
    std::memcpy(id, st.id, kIdBytes);
    const long posted = record_link(id);
    if (posted == asked || posted < 2) return asked;
    auto its_header = [&](const std::uint8_t* r) {
        return r[oq::kKind] == oq::kKindHeader &&
               std::memcmp(r + oq::kOrderNumber.at, id + oq::kOrderNumber.at, oq::kOrderNumber.len) == 0;
    };
    QueueRecord r;
    if (ctx.queue.read_order_que(asked, r) == 1 && its_header(r)) return asked;
    if (ctx.queue.read_order_que(posted, r) != 1 || !its_header(r)) return asked;
    // Only the order's record of the day before, as the closing archived it.
    auto previous = ctx.fs.open(ctx.resolve("ORDER1.QUE"), platform::OpenMode::kRead);
    if (!previous || read_queue_record(*previous, asked, r) != 1 || !its_header(r)) return asked;
    log(doc, status_text("Terminal %d reads record %ld of order %6.6s, posted at record %ld since the closing",
                         ctx.requesting_address, asked, reinterpret_cast<const char*>(id + oq::kOrderNumber.at),
                         posted));
    return posted;
}

void answer_not_served(CDrovik32Doc& doc) {
    std::uint8_t reply[frames::type1_reply::kHeaderSize] = {frames::type1_reply::kReplyMark, 0, 0, 0, 0};
    doc.MSND(doc.ctx.requesting_address, reply, sizeof reply);
}

bool is_order_function(std::uint16_t lcode) {
    switch (lcode) {
        case LCODE_OPEN_ORDER: case LCODE_START_ORDER: case LCODE_SEND_ORDER_FILE:
        case LCODE_RECEIVE_TRANSACTIONS: case LCODE_RETURN_ORDER: case LCODE_GET_ORDER:
        case LCODE_TRANSACTION_STATUS: case LCODE_START_ORDER_ALT: case LCODE_TRANSACTION_SET:
        case LCODE_SEND_ORDER_FILE_25:
            return true;
        default:
            return false;
    }
}

void serve_order_function(CDrovik32Doc& doc, std::uint16_t lcode) {
    switch (lcode) {
        case LCODE_OPEN_ORDER: open_or_fetch(doc, false); break;
        case LCODE_GET_ORDER: open_or_fetch(doc, true); break;
        case LCODE_START_ORDER:
        case LCODE_START_ORDER_ALT: start_order(doc, lcode, nullptr); break;
        case LCODE_RECEIVE_TRANSACTIONS: receive_lines(doc, lcode, nullptr); break;
        case LCODE_TRANSACTION_SET: transaction_set(doc); break;
        case LCODE_RETURN_ORDER: return_order(doc); break;
        case LCODE_TRANSACTION_STATUS: transaction_status(doc); break;
        case LCODE_SEND_ORDER_FILE:
        case LCODE_SEND_ORDER_FILE_25: send_order_file(doc, lcode); break;
        default: break;
    }
}

}  // namespace pos::fs
