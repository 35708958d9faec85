// The order stream's 66-character records to the order host on the text-feed link.
#include <cstdio>
#include <cstring>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_stream.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

// Offsets here count from 0, so the 66 characters sent end with the '<' at kEnd, 65; the rest of
// the 100-character buffer is not sent.
constexpr int kRecord = 66;
constexpr int kBuffer = 100;
constexpr int kEnd = 65;
constexpr int kTerminalColumn = 17;
constexpr char kFirstRecordStart[] = "9111111111";
// In both templates the letters mark fields that are written over later, so the offsets used below
// must match their places here: HH at 9, the terminal at 17, the quantity at 19, the item at 21.
// The static_assert catches a character added or lost, but not a field moved within the same
// length.
constexpr char kItemTemplate[] = "1 AAAAAA HH:MM:00aaqqppppp dddddddd    DDDDDDDDDDD";
constexpr char kSentTemplate[] = "1Hoooooo HH:MM:00 $$$$$.$$ nnnnnn NNNN c";
// Fills a list record from offset 40 up to the '<' at 65. Entries 5 to 7 start at 41, 49 and 57
// and so overwrite its three placeholders.
constexpr char kListTail[] = " qqppppp qqppppp qqppppp <";
constexpr int kListEntries = 7;
constexpr int kListFirstColumn = 9;
constexpr int kListEntryWidth = 8;
constexpr std::size_t kOperatorField = 94;
static_assert(sizeof kItemTemplate == 51 && sizeof kSentTemplate == 41);

// Value 1 is not listed; like every other unlisted number it takes the default branch and goes out
// as a filler.
enum StreamType : std::int16_t {
    kFiller = 0,
    kStarted = 2,
    kItem = 3,
    kSent = 4,
    kRecalled = 5,
    kBalance = 6,
    kModifierResend = 7,
    kSettled = 8,
    kItemList = 9,
    kClosed = 10,
    kFlush = 11,
};

struct Record {
    char c[kBuffer];
    // Columns that a record type leaves unwritten go out as '1', except where the buffer is
    // blanked first, as for item and closed records.
    Record() { std::memset(c, '1', sizeof c); }
    // Copies without a bounds check: at + n must stay within the buffer, and text must supply n
    // characters. No terminator is written.
    void put(int at, const char* text, int n) { std::memcpy(c + at, text, static_cast<std::size_t>(n)); }
};

void put_terminal(Engine& e, Record& r) {
    // Only the last two digits fit, so terminal 123 is sent as 23. On the item template this must
    // come after the template is copied, which would otherwise overwrite offset 17.
    put_digits(r.c + kTerminalColumn, e.state.terminal.number % 100, 2);
}

void put_opening_time(Record& r, const char* h) {
    r.put(9, h + oq::kHdrOpenTime.at, 2);
    r.c[11] = ':';
    r.put(12, h + oq::kHdrOpenTime.at + 2, 2);
}

// A header record on the "$$$$$.$$" template (types 4, 6 and 8).
void header_record(Engine& e, Record& r, char kind, double amount) {
    const char* h = e.state.order.header;
    r.put(0, kSentTemplate, sizeof kSentTemplate - 1);
    r.c[1] = kind;
    r.put(2, h + oq::kOrderNumber.at, 6);
    put_opening_time(r, h);
    char money[16];
    // Right-aligned in 8 columns: 12.5 becomes three spaces and "12.50". The largest amount that
    // fits is 99999.99.
    std::snprintf(money, sizeof money, "%8.2f", amount);
    r.put(18, money, 8);
    r.put(27, h + oq::kHdrCustomer.at, 6);
    r.put(34, h + kOperatorField, 4);
    r.c[39] = h[order_header::kOrderType];
}

// Returns false for a line of type 'm' or item class 'k', and the caller then sends nothing. The
// order of steps matters: blanks first, then the template, then the fields over its letters.
bool item_record(Engine& e, Record& r, const char* line) {
    if (line[cl::kLineType] == 'm' || line[cl::kItemClass] == 'k') return false;
    std::memset(r.c, ' ', sizeof r.c);
    r.put(0, kItemTemplate, sizeof kItemTemplate - 1);
    put_terminal(e, r);
    r.c[1] = line[cl::kVoid] == 'V' ? 'V' : ' ';
    r.put(2, line + cl::kOrder, 6);
    r.c[8] = ' ';
    r.put(9, line + cl::kTime, 2);
    r.c[11] = ':';
    r.put(12, line + cl::kTime + 2, 2);
    r.put(14, ":00", 3);
    int quantity = field_digits(line + cl::kDealQuantity, 3);
    // A line without a deal quantity counts as one piece.
    if (quantity == 0) quantity = 1;
    put_digits(r.c + 19, quantity, 2);
    // The two quantity digits carry no sign, so a minus anywhere in the line's quantity field is
    // shown in the gap between item and description.
    if (std::memchr(line + cl::kQuantity, '-', 5) != nullptr) r.c[26] = '-';
    r.put(21, line + cl::kItem, cl::kItemLength);
    r.put(27, line + cl::kDescription, 8);
    if (line[cl::kItem] != '9') {
        int index = field_digits(line + cl::kItemIndex, 4);
        char item[ItemRecord::kSize];
        // Without an item index nothing is read, and these spaces replace the template's
        // placeholder for the description.
        std::memset(item, ' ', sizeof item);
        if (index > 0) e.state.tables.read(Role::kItems, index, item);
        r.put(39, item + ItemRecord::kDescription, ItemRecord::kDescriptionLength);
    }
    return true;
}

