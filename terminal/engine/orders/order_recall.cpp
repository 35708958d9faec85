#include "terminal/engine/orders/order_recall.h"

#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_display.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_send_list.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;

constexpr int kLine = CheckLine::kSize;
constexpr std::uint8_t kReadQueueRecord = 20;
constexpr int kRecallSave = 2;  // saved header 797
constexpr int kOpenedSave = 1;  // saved header 796
constexpr std::int16_t kManagerMode = 9;
constexpr std::int16_t kReopenAllowed = 2;
constexpr std::int16_t kReopenRunning = 3;
constexpr std::int16_t kCompleteEntryMenu = 17;  // message 41, "Complete Trans entry"
constexpr std::int16_t kCategoryWidth = 4;
constexpr int kItemIndexWidth = 4;
constexpr int kReorderFlag = 47;  // item record: 1 keeps the extra flag
constexpr int kExtraFlag = 78;
constexpr int kCheckDigit = 109;
constexpr int kShownText = 29;
constexpr int kShownTextLength = 30;
constexpr int kFuelReply = 40;
constexpr int kClosedOrdersReply = 14;
constexpr int kRecordDigits = 5;
constexpr int kPreviousDayOption = (164 - 150) / 2;  // terminal options word 164
constexpr std::int16_t kOpenOrderAdd = 1;

bool special(const char* line) {
    return line[cl::kItem] == '9';
}

std::uint32_t digits_at(const char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
        v = v * 10 + static_cast<std::uint32_t>(p[i] - '0');
    return v;
}

// The entry record of an old line, as the check-line writer takes it, with the item's group and
// record from the line.
void take_entry(Engine& e, const char* line) {
    ItemEntryState& s = e.state.item;
    std::memcpy(s.entry, line + cl::kEntry, er::kSize);
    s.entry[1] = ' ';
    s.current_group = static_cast<std::int16_t>(field_digits(line + cl::kCategory, kCategoryWidth));
    s.current_entry = static_cast<std::int16_t>(field_digits(line + cl::kItemIndex, kItemIndexWidth));
    s.modifier_lines = 0;
}

bool add_line(Engine& e) {
    std::int16_t result = kLineRefused;
    add_check_line(e, result);
    return result == kLineWritten;
}

void read_line(Engine& e, int n, char* line) {
    e.state.tables.read(Role::kCheckLines, n, line);
}
void write_line(Engine& e, int n, const char* line) {
    e.state.tables.write(Role::kCheckLines, n, line);
}

bool reorderable(const char* line) {
    if (special(line) || line[cl::kVoid] == 'V') return false;
    const char type = line[cl::kLineType];
    if (type == 'm' || type == 'S') return true;
    // The engine writes nothing in the check-digit column: a blank reads as the first check.
    const char digit = line[kCheckDigit] == ' ' ? '1' : line[kCheckDigit];
    return line[cl::kSent] == '1' && type == ' ' && line[cl::kVoid] != 'H' && digit == '1' &&
           std::memcmp(line + cl::kAmount, line + cl::kListPrice, cl::kAmountLength) == 0;
}

void header_for_operator(Engine& e, char* h) {
    OrderFlow& f = e.state.orders;
    std::memcpy(h + oq::kHdrCustomer.at, f.short_name, 6);
    std::memcpy(h + oq::kHdrTerminal.at, f.settings.terminal_identity, 2);
    std::memcpy(h + oq::kHdrCheckCount.at, "101", 3);
    h[order_header::kOrderClass] = static_cast<char>('0' + f.order_class % 10);
}

bool fetch_again(Engine& e) {
    OrderFlow& f = e.state.orders;
    std::memcpy(f.entered, e.state.order.header + oq::kOrderNumber.at, 6);
    f.entry_mode = 0;
    std::uint16_t result = 1;
    order_seams(e).send_order_to_server(e, 'R', result);
    return result == 0;
}

void copy_field(char* to, const char* from, int at, int n) {
    std::memcpy(to + at, from + at, static_cast<std::size_t>(n));
}

