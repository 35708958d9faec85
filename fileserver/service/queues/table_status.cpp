/*
 * Turns order records and bus codes into one status entry per table in ctx.tables, and prints
 * those entries as fixed-column report lines. The table number is the index, and entry 0 stays out
 * of use because 0 stands for "no table". A header record sets an entry's state, and line records
 * then move its first and last order times. The updates raise an entry's change mark, which the
 * status report reads and lowers, so a terminal can ask for just the tables that changed.
 * Resetting the table after records have been fed in loses what they built up.
 */
#include "fileserver/service/queues/table_status.h"

#include <cstdio>
#include <cstring>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::queues {
namespace {

constexpr int kReportLine = 41;  // 40 characters and a terminator

using ReportLine = char[kReportLine];

void blank_line(ReportLine line) {
    std::memset(line, ' ', kReportLine - 1);
    line[kReportLine - 1] = '\0';
}

// Digits are filled from the right and higher ones are dropped: 1234 at width 3 gives "234". The
// value must not be negative, as its remainders would fall below '0'.
void put_number(char* at, int width, long value) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void put_hhmm(char* at, std::uint8_t hour, std::uint8_t minute) {
    put_number(at, 2, hour);
    put_number(at + 2, 2, minute);
}

// Returns 0 for a record without the "000" mark and for a number outside 1 to kTableEntries - 1,
// so a nonzero result is always a valid index into ctx.tables.
int table_of(const std::uint8_t* record) {
    if (!field_equals(record, oq::kTableMark, "000")) return 0;
    long table = field_number(record, oq::kTableNumber);
    return table >= 1 && table < kTableEntries ? static_cast<int>(table) : 0;
}

// Headers and lines alike carry the terminal that rang them at bytes 16-17.
constexpr QueueField kRungAt{16, 2};
// A terminal's options record "001602" with the terminal's two digits at key positions 14-15,
// and its table service word (1: the terminal serves tables).
constexpr char kTerminalOptionsKey[] = "001602        ";
constexpr std::size_t kTableServiceWord = 204;
constexpr std::size_t kOptionsRecordBytes = 256;

// An order number beginning "000" is also what a counter terminal gives the order it numbers
// 1-899; only an order rung at a table-service terminal belongs to a table. A record whose
// terminal has no options record (or a server without its data base) is taken as a table's.
bool rung_at_counter(ServerContext& ctx, const std::uint8_t* record) {
    if (!ctx.keyed) return false;
    const std::uint8_t* terminal = record + kRungAt.at;
    // Without two digits there is no key to look up, and the record counts as a table's.
    for (std::size_t i = 0; i < kRungAt.len; ++i)
        if (terminal[i] < '0' || terminal[i] > '9') return false;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, kTerminalOptionsKey, sizeof kTerminalOptionsKey - 1);
    // Terminal "07" gives "001602", eight spaces, "07", then spaces to the end of the 32-byte key.
    std::memcpy(key + sizeof kTerminalOptionsKey - 1, terminal, kRungAt.len);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, key, &n, &tag, &found) || tag == kdb::kDeletedTag) return false;
    std::uint8_t options[kOptionsRecordBytes];
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, options, &status);
    if (status != 0) return false;
    // The word is stored low byte first: bytes 01 00 make 1, a table-service terminal. Any other
    // value makes the order a counter order.
    return (options[kTableServiceWord] | (options[kTableServiceWord + 1] << 8)) != 1;
}

std::uint8_t two_digits_at(const std::uint8_t* record, std::uint16_t at) {
    return static_cast<std::uint8_t>(field_number(record, QueueField{at, 2}));
}

// Mode 0 opens a report, 1 carries a line of it and 2 ends it. Without ctx.business the line is
// dropped.
void send_line(ServerContext& ctx, int mode, int terminal, const char* line) {
    if (ctx.business) ctx.business->report_line_out(mode, terminal, line);
}

