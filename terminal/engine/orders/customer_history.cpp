/*
 * Brings a customer's stored history up to date once an order is done and hands it to the server.
 * update_customer_history_run works on a local copy of the first table record: it shifts the
 * earlier orders, clears the periods that have ended, counts the order and sends the copy. An item
 * record with the order's lines follows, built on the second table record. A reprint only shifts
 * and clears, without counting the order or touching the item lines. Both sends go through the one
 * record buffer in the server state, so each must finish before the next fills it.
 */
#include "terminal/engine/orders/customer_history.h"

#include <cmath>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

namespace ch = customer_history;
using cl = CheckLine;

constexpr char kTraining = '9';
// These values multiply the field width to find a counter, so they must keep the today, month,
// year order of the record.
constexpr int kToday = 0;
constexpr int kMonth = 1;
constexpr int kYear = 2;

// Month times 100 plus day, so December 31 is 1231; an mmdd of 0 stands for no date.
struct Date {
    std::uint16_t mmdd = 0;
    std::uint16_t yy = 0;
};

int two_digits(const char* p) { return field_digits(p, 2); }

Date get_date(const std::uint8_t* r, std::size_t at) { return {platform::get_u16(r + at), platform::get_u16(r + at + 2)}; }

void put_date(std::uint8_t* r, std::size_t at, Date d) {
    platform::put_u16(r + at, d.mmdd);
    platform::put_u16(r + at + 2, d.yy);
}

// Whole cents: the amount is a double that may sit just below the integer.
std::int32_t cents(double amount) { return static_cast<std::int32_t>(std::lround(amount * 100)); }

void add_count(std::uint8_t* r, std::size_t at, int period) {
    std::uint8_t* p = r + at + 2 * period;
    platform::put_u16(p, static_cast<std::uint16_t>(platform::get_u16(p) + 1));
}

// Amounts step by 4 bytes where counts step by 2: the month's order amount is at 162 + 4 = 166.
void add_cents(std::uint8_t* r, std::size_t at, int period, std::int32_t amount) {
    std::uint8_t* p = r + at + 4 * period;
    platform::put_i32(p, platform::get_i32(p) + amount);
}

// The counters of one period: the two counts and the two amounts.
void clear_period(std::uint8_t* r, int period) {
    platform::put_u16(r + ch::kClassEightOrders + 2 * period, 0);
    platform::put_u16(r + ch::kVisits + 2 * period, 0);
    platform::put_i32(r + ch::kClassEightCents + 4 * period, 0);
    platform::put_i32(r + ch::kOrderCents + 4 * period, 0);
}

bool loaded(const std::uint8_t* r) {
    if (r[0] == 0) return false;
    for (std::size_t i = 0; i < server_record::kKeySize; ++i)
        if (r[i] != ' ' && r[i] != 0) return true;
    return false;
}

// The order header keeps the number's first 8 characters as 3 + 5 (the list entry fields).
bool belongs_to_order(const std::uint8_t* r, const char* header) {
    // Only these 8 of the number's 10 characters are compared. A blank number in the header
    // matches nothing, so an order without a customer leaves the record alone.
    char field[ch::kOrderField];
    std::memcpy(field, header + order_header::kListEntry, 3);
    std::memcpy(field + 3, header + order_header::kListEntry2, 5);
    if (all_blank(field, static_cast<int>(sizeof field))) return false;
    return std::memcmp(r + ch::kNumber, field, sizeof field) == 0;
}

// A pending last order goes to the head of the earlier orders, the oldest falls off.
void push_last_order(std::uint8_t* r) {
    if (platform::get_u16(r + ch::kLastOrder) == 0) return;
    // Five entries move up by 8 bytes over themselves, hence memmove. The last order is then
    // zeroed, so another push before a new order is stored does nothing.
    std::memmove(r + ch::kEarlierOrders + ch::kOrderEntry, r + ch::kEarlierOrders,
                 (ch::kEarlierCount - 1) * ch::kOrderEntry);
    std::memcpy(r + ch::kEarlierOrders, r + ch::kLastOrder, ch::kOrderEntry);
    std::memset(r + ch::kLastOrder, 0, ch::kOrderEntry);
}

// A new year forces a new month, and that a new day, so January 5 a year later still clears all
// three. From 1130 to 1201 the month and day are cleared and the year is kept. Must run before
// count_order, or the new order would be wiped too.
void roll_periods(std::uint8_t* r, Date today, Date before) {
    const bool new_year = today.yy != before.yy;
    const bool new_month = new_year || today.mmdd / 100 != before.mmdd / 100;
    const bool new_day = new_month || today.mmdd != before.mmdd;
    if (new_year) clear_period(r, kYear);
    if (new_month) clear_period(r, kMonth);
    if (new_day) clear_period(r, kToday);
}