// Step 4: the header of the reversal from the kept copy.
void rebuild_header(char* h, const char* copy) {
    copy_field(h, copy, oq::kOrderNumber.at, 6);
    copy_field(h, copy, order_header::kSendNumber, 2);
    copy_field(h, copy, oq::kHdrCustomer.at, 6);
    copy_field(h, copy, oq::kHdrGuestCount.at, 2);
    copy_field(h, copy, oq::kHdrCheckCount.at, 1);
    copy_field(h, copy, oq::kHdrOwner.at, 4);
    copy_field(h, copy, 109, 2);
    copy_field(h, copy, order_header::kListEntry, 3);
    copy_field(h, copy, order_header::kListEntry2, 5);
    copy_field(h, copy, order_header::kZone, 1);
    copy_field(h, copy, oq::kHdrTerminal.at, 2);
    copy_field(h, copy, order_header::kOrderClass, 1);
    h[oq::kHdrChanged] = '1';
    h[oq::kHdrPending] = '0';
    h[oq::kHdrHold] = kReopenedMark;
}

// Step 5: each old line again with its amounts negated. A line that was negative (a refund line,
// a coupon) is reversed by a positive one: the reversal takes off exactly what the order posted.
// A message line (a settled line's record) sold nothing: there is nothing to reverse, and it
// stays stored on the server, so it is not entered again.
bool message_line(const char* line) {
    return line[cl::kStatus] == kMessageLineKind;
}

void reverse_lines(Engine& e, int n) {
    char line[kLine];
    for (int i = 1; i <= n; ++i) {
        e.state.tables.read(Role::kReopenCopies, i, line);
        if (message_line(line)) continue;
        if (line[cl::kQuantityPoint] == '.') toggle_minus_sign(line + cl::kQuantity, 8);
        toggle_minus_sign(line + cl::kAmount, cl::kAmountLength);
        if (!special(line)) toggle_minus_sign(line + cl::kListPrice, cl::kAmountLength);
        take_entry(e, line);
        e.state.item.entry[0] = '1';
        e.state.item.entry[54] = ' ';
        e.state.item.entry[55] = '1';
        if (!add_line(e)) continue;
        char added[kLine];
        const int at = e.state.check.line_count;
        read_line(e, at, added);
        if (!special(line)) {
            // A reversal line is a refund line: the sort of the check before the tender and the
            // send keeps it, where it would take a line whose amount carries a minus sign and no
            // refund mark for a deletion.
            added[cl::kRefund] = 'r';
            write_line(e, at, added);
            continue;
        }
        if (added[cl::kChargePoint] == '.') toggle_minus_sign(added + cl::kCharge, 8);
        if (line[cl::kLineType] == '6') {
            std::memcpy(added + cl::kListPrice, line + cl::kListPrice, 6);
            std::memcpy(added + cl::kCategory, line + cl::kCategory, 13);
        }
        write_line(e, at, added);
    }
}

// Step 7: the lines that were not void, entered again.
void enter_again(Engine& e, int n) {
    char line[kLine];
    for (int i = 1; i <= n; ++i) {
        e.state.tables.read(Role::kReopenCopies, i, line);
        if (line[cl::kVoid] == 'V' || message_line(line)) continue;
        take_entry(e, line);
        e.state.item.entry[54] = ' ';
        e.state.item.entry[55] = '1';
        if (!add_line(e)) continue;
        char added[kLine];
        const int at = e.state.check.line_count;
        read_line(e, at, added);
        if (!special(line)) {
            // A refund line comes back as one: without its mark the sort before the send would
            // take its minus sign for a deletion and the order would lose it.
            if (line[cl::kRefund] == 'r' && added[cl::kRefund] != 'r') {
                added[cl::kRefund] = 'r';
                write_line(e, at, added);
            }
            continue;
        }
        if (line[cl::kChargePoint] == '.') {
            std::memcpy(added + cl::kCategory, line + cl::kCategory, 13);
            double amount = 0, charge = 0;
            parse_real_field(e, added + cl::kAmount, cl::kAmountLength, amount);
            parse_real_field(e, added + 62, 8, charge);
            format_amount_field(e, amount - charge, 2, cl::kAmountLength, added + cl::kAmount);
            std::memset(added + cl::kCharge, ' ', 8);
        } else {
            added[cl::kVoid] = 'V';
        }
        write_line(e, at, added);
    }
}

// A recalled header: shown on line 4, loaded for viewing when lines wait for it on the server.
void take_recalled_header(Engine& e, const char* stored, std::int16_t& outcome, bool fuel) {
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    std::memcpy(h, stored, kOrderHeaderSize);
    display_text_line4(e, h + oq::kOrderNumber.at, 6);
    if (server_lines_of(h) == 0) {
        std::memset(h + oq::kHdrCounts.at, ' ', oq::kHdrCounts.len);
        beep_message(e, kPreviousDayOrder);
        return;
    }
    outcome = kRecallLoaded;
    f.view_only = 1;
    if (fuel) f.recalled = 1;
    // A recalled closed order may be re-opened by a manager once its lines are loaded.
    f.reopen_state = kReopenAllowed;
    e.state.check.pending_server_lines = server_lines_of(h);
}

}  // namespace