// Columns from 0: table 0-2, state 4, bus code 6, checks 8-9, customer 10-15, then opened, closed,
// first and last times at 16, 21, 26 and 31, and the line count at 36-39. A count above 9999 shows
// its last four digits.
void report_entry(ServerContext& ctx, int terminal, int table, const TableStatusEntry& e) {
    ReportLine line;
    blank_line(line);
    put_number(line, 3, table);
    put_number(line + 4, 1, e.state);
    put_number(line + 6, 1, e.bus_code);
    put_number(line + 8, 2, e.checks);
    std::memcpy(line + 10, e.customer, 6);
    put_hhmm(line + 16, e.opened_hour, e.opened_minute);
    put_hhmm(line + 21, e.closed_hour, e.closed_minute);
    put_hhmm(line + 26, e.first_hour, e.first_minute);
    put_hhmm(line + 31, e.last_hour, e.last_minute);
    put_number(line + 36, 4, e.line_count);
    // The customer bytes are copied raw, and a zero among them would end the text early. The loop
    // also overwrites the terminator, so it is put back afterwards.
    for (char& c : line)
        if (c == '\0') c = ' ';
    line[kReportLine - 1] = '\0';
    send_line(ctx, 1, terminal, line);
}

// A table status report asked for by `terminal` (`name` in the log): a blank line to start and to
// end it, between them a line for each table that `takes` (which may mark the table as reported).
template <class Takes>
void send_table_report(ServerContext& ctx, int terminal, const char* name, Takes takes) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%s Request by Term: %hd", "[tables_rpt] ", name, static_cast<short>(terminal));
    ctx.log(text);
    ReportLine blank;
    blank_line(blank);
    send_line(ctx, 0, terminal, blank);
    for (int t = 1; t < kTableEntries; ++t) {
        TableStatusEntry& e = ctx.tables[static_cast<std::size_t>(t)];
        if (takes(e)) report_entry(ctx, terminal, t, e);
    }
    send_line(ctx, 2, terminal, blank);
}

void log_table(ServerContext& ctx, const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    ctx.log(text);
}

}  // namespace

void init_table_status(ServerContext& ctx) {
    ctx.tables.fill(TableStatusEntry{});
    char text[96];
    std::snprintf(text, sizeof text, "%sInitializing %d table entries", "[crpt] ", kTableEntries);
    ctx.log(text);
}

// Writes the current hhmm into the caller's record. A time already there is kept, so a header seen
// again keeps its first opening time.
void stamp_table_open_time(ServerContext& ctx, std::uint8_t* record) {
    if (record[oq::kKind] != oq::kKindHeader || !field_equals(record, oq::kTableMark, "000")) return;
    if (!field_is_blank(record, oq::kHdrOpenTime)) return;
    ctx.clock.refresh();
    std::memcpy(record + oq::kHdrOpenTime.at, ctx.clock.time, 4);
}