void count_order(Engine& e, std::uint8_t* r) {
    const std::int32_t amount = cents(e.state.check_totals.totals.AmountDue);
    const std::int32_t class_eight = cents(e.state.check_totals.ClassEightTotal);
    for (int period = kToday; period <= kYear; ++period) {
        add_count(r, ch::kVisits, period);
        add_cents(r, ch::kOrderCents, period, amount);
        if (class_eight == 0) continue;
        add_count(r, ch::kClassEightOrders, period);
        add_cents(r, ch::kClassEightCents, period, class_eight);
    }
}

// Items starting with '9' are left out, such as a tender line with 93101.
bool item_line(const char* line) {
    return line[cl::kStatus] == '1' && line[cl::kVoid] != 'V' && line[cl::kItem] >= '0' && line[cl::kItem] <= '8';
}

// " ppppp dddddddd qqqqq.qq $$$$$.$$"; a modifier's text stands in the description's place.
void item_text(const char* line, char* out) {
    std::memset(out, ' ', ch::kItemLine);
    std::memcpy(out + 1, line + cl::kItem, cl::kItemLength);
    if (line[cl::kLineType] == 'm') {
        std::memcpy(out + 7, line + cl::kText, cl::kTextLength);
        return;
    }
    std::memcpy(out + 7, line + cl::kDescription, 8);
    std::memcpy(out + 16, line + cl::kQuantity, 8);
    std::memcpy(out + 25, line + cl::kAmount, cl::kAmountLength);
}

bool write_record(Engine& e, const std::uint8_t* r) {
    ServerLink& s = e.state.server;
    std::memcpy(s.record, r, ch::kSize);
    // Record number 0: the server adds or replaces the record by its key.
    platform::put_u16(s.record + server_record::kRecordNumber, 0);
    // Starts as failure, so only a 0 set by the write counts as success.
    std::int16_t out = 1;
    write_server_record(e, out);
    return out == 0;
}

void write_item_lines(Engine& e, const std::uint8_t* history) {
    std::uint8_t items[ch::kSize];
    e.state.tables.read(Role::kCustomerHistory, 2, items);
    // The sub-record goes in after the key copy, which would otherwise leave the history record's
    // own there.
    if (!loaded(items)) {
        std::memset(items, ' ', sizeof items);
        std::memcpy(items, history, server_record::kKeySize);
        std::memcpy(items + ch::kSubRecord, ch::kItemSubRecord, 4);
    }
    std::memset(items + ch::kItemLines, ' ', ch::kSize - ch::kItemLines);
    int written = 0;
    char line[cl::kSize];
    for (int n = 1; n <= e.state.check.line_count && written < ch::kItemLineCount; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (!item_line(line)) continue;
        item_text(line, reinterpret_cast<char*>(items + ch::kItemLines + written * ch::kItemLine));
        ++written;
    }
    if (written > 0) write_record(e, items);
}

}  // namespace

void update_customer_history_run(Engine& e, std::int16_t mode) {
    const char* header = e.state.order.header;
    if (header[order_header::kSendState] == kTraining || e.state.order.order_transfer != 0) return;
    std::uint8_t r[ch::kSize];
    e.state.tables.read(Role::kCustomerHistory, 1, r);
    if (!loaded(r) || !belongs_to_order(r, header)) return;
    std::int16_t ticks = 0;
    clock_service(e, kClockRead, ticks);
    const ClockState& c = e.state.clock;
    const Date today{static_cast<std::uint16_t>(two_digits(c.month) * 100 + two_digits(c.day)),
                     static_cast<std::uint16_t>(two_digits(c.year))};
    const bool reprint = mode == kHistoryReprint;
    if (get_date(r, ch::kFirstVisit).mmdd == 0) put_date(r, ch::kFirstVisit, today);
    // Read before the new date replaces it below; otherwise roll_periods would compare today with
    // itself and clear nothing.
    const Date before = get_date(r, ch::kPreviousVisit);
    push_last_order(r);
    if (!reprint) {
        put_date(r, ch::kLastOrder, today);
        platform::put_i32(r + ch::kLastOrder + 4, cents(e.state.check_totals.totals.AmountDue));
        put_date(r, ch::kPreviousVisit, today);
    }
    roll_periods(r, today, before);
    if (!reprint) count_order(e, r);
    write_record(e, r);
    if (!reprint) write_item_lines(e, r);
    // Zeroed records fail loaded(), so another call without a fresh load cannot count the order
    // twice.
    std::uint8_t none[ch::kSize] = {};
    e.state.tables.write(Role::kCustomerHistory, 1, none);
    e.state.tables.write(Role::kCustomerHistory, 2, none);
}

}  // namespace pos::engine
