/*
 * Turns the current check into one fixed-column text for the loyalty host and exchanges it through
 * the bridge. A kind number picks the builder: a template header plus entries from the check lines
 * that a small predicate accepts, or one record for the order, its last line or an amount. The
 * builders write over an area blanked beforehand, so a column nobody fills goes out as a space.
 * Sending reports just the reply's length; the caller then fetches the text itself with the take
 * function.
 */
#include "terminal/engine/loyalty/loyalty_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/tender/tender_screen.h"

namespace pos::engine {

namespace {

namespace lm = loyalty_message;
using cl = CheckLine;
namespace pr = parameter_record;

// Also the number of characters copied from the record templates of kinds 2, 4, 5 and 6, so those
// must stay at least this long.
constexpr int kHeader = 40;
// The header templates; the order number and the customer number go over them.
constexpr char kAccountTemplate[] = "25000502 16:43:50    00012003 |#####0q|";
constexpr char kCouponTemplate[] = "28000502 16:43:50    00012003 |#####cc ";
constexpr char kMediaTemplate[] = "27000502 16:43:50    00012003 |93101cc ";
constexpr char kBankTemplate[] = "27000502 16:43:50    00012003 |97301cc ";
constexpr char kItemsTemplate[] = "22000502 16:43:50    00012003 |#####0q|";
constexpr char kTransactionRecord[] = "1TAAAAAA11111111111111111111111111111111";
constexpr char kRequestRecord[] = "1RAAAAAA11111111111111111111111111111111";
constexpr char kItemRecord[] = "1 AAAAAA HH:MM:00    ppppp dddddddd    DDDDDDDDDDD";
constexpr char kTotalRecord[] = "1Hoooooo HH:MM:00 $$$$$.$$ nnnnnn NNNN c";
constexpr char kBalanceRecord[] = "1Boooooo HH:MM:00 $$$$$.$$ nnnnnn NNNN c";
// The stored-value lines that the bank message reports.
constexpr char kBankItem[] = "97101";

// The widths decide how many entries fit from column 31 to 126: 11 items, 7 coupons or 6 media
// lines.
constexpr int kItemEntry = 8;     // item number, 2-digit quantity, '|'
constexpr int kCouponEntry = 13;  // item number, amount
constexpr int kMediaEntry = 14;   // item number, '|', amount

using LinePick = bool (*)(const char* line);

bool voided(const char* line) {
    return line[cl::kVoid] == 'V';
}
char type_of(const char* line) {
    return line[cl::kLineType];
}

// Item lines: not media, not void, neither modifier nor prepay lines; coupons go out by themselves
// and the loyalty line is no sale.
bool item_line(const char* line) {
    // A leading 9 rules out tender numbers such as 97101. The loyalty line's 88881 would pass this
    // digit test, which is why its type 'w' is excluded separately.
    const char c = line[cl::kItem];
    const char t = type_of(line);
    return c >= '0' && c < '9' && !voided(line) && t != 'm' && t != 'h' && t != 'c' && t != 'w';
}
bool coupon_line(const char* line) {
    return !voided(line) && type_of(line) == 'c';
}
bool charge_media_line(const char* line) {
    return !voided(line) && type_of(line) == '8';
}
bool bank_line(const char* line) {
    return !voided(line) && type_of(line) == 'b' && std::memcmp(line + cl::kItem, kBankItem, 5) == 0;
}

// The line's amount (a tender's too: the totals read every line's there).
const char* amount_of(const char* line) {
    return line + cl::kAmount;
}

// The whole quantity in two digits (00-99); a line without a quantity counts one.
void put_quantity(const char* line, char* out) {
    // Only digits before the point count and blanks are skipped, so "  3.00" gives 03 and a
    // fraction is dropped.
    int q = 1;
    if (line[cl::kQuantityPoint] == '.') {
        q = 0;
        bool negative = false;
        for (int i = cl::kQuantity; i < cl::kQuantityPoint; ++i) {
            const char c = line[i];
            if (c == '-') negative = true;
            if (c >= '0' && c <= '9') q = q * 10 + (c - '0');
        }
        // A minus sign anywhere before the point sends 00, not the quantity without its sign.
        if (negative) q = 0;
    }
    // Keeps both characters digits: 120 goes out as 99, where 120 / 10 would give a character past
    // '9'.
    q = std::clamp(q, 0, 99);
    out[0] = static_cast<char>('0' + q / 10);
    out[1] = static_cast<char>('0' + q % 10);
}

// The whole template is copied first because the order and customer numbers replace parts of it:
// order 777 turns "25000502" into "25000777". The template's time is left as it stands.
void put_header(Engine& e, const char* header_template, char* message) {
    std::memcpy(message, header_template, std::strlen(header_template));
    std::memcpy(message + lm::kOrder, e.state.order.header + order_header::kOrderNumber, 6);
    std::memcpy(message + lm::kCustomer, e.state.loyalty.customer, kLoyaltyNumber);
}

// The entries of the lines that `pick` takes, `width` each, until the next would reach `end`.
void put_entries(Engine& e, char* message, LinePick pick, int width, int end) {
    // Entries start over the template's sample entry. The loop stops before an entry that would
    // pass the end, so later lines are left out; with no matching line the sample entry stays.
    int at = lm::kEntries;
    char line[cl::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count && at + width <= end; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (!pick(line)) continue;
        char* entry = message + at;
        std::memcpy(entry, line + cl::kItem, 5);
        // The width also selects the layout, so a new kind of entry needs a width of its own; one
        // that matches neither test gets the media form with '|' before the amount.
        if (width == kItemEntry) {
            put_quantity(line, entry + 5);
            entry[7] = '|';
        } else if (width == kCouponEntry) {
            std::memcpy(entry + 5, amount_of(line), 8);
        } else {
            entry[5] = '|';
            std::memcpy(entry + 6, amount_of(line), 8);
        }
        at += width;
    }
}

// Takes the time from four characters such as "1643", giving "16:43:00", or from the terminal's
// clock when none are passed. The precision in the format limits each read to two characters, so
// the source needs no terminator.
void put_time(Engine& e, char* at, const char* hhmm = nullptr) {
    char t[9];
    if (hhmm) {
        std::snprintf(t, sizeof t, "%.2s:%.2s:00", hhmm, hhmm + 2);
    } else {
        // A clock's hour (0-23) and minute (0-59) are two digits each.
        const std::tm now = e.clock.local_time();
        put_digits(t, now.tm_hour, 2);
        t[2] = ':';
        put_digits(t + 3, now.tm_min, 2);
        std::memcpy(t + 5, ":00", 3);
    }
    std::memcpy(at, t, 8);
}

// Kind 3: the check's last line.
void put_item_record(Engine& e, char* message) {
    std::memset(message, ' ', lm::kLineRecordLength);
    std::memcpy(message, kItemRecord, std::strlen(kItemRecord));
    std::memcpy(message + lm::kOrder, e.state.order.header + order_header::kOrderNumber, 6);
    const std::int16_t n = e.state.check.line_count;
    char line[cl::kSize];
    // With no lines on the check this blank line stands in: item and description stay blank, the
    // time becomes "  :  :00" and no item is looked up.
    std::memset(line, ' ', sizeof line);
    if (n > 0) e.state.tables.read(Role::kCheckLines, n, line);
    put_time(e, message + lm::kTime, line + cl::kTime);
    std::memcpy(message + lm::kLineItem, line + cl::kItem, 5);
    std::memcpy(message + lm::kLineDescription, line + cl::kDescription, 8);
    message[lm::kLineVoid] = voided(line) ? 'V' : ' ';
    char* text = message + lm::kLineLongText;
    std::memset(text, ' ', ItemRecord::kDescriptionLength);
    // A line of type 'm' carries its own text, so it is sent directly and the item file is not
    // consulted.
    if (type_of(line) == 'm') {
        std::memcpy(text, line + cl::kText, cl::kTextLength);
        return;
    }
    int index = 0;
    // Characters that are not digits are skipped, so " 12 " gives 12. Four columns hold at most
    // 9999, which fits the 16-bit index; 0 or a number past the item count leaves the long text
    // blank.
    for (int i = cl::kItemIndex; i < cl::kItemIndex + 4; ++i)
        index = line[i] >= '0' && line[i] <= '9' ? index * 10 + (line[i] - '0') : index;
    if (index > 0 && index <= e.state.items.plu_count) {
        std::uint8_t item[ItemRecord::kSize];
        read_item_record(e, static_cast<std::int16_t>(index), item);
        std::memcpy(text, item + ItemRecord::kDescription, ItemRecord::kDescriptionLength);
    }
}

void put_amount_record(Engine& e, const char* record_template, double amount, char* message) {
    std::memcpy(message, record_template, kHeader);
    std::memcpy(message + lm::kOrder, e.state.order.header + order_header::kOrderNumber, 6);
    put_time(e, message + lm::kTime);
    char text[16];
    std::snprintf(text, sizeof text, "%8.2f", amount);
    // Taking the last eight characters keeps the cents in the field's final columns: 12.5 is sent
    // as "   12.50".
    std::memcpy(message + lm::kTotal, text + std::strlen(text) - 8, 8);
    // The record's other two fields carry nothing of this terminal.
    std::memset(message + lm::kTotal + 9, ' ', 11);
    message[lm::kCloseMark] = e.state.tender.close_flag == '1' ? 'C' : ' ';
}

}  // namespace

bool loyalty_program_on(const Engine& e) {
    // The parameter columns are byte offsets while the options are 16-bit words, hence the
    // halving. Only the value 1 switches the program on.
    return e.state.facility.loaded.option_words[(pr::kOptionLoyaltyProgram - pr::kOptionWords) / 2] == 1;
}

// The caller's area must hold kLoyaltyMessage characters; a kind outside the range returns before
// anything is written to it.
bool build_loyalty_message(Engine& e, std::int16_t kind, char* message) {
    if (kind < 1 || kind > 10) return false;
    std::memset(message, ' ', kLoyaltyMessage);
    const CheckTotals& totals = e.state.check_totals.totals;
    switch (kind) {
        case 1:
            put_header(e, kAccountTemplate, message);
            // Kind 1 stops at column 118 and so carries at most 10 items; kind 10 picks the same
            // lines but has room for 11.
            put_entries(e, message, item_line, kItemEntry, lm::kAccountEntriesEnd);
            break;
        case 2:
        // These two differ only in the record letter, T or R; the order number is all they take
        // from the check.
        case 5:
            std::memcpy(message, kind == 2 ? kTransactionRecord : kRequestRecord, kHeader);
            std::memcpy(message + lm::kOrder, e.state.order.header + order_header::kOrderNumber, 6);
            break;
        case 3:
            put_item_record(e, message);
            break;
        case 4:
            put_amount_record(e, kTotalRecord, totals.SubTotal + totals.TaxTotal, message);
            break;
        case 6:
            put_amount_record(e, kBalanceRecord, tender_balance(e), message);
            break;
        case 7:
            put_header(e, kCouponTemplate, message);
            put_entries(e, message, coupon_line, kCouponEntry, lm::kEntriesEnd);
            break;
        case 8:
            put_header(e, kMediaTemplate, message);
            put_entries(e, message, charge_media_line, kMediaEntry, lm::kEntriesEnd);
            break;
        case 9:
            put_header(e, kBankTemplate, message);
            put_entries(e, message, bank_line, kMediaEntry, lm::kEntriesEnd);
            break;
        case 10:
            put_header(e, kItemsTemplate, message);
            put_entries(e, message, item_line, kItemEntry, lm::kEntriesEnd);
            break;
        default:
            break;
    }
    // Written last, in the two columns where the entries must end, so the line end holds whatever
    // the kind put before it.
    message[lm::kCrLf] = '\r';
    message[lm::kCrLf + 1] = '\n';
    return true;
}

void send_loyalty_message_run(Engine& e, std::int16_t kind, std::int16_t& result) {
    result = 0;
    if (!loyalty_program_on(e)) return;
    char message[kLoyaltyMessage];
    if (!build_loyalty_message(e, kind, message)) return;
    result = static_cast<std::int16_t>(request_text(e, shell::REQ_SOCKET3_EXCHANGE, message, sizeof message));
    // The list is cleared after the exchange even when no reply came; the two early returns above
    // leave it as it was.
    std::fill(std::begin(e.state.loyalty.pending), std::end(e.state.loyalty.pending), std::int16_t{0});
}

// Blanking first lets callers read fixed columns of a short reply as spaces. The area must hold
// kLoyaltyReplyMax characters, and the text should be taken before another request leaves its own
// in the bridge.
std::int16_t take_loyalty_reply(Engine& e, char* reply) {
    std::memset(reply, ' ', kLoyaltyReplyMax);
    return static_cast<std::int16_t>(e.bridge.take_bridge_text(reply, kLoyaltyReplyMax));
}

}  // namespace pos::engine