void tables_oq(ServerContext& ctx, std::uint8_t* record) {
    char kind = static_cast<char>(record[oq::kKind]);
    if (kind == oq::kKindHeader && field_equals(record, oq::kTableMark, "000")) {
        // Stamped before the table checks, so a counter order's "000" header gets its opening time
        // too, and the entry below can read it from the record.
        stamp_table_open_time(ctx, record);
        int table = table_of(record);
        if (table == 0 || rung_at_counter(ctx, record)) return;
        log_table(ctx, "[tables_oq] Updating table %d due to Order Header Record", table);
        TableStatusEntry& e = ctx.tables[static_cast<std::size_t>(table)];
        e.bus_code = 0;
        e.state = 1;
        // Cleared first, so a table whose new header is not closed doesn't keep the closing time
        // of an earlier one.
        e.closed_hour = e.closed_minute = 0;
        e.cleared = 0;
        e.owner = static_cast<std::uint16_t>(field_number(record, oq::kHdrOwner));
        e.checks = static_cast<std::uint8_t>(field_number(record, oq::kHdrGuestCount));
        std::memcpy(e.customer, record + oq::kHdrCustomer.at, 6);
        e.change = 1;
        e.opened_hour = two_digits_at(record, oq::kHdrOpenTime.at);
        e.opened_minute = two_digits_at(record, oq::kHdrOpenTime.at + 2);
        e.line_count = static_cast<std::uint16_t>(field_number(record, oq::kHdrLinesPosted) +
                                                  field_number(record, oq::kHdrLinesNew));
        if (record[oq::kHdrClosed] == '1') {
            e.state = 2;
            e.closed_hour = two_digits_at(record, oq::kHdrClosedTime.at);
            e.closed_minute = two_digits_at(record, oq::kHdrClosedTime.at + 2);
        }
        std::memcpy(e.terminal, record + oq::kHdrTerminal.at, 2);
        return;
    }
    if (kind != oq::kKindLine) return;
    int table = table_of(record);
    if (table == 0 || rung_at_counter(ctx, record)) return;
    log_table(ctx, "[tables_oq] Updating table %d due to Order transaction", table);
    // An item number beginning with 9 is a tender, which must not move the order times.
    if (record[oq::kLnItem.at] == '9') return;
    ctx.log("[tables_oq] non-tender transaction");
    TableStatusEntry& e = ctx.tables[static_cast<std::size_t>(table)];
    e.change = 1;
    std::uint8_t hour = two_digits_at(record, oq::kLnTime.at), minute = two_digits_at(record, oq::kLnTime.at + 2);
    // A previous lead of "0000" marks the first line. If it is rung at 12:05, both times become
    // 12:05; a later line at 12:20 moves only the last time.
    if (field_equals(record, oq::kLnPreviousLead, "0000")) {
        e.first_hour = hour;
        e.first_minute = minute;
    }
    e.last_hour = hour;
    e.last_minute = minute;
}

// The code packs the digit above a three-digit table number: 2015 is table 15 with digit 2,
// answered as "Bus table 015 2". The answer goes out even when the table is out of range; only the
// update is skipped.
void tables_bus(ServerContext& ctx, int terminal, int code) {
    int table = code % 1000, digit = code / 1000;
    ReportLine blank, line;
    blank_line(blank);
    blank_line(line);
    // Copies 15 characters without the terminator, so the blanks after them stay and the line
    // keeps its full width.
    std::memcpy(line, "Bus table 000 0", 15);
    put_number(line + 10, 3, table);
    put_number(line + 14, 1, digit);
    send_line(ctx, 0, terminal, blank);
    send_line(ctx, 1, terminal, line);
    send_line(ctx, 2, terminal, blank);
    if (table < 1 || table >= kTableEntries) return;
    char text[96];
    std::snprintf(text, sizeof text, "%sBus status update to %02x table %d", "[tables_bus] ", digit, table);
    ctx.log(text);
    TableStatusEntry& e = ctx.tables[static_cast<std::size_t>(table)];
    // State 0 takes the table out of the open report until another header arrives, which also
    // resets the bus code.
    e.state = 0;
    e.bus_code = static_cast<std::uint8_t>(digit);
    e.change = 1;
}

void tables_rpt(ServerContext& ctx, int terminal, int mode) {
    send_table_report(ctx, terminal, "Table Status Report", [mode](TableStatusEntry& e) {
        // Mode 0 takes entries already reported as well as changed ones; any other mode takes
        // changed ones only. A negative mark keeps an entry out of both. Taking an entry sets its
        // mark to 0, so a second changed-only request skips it until the next update.
        if (mode == 0 ? e.change < 0 : e.change <= 0) return false;
        e.change = 0;
        return true;
    });
}

// Lists tables in state 1 and leaves their change marks alone, so this request hides nothing from
// a later changed-only report.
void tables_open_rpt(ServerContext& ctx, int terminal) {
    send_table_report(ctx, terminal, "Table Open Status Report",
                      [](const TableStatusEntry& e) { return e.change >= 0 && e.state == 1; });
}

}  // namespace pos::queues