void send_record(Engine& e, Record& r) {
    OrderFlow& f = e.state.orders;
    // Until stream_started is set, the next record of whatever type, stored list records included,
    // has its first ten characters replaced by the start mark, which covers its type and order
    // number.
    if (!f.stream_started) {
        r.put(0, kFirstRecordStart, sizeof kFirstRecordStart - 1);
        f.stream_started = true;
    }
    r.c[kEnd] = '<';
    request_text(e, shell::REQ_SEND_FEED_TEXT, r.c, kRecord);
}

// The sent record carries subtotal plus tax, whereas the balance and settled records carry
// AmountDue.
double order_total(Engine& e) {
    const CheckTotals& t = e.state.check_totals.totals;
    return t.SubTotal + t.TaxTotal;
}

}  // namespace

// Rebuilds item_list from the check's lines without sending anything; a later kFlush sends it.
// Void lines, items starting with '9' and lines with a minus in the quantity are left out. If no
// line remains, the list stays empty and the prepared first record is dropped.
void collect_order_items(Engine& e) {
    OrderFlow& f = e.state.orders;
    f.item_list.clear();
    const char* h = e.state.order.header;
    Record r;
    int entries = 0;
    // The first record of a list is marked "2L" and each further one "3L"; the last digit of the
    // terminal number follows the order number.
    auto start = [&](bool first) {
        r = Record{};
        r.put(0, first ? "2L" : "3L", 2);
        r.put(2, h + oq::kOrderNumber.at, 6);
        r.c[8] = static_cast<char>('0' + e.state.terminal.number % 10);
        r.put(kEnd - static_cast<int>(sizeof kListTail - 2), kListTail, sizeof kListTail - 1);
    };
    start(true);
    char line[cl::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kVoid] == 'V' || line[cl::kItem] == '9') continue;
        if (std::memchr(line + cl::kQuantity, '-', 5) != nullptr) continue;
        // A decimal point in the quantity means it is not a plain count, so the three-digit deal
        // quantity is taken instead of the one-digit count.
        int quantity = line[cl::kQuantityPoint] == '.' ? field_digits(line + cl::kDealQuantity, 3)
                                                       : field_digits(line + cl::kCount, 1);
        // A full record is stored only when another entry needs room, so exactly 7 entries give
        // one record and no empty second one; 8 give a "2L" with 7 and a "3L" with 1.
        if (entries == kListEntries) {
            f.item_list.emplace_back(r.c, kRecord);
            start(false);
            entries = 0;
        }
        char* at = r.c + kListFirstColumn + entries * kListEntryWidth;
        put_digits(at, quantity, 2);
        std::memcpy(at + 2, line + cl::kItem, cl::kItemLength);
        ++entries;
    }
    if (entries > 0) f.item_list.emplace_back(r.c, kRecord);
}

// Does nothing unless the order stream option is above 0. A branch that breaks goes on to
// send_record at the end; one that returns has sent its own records, only collected the list, or
// found a line that is not reported.
void send_order_stream_record(Engine& e, std::int16_t type) {
    if (e.state.facility.order_stream_option <= 0) return;
    const char* h = e.state.order.header;
    Record r;
    switch (type) {
        case kStarted:
            put_terminal(e, r);
            r.put(0, "1T", 2);
            r.put(2, h + oq::kOrderNumber.at, 6);
            break;
        case kItem: {
            // The line just written: the last of the check.
            char line[cl::kSize];
            e.state.tables.read(Role::kCheckLines, e.state.check.line_count, line);
            if (!item_record(e, r, line)) return;
            break;
        }
        case kModifierResend:
            // Taken from the working line in memory, not from the table as for kItem, so a change
            // shows even if it is not in the last stored line.
            if (!item_record(e, r, e.state.check.working_line)) return;
            break;
        case kSent:
            header_record(e, r, h[oq::kHdrClosed] == '1' ? 'C' : 'H', order_total(e));
            break;
        case kRecalled:
            put_terminal(e, r);
            r.put(0, "1R", 2);
            r.put(2, h + oq::kOrderNumber.at, 6);
            break;
        case kBalance:
            header_record(e, r, 'B', e.state.check_totals.totals.AmountDue);
            break;
        case kSettled:
            header_record(e, r, 's', e.state.check_totals.totals.AmountDue);
            break;
        case kItemList:
            collect_order_items(e);
            return;
        case kClosed:
            std::memset(r.c, ' ', sizeof r.c);
            r.put(0, kItemTemplate, sizeof kItemTemplate - 1);
            r.c[1] = 'z';
            r.put(2, h + oq::kOrderNumber.at, 6);
            put_opening_time(r, h);
            put_terminal(e, r);
            break;
        case kFlush:
            for (const std::string& stored : e.state.orders.item_list) {
                Record copy;
                // Each stored string is exactly kRecord long, and the copy lets send_record write
                // into it without altering the list. The list is not cleared here, so a second
                // flush repeats it until the next collection.
                copy.put(0, stored.data(), kRecord);
                send_record(e, copy);
            }
            return;
        default:
            put_terminal(e, r);
            break;
    }
    send_record(e, r);
}

}  // namespace pos::engine
