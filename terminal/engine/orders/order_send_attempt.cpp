#include "terminal/engine/orders/order_send_attempt.h"

#include <cmath>
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/orders/order_confirm.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/core/order_stream.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
namespace er = employee_record;
namespace sr = employee_record::sales;

constexpr std::size_t kTrainingMark = 61;  // employee image: '9' a training operator
constexpr std::size_t kComparedImage = 150;
constexpr std::size_t kIgnoredImageByte = 72;
constexpr int kOperatorWrites = 10;
constexpr int kOperatorReadBacks = 9;
constexpr std::int16_t kStreamOrderSent = 4;
constexpr std::int16_t kCloseOpenOrder = 2;

bool expired(Engine& e, std::int64_t deadline) { return e.clock.monotonic_ms() >= deadline; }

bool link_down(std::uint16_t r) { return r == shell::kHostTimedOut || r == shell::kHostNotDone || r == shell::kHost8NotDone; }

void record_attempt(Engine& e, const SendList* list) {
    const char* h = e.state.order.header;
    SendAttempt& a = e.state.orders.last_attempt;
    a.carried_lines = list != nullptr;
    a.list = list ? *list : SendList{};
    std::memcpy(a.send_number, h + order_header::kSendNumber, 2);
    std::memcpy(a.counts, h + oq::kHdrCounts.at, oq::kHdrCounts.len);
    std::memcpy(a.order_number, h + oq::kOrderNumber.at, oq::kOrderNumber.len);
    a.record = header_record(h);
    std::memcpy(a.header, h, kOrderHeaderSize);
}

std::int16_t now_hhmm(Engine& e) {
    std::tm t = e.clock.local_time();
    return static_cast<std::int16_t>(t.tm_hour * 100 + t.tm_min);
}

// Function 4 with the header until the server takes it; a link that is down or a request that
// timed out ends the tries at once.
AttemptOutcome send_start_order(Engine& e, std::int64_t deadline) {
    ServerLink& s = e.state.server;
    for (int tries = 0; tries < kStartOrderTries && !expired(e, deadline); ++tries) {
        std::uint16_t r = e.bridge.bios_host_request(kFunctionStartOrder, e.state.order.header, kOrderHeaderSize,
                                                     s.result, s.reply);
        if (table_service_on(e)) update_table_status(e);
        if (host_succeeded(r)) return AttemptOutcome::kSent;
        if (link_down(r)) return AttemptOutcome::kLinkDown;
    }
    return AttemptOutcome::kFailed;
}

AttemptOutcome send_lines(Engine& e, const SendList& list, std::int64_t deadline) {
    ServerLink& s = e.state.server;
    std::uint8_t message[kTransactionMessage];
    for (std::size_t i = 0; i < list.lines.size(); ++i) {
        if (expired(e, deadline)) return AttemptOutcome::kFailed;
        fill_transaction_message(list, i, message);
        std::uint16_t r = e.bridge.bios_host_send_raw(message, kTransactionMessage, s.result, s.reply);
        if (!host_succeeded(r)) return AttemptOutcome::kLinkDown;
    }
    return AttemptOutcome::kSent;
}

// Polls the order's status until the posting is confirmed by its stored header.
AttemptOutcome await_posting(Engine& e, std::int64_t deadline) {
    ServerLink& s = e.state.server;
    OrderFlow& f = e.state.orders;
    int reads = 0;
    for (int polls = 0; polls < kStatusPolls && !expired(e, deadline); ++polls) {
        s.reply[0] = ' ';
        std::uint16_t r = e.bridge.bios_host_request(kFunctionTransactionStatus, e.state.order.header,
                                                     kOrderIdentity, s.result, s.reply);
        if (!host_succeeded(r)) {
            if (!f.status_reply_seen || link_down(r)) return AttemptOutcome::kLinkDown;
            continue;
        }
        f.status_reply_seen = true;
        const char letter = static_cast<char>(s.reply[0]);
        if (letter == 'F') return AttemptOutcome::kQueueFull;
        if (letter != 'G' && letter != 'X' && letter != '?') continue;
        PostedCheck check = check_posted(e, f.last_attempt);
        if (check == PostedCheck::kPosted) return AttemptOutcome::kSent;
        // 'G' without the order in the queue (a restarted server's first answer) is no posting.
        if (letter == 'G' || check == PostedCheck::kUnknown) return AttemptOutcome::kFailed;
        if (++reads >= kStoredHeaderReads) {
            refresh_check_totals(e, 0);
            return AttemptOutcome::kFailed;
        }
    }
    return AttemptOutcome::kFailed;
}