std::int16_t server_lines_of(const char* header) {
    return static_cast<std::int16_t>(field_digits(header + oq::kHdrLinesPosted.at, 3) +
                                     field_digits(header + oq::kHdrLinesNew.at, 3));
}

bool read_queue_header(Engine& e, std::int16_t days_back, std::uint32_t record, char* header) {
    ServerLink& s = e.state.server;
    std::uint8_t h[type2_header::kSize] = {};
    h[type2_header::kSource] = e.state.terminal.number;
    h[type2_header::kFun] = kReadQueueRecord;
    h[type2_header::kSubfun] = static_cast<std::uint8_t>(days_back);
    std::uint8_t data[4];
    platform::put_u32(data, record);
    std::memset(s.reply, oq::kEmptyFill, oq::kRecordBytes);
    const std::uint16_t r = e.bridge.bios_host_request8(h, data, sizeof data, s.reply_header, s.reply);
    if (!host_succeeded(r) || s.reply[0] == oq::kEmptyFill) return false;
    std::memcpy(header, s.reply, oq::kRecordBytes);
    return true;
}

bool write_queue_header(Engine& e, std::uint32_t record, const char* header) {
    ServerLink& s = e.state.server;
    std::uint8_t h[type2_header::kSize] = {};
    h[type2_header::kSource] = e.state.terminal.number;
    h[type2_header::kFun] = kFunctionWriteQueueRecord;
    std::uint8_t data[4 + oq::kRecordBytes];
    platform::put_u32(data, record);
    std::memcpy(data + 4, header, oq::kRecordBytes);
    return host_succeeded(e.bridge.bios_host_request8(h, data, sizeof data, s.reply_header, s.reply));
}

void reorder_last_send(Engine& e) {
    CheckState& c = e.state.check;
    if (c.pending_server_lines > 0) {
        std::int16_t out = 1;
        fetch_server_records(e, 1, out);
    }
    const int n = c.line_count;
    if (n <= 0) {
        show_function_key_menu(e, kCompleteEntryMenu);
        return;
    }
    char line[kLine];
    read_line(e, n, line);
    char send[2];
    std::memcpy(send, line + order_header::kSendNumber, 2);
    if (all_blank(send, 2)) return;
    for (int i = 1; i <= n; ++i) {
        read_line(e, i, line);
        if (std::memcmp(line + order_header::kSendNumber, send, 2) != 0) continue;
        if (!reorderable(line)) {
            display_text(e, line + kShownText, kShownTextLength);
            show_message_box(e, kCannotReorderMessage);
            continue;
        }
        if (line[cl::kLineType] != 'm') {
            std::uint8_t item[ItemRecord::kSize] = {};
            const int index = field_digits(line + cl::kItemIndex, kItemIndexWidth);
            if (index > 0) e.state.tables.read(Role::kItems, index, item);
            line[kExtraFlag] = item[kReorderFlag] == 1 ? '1' : '0';
        }
        line[cl::kChanged] = '1';
        line[cl::kSent] = '0';
        take_entry(e, line);
        if (!add_line(e)) return;
        e.state.tables.write(Role::kLineMarks, c.line_count, "1");
    }
}

void reopen_order_run(Engine& e) {
    OrderFlow& f = e.state.orders;
    CheckState& c = e.state.check;
    char* h = e.state.order.header;
    if (f.recalled == 0) return beep_message(e, kSelectOrderToOpen);
    if (f.manager_mode != kManagerMode) return show_message_box(e, kManagerOperationMessage);
    if (f.reopen_state == kReopenRunning) return beep_message(e, kReopenActive);
    if (h[oq::kHdrHold] == kReopenedMark) return beep_message(e, kAlreadyReopened);

    f.reopen_state = kReopenRunning;
    char recalled[kOrderHeaderSize];
    std::memcpy(recalled, h, sizeof recalled);
    const std::int16_t viewing = f.view_only;
    char kept[kOrderHeaderSize];
    std::memcpy(kept, h, sizeof kept);
    kept[oq::kHdrHold] = kReopenedMark;
    put_digits(kept + oq::kHdrLinesPosted.at, server_lines_of(h), 3);
    std::memcpy(kept + oq::kHdrLinesSent.at, "000", 3);
    std::memcpy(kept + oq::kHdrLinesNew.at, "000", 3);
    const std::uint32_t record = header_record(h);

    if (!fetch_again(e)) return;
    header_for_operator(e, h);
    const int n = c.line_count;
    const std::int16_t pending = c.pending_server_lines;
    c.pending_server_lines = 0;
    f.view_only = 0;

    char line[kLine];
    for (int i = 1; i <= n; ++i) {
        read_line(e, i, line);
        e.state.tables.write(Role::kReopenCopies, i, line);
    }
    rebuild_header(h, kept);
    c.line_count = 0;
    reverse_lines(e, n);

    redisplay_check_lines(e, 0);
    std::uint16_t status = 0;
    tender_payment(e, status);
    std::uint16_t sent = 1;
    order_seams(e).send_order_to_server(e, 'S', sent);
    c.line_count = 0;
    if (sent != 0) {
        // Without its reversal on the server the order may not be entered again: its lines would
        // post a second time while it stays posted, and a 'p' would forbid the re-open that is
        // still owed. The recalled order stands as it was, to be re-opened again.
        std::memcpy(h, recalled, sizeof recalled);
        f.view_only = viewing;
        c.pending_server_lines = pending;
        f.reopen_state = kReopenAllowed;
        request(e, shell::REQ_RELEASE_CONCURRENCY);
        beep_message(e, kReversalNotSent);
        return;
    }
    e.state.tables.write(Role::kSavedHeaders, kOpenedSave, h);
    if (!fetch_again(e)) return;
    std::memcpy(h + oq::kHdrOwner.at, e.state.order.employee_number, 4);
    header_for_operator(e, h);
    // The order keeps its mark: its next send must not store a header that could be re-opened
    // and reversed once more.
    h[oq::kHdrHold] = kReopenedMark;

    enter_again(e, n);
    refresh_check_totals(e, 0);
    redisplay_check_lines(e, 0);
    derive_table_number(e);
    update_server_open_orders(e, kOpenOrderAdd, h + oq::kOrderNumber.at, f.opening_time);
    f.view_only = 0;
    c.pending_server_lines = pending;
    show_preset_key_page(e);  // nothing while the terminal shows no presets
    write_queue_header(e, record, kept);
}

void recall_fuel_order_run(Engine& e, std::int16_t& outcome) {
    OrderFlow& f = e.state.orders;
    outcome = kRecallFunctionKeys;
    f.recalled = 0;
    f.view_only = 0;
    e.state.tables.write(Role::kSavedHeaders, kRecallSave, e.state.order.header);
    std::memset(f.pending_text, ' ', sizeof f.pending_text);
    if (request(e, shell::REQ_FUEL_TRANSACTION_SELECT) == 0) return;
    char reply[kFuelReply + 1] = {};
    e.bridge.get_bridge_text(reply, kFuelReply);
    const std::uint32_t record = digits_at(reply, kRecordDigits);
    if (record == 0) return;
    e.state.recall.record = record;
    e.state.recall.days_back = 0;
    char stored[kOrderHeaderSize];
    if (!read_queue_header(e, 0, record, stored)) return;
    take_recalled_header(e, stored, outcome, true);
}

void recall_previous_day_order_run(Engine& e, std::int16_t& outcome) {
    outcome = kRecallPrompt;
    if (e.state.facility.loaded.option_words[kPreviousDayOption] <= 0) {
        show_message_box(e, kOptionNotSetMessage);
        return;
    }
    e.state.tables.write(Role::kSavedHeaders, kRecallSave, e.state.order.header);
    request(e, shell::REQ_CLOSED_ORDERS_DIALOG);
    char reply[kClosedOrdersReply + 1] = {};
    if (e.bridge.get_bridge_text(reply, kClosedOrdersReply) < kClosedOrdersReply ||
        std::strlen(reply) != kClosedOrdersReply)
        return;
    const std::uint32_t record = digits_at(reply + 3, kRecordDigits);
    if (record == 0) return;
    e.state.recall.record = record;
    e.state.recall.days_back = 0;
    char stored[kOrderHeaderSize];
    if (!read_queue_header(e, 0, record, stored)) return;
    e.state.orders.recalled = 1;
    take_recalled_header(e, stored, outcome, false);
    if (outcome != kRecallLoaded) e.state.orders.recalled = 0;
}

void list_all_check_lines(Engine& e) {
    hide_preset_panel(e);
    char line[kLine];
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        read_line(e, n, line);
        show_check_line_in_list(e, line);
    }
}

}  // namespace pos::engine