// Function 11 once; done only when its reply comes.
AttemptOutcome return_header(Engine& e) {
    ServerLink& s = e.state.server;
    record_attempt(e, nullptr);
    std::uint16_t r =
        e.bridge.bios_host_request(kFunctionReturnOrder, e.state.order.header, kOrderHeaderSize, s.result, s.reply);
    if (table_service_on(e)) update_table_status(e);
    if (host_succeeded(r)) return AttemptOutcome::kSent;
    return link_down(r) ? AttemptOutcome::kLinkDown : AttemptOutcome::kFailed;
}

void close_order(Engine& e) {
    char* h = e.state.order.header;
    h[oq::kHdrClosed] = '1';
    h[oq::kHdrChanged] = '1';
    const std::int16_t now = now_hhmm(e);
    update_server_open_orders(e, kCloseOpenOrder, h + oq::kOrderNumber.at, now);
    e.state.orders.operator_record_due = true;
    e.state.orders.closed_by_send = true;
    put_digits(h + order_header::kManager, now, 4);
}

bool image_matches(const std::uint8_t* a, const std::uint8_t* b) {
    for (std::size_t i = 0; i < kComparedImage; ++i)
        if (i != kIgnoredImageByte && a[i] != b[i]) return false;
    return true;
}

// Cents of the 8-character amount at `at` of a line or header, rounded half away from zero.
std::int32_t cents_at(const char* text, int at) {
    char field[cl::kAmountLength + 1];
    std::memcpy(field, text + at, cl::kAmountLength);
    field[cl::kAmountLength] = '\0';
    double v = std::atof(field);
    return static_cast<std::int32_t>(v * 100.0 + (v < 0 ? -0.05 : 0.05));
}

std::int32_t line_cents(const char* line) { return cents_at(line, cl::kAmount); }

bool code_is(const char* line, const char* code) { return std::memcmp(line + cl::kItem, code, std::strlen(code)) == 0; }

// Where a media line's money counts in the operator's accountability: the cash tendered, or one
// of the eight charge amounts by the tender's kind (its line type). 0: nowhere.
std::size_t media_amount(const char* line) {
    switch (line[cl::kLineType]) {
        case '4':  // debit
        case '6':  // cards, and the checks verified as card lines
            return sr::kOutsideCharges;
        case '7':  // a client's account
        case '8':  // charge media: the house account
            return sr::kInsideCharges;
        case '5':
            return sr::kRoomCharges;
        case 'b':
        case 'c':
            return sr::kCoupons;
        case 'h':  // a fuel prepay's own line balances the prepay item; it takes no money
            return 0;
        default:
            break;
    }
    if (code_is(line, "97391") || code_is(line, "97392")) return sr::kGiftCertificates;
    // The count sheets' rows: the cash put in (971) and the cash dropped (973).
    if (code_is(line, "971") || code_is(line, "973")) return sr::kBanking;
    if (code_is(line, "911")) return sr::kCashTendered;
    return sr::kMiscellaneous;
}

void add_amount(std::uint8_t* record, std::size_t at, std::int32_t cents) {
    platform::put_i32(record + at, platform::get_i32(record + at) + cents);
}

// The operator's day amounts from the lines this send carries for the first time. The items sold
// (their amounts before tax) make the sales, less the items voided after an earlier send; a media line (a leading '9') never does: its money
// goes to the cash tendered or to a charge amount, a tip charged with it to the charged tips,
// and the change the closed check gave back to the change given, as money out of the drawer
// (negative: the net cash is the cash tendered plus the change given). The automatic gratuity
// is neither a sale nor money taken.
void add_operator_amounts(Engine& e, const SendList& list) {
    OrderFlow& f = e.state.orders;
    std::uint8_t day[er::kImageSize];
    std::memcpy(day, f.employee, sizeof day);
    bool media = false;
    for (const SendLine& l : list.lines) {
        const char* line = l.text.data();
        if (l.message) continue;
        if (line[cl::kVoid] == 'V') {
            // An item counted in the sales when it was first sent and voided since goes again
            // with its void: the sales lose it, as the server's totals do. A void never sent
            // before was never counted.
            if (!l.first_time && line[cl::kItem] != '9') add_amount(day, sr::kSales, -line_cents(line));
            continue;
        }
        if (!l.first_time) continue;
        if (line[cl::kItem] != '9') {
            add_amount(day, sr::kSales, line_cents(line));
            continue;
        }
        if (gratuity_line(line)) continue;
        const std::size_t at = media_amount(line);
        if (at == 0) continue;
        media = true;
        add_amount(day, at, line_cents(line));
        if (at != sr::kCashTendered && line[cl::kChargePoint] == '.')
            add_amount(day, sr::kChargeTips, cents_at(line, cl::kCharge));
    }
    const char* h = e.state.order.header;
    if (media && h[oq::kHdrClosed] == '1') add_amount(day, sr::kChangeGiven, -cents_at(h, oq::kHdrExtra.at));
    if (std::memcmp(day, f.employee, sizeof day) != 0) {
        std::memcpy(f.employee, day, sizeof day);
        f.operator_record_due = true;
    }
}

}  // namespace

bool write_operator_record(Engine& e) {
    OrderFlow& f = e.state.orders;
    ServerLink& s = e.state.server;
    char key[server_record::kKeySize];
    std::memcpy(key, f.employee + server_record::kKey, sizeof key);
    for (int w = 0; w < kOperatorWrites; ++w) {
        std::memcpy(s.record, f.employee, server_record::kSize);
        std::int16_t out = 1;
        write_server_record(e, out);
        if (out != 0) continue;
        for (int r = 0; r < kOperatorReadBacks; ++r) {
            read_server_record(e, key, 1, out);
            if (out == 0) break;
        }
        if (out == 0 && image_matches(s.record, f.employee)) return true;
    }
    return false;
}

AttemptOutcome transmit_order(Engine& e, std::int64_t deadline, SendList& list) {
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    list = SendList{};
    f.last_attempt = SendAttempt{};
    f.closed_by_send = false;
    if (f.view_only > 0) return AttemptOutcome::kSent;
    bool header_only = false;
    if (e.state.check.line_count > 0) {
        if (f.employee[kTrainingMark] == '9') {
            h[order_header::kSendState] = '9';
            h[oq::kHdrClosed] = '1';
            std::memset(h + oq::kHdrAmounts.at, ' ', oq::kHdrAmounts.len);
            header_only = true;
        } else {
            const bool resend_voids = f.settings.resend_voids > 0;
            if (resend_voids) e.state.check_totals.send_voids = 1;
            char next[2];
            put_digits(next, field_digits(h + order_header::kSendNumber, 2) + 1, 2);
            list = build_send_list(e, next, resend_voids);
            if (!list.lines.empty()) {
                put_digits(h + oq::kHdrLinesSent.at, static_cast<int>(list.lines.size()), 3);
                put_digits(h + oq::kHdrLinesNew.at, list.first_time, 3);
                h[oq::kHdrChanged] = '1';
                std::memcpy(h + order_header::kSendNumber, next, 2);
                h[oq::kHdrPending] = '0';
                // A re-opened order keeps its mark, or it could be re-opened and reversed again.
                if (h[oq::kHdrHold] != 'p') h[oq::kHdrHold] = ' ';
                record_attempt(e, &list);
                AttemptOutcome o = send_start_order(e, deadline);
                if (o != AttemptOutcome::kSent) return o;
                o = send_lines(e, list, deadline);
                if (o != AttemptOutcome::kSent) return o;
                return await_posting(e, deadline);
            }
        }
    }
    if (!header_only) {
        const char state = h[order_header::kSendState];
        if (state != '8' && state != '1') f.order_changed = 1;
        if (state == '8' || header_counts(h) == 0) close_order(e);
    }
    return return_header(e);
}

void finish_send(Engine& e, const SendList& list) {
    OrderFlow& f = e.state.orders;
    if (!list.lines.empty()) {
        if (e.state.facility.order_stream_option > 0) send_order_stream_record(e, kStreamOrderSent);
        if (e.state.order.header[oq::kHdrClosed] == '1' && e.state.check.line_count < kMaxCheckLines) {
            e.state.tables.write(Role::kCheckLines, e.state.check.line_count + 1, e.state.order.header);
            request(e, shell::REQ_WRITE_ORDER_FILE,
                    static_cast<std::uint16_t>(e.state.check.line_count));
        }
    }
    if (f.transfer > 0) return;
    add_operator_amounts(e, list);
    if (f.recalled > 0 || !f.operator_record_due) return;
    f.operator_write_failed = !write_operator_record(e);
    f.operator_record_due = false;
}

}  // namespace pos::engine
