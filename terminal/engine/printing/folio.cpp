/*
 * Lays one check out on a pre-printed invoice as 40-character rows, each built in a buffer and
 * sent with print_bytes. form runs the page from top to bottom: the header, the item rows, a
 * remainder row or blank rows, then the words and the three sums. The number of rows matters as
 * much as their text, because the form is already printed: a row added or dropped shifts all that
 * follows. Columns given to put and put_amount count from 1, check-line positions from 0.
 */
#include "terminal/engine/printing/folio.h"

#include <cstdio>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/printing/amount_in_words.h"
#include "terminal/engine/printing/receipt_columns.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

// The form's own helpers (named: the room's files are compiled together).
namespace folio_form {

namespace rh = receipt_header;

// Check-line columns (from 0) beyond the receipt's shared ones.
namespace col {
using namespace receipt_columns;
constexpr int kCount = 28;  // a one-digit quantity
constexpr int kUnits = 63;  // 64-65: the quantity when column 66 holds the point
constexpr int kLongDescription = 122;
}  // namespace col

// The client record kept for the order: four 24-character lines (name, address, city,
// information) from 22.
constexpr int kClientLines[4] = {22, 46, 70, 94};
constexpr int kClientLineLength = 24;

constexpr std::int16_t kStoreLine = 459;
constexpr std::int16_t kOrderLine = 493;
constexpr std::int16_t kOtherItems = 890;
constexpr std::int16_t kFolioPrintMode = 4;
constexpr int kLine = 40;

// CR and eight LF: a feed of n sends CR LF and the first n of them.
void feed(Engine& e, std::int16_t n) {
    // n may be 9 at most, the bytes held here; form gets its closing feed of 13 with a call of 9
    // and one of 4.
    static const char kFeed[9] = {'\r', '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};
    print_bytes(e, kFeed, n);
}

// The caller keeps column + n at 41 or less for a 40-character row, as the year at column 39 with
// 2 characters does.
void put(char* line, int column, const char* text, int n) {
    std::memcpy(line + column - 1, text, n);
}

// Rows go out by count and not up to a zero, so zero bytes in the message are turned into blanks
// over all n characters.
void message_text(Engine& e, std::int16_t number, std::int16_t n, char* destination) {
    get_message_text(e, number, n, destination);
    for (int i = 0; i < n; ++i)
        if (destination[i] == 0) destination[i] = ' ';
}

bool blank(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

double amount_of(Engine& e, const char* l) {
    double v = 0;
    parse_real_field(e, l + col::kAmount, 8, v);
    return v;
}

// An amount of w characters at column.
void put_amount(Engine& e, char* line, int column, double amount, int w, bool trimmed) {
    // w must fit these 14 bytes; the form passes 8 or 9. Item amounts are trimmed by the decimal
    // mode, while the remainder, net, tax and total are not.
    char field[14];
    format_amount_field(e, amount, 2, static_cast<std::int16_t>(w), field);
    if (trimmed) trim_decimal_zero(e, field, static_cast<std::int16_t>(w));
    std::memcpy(line + column - 1, field, static_cast<std::size_t>(w));
}

void print_amount_line(Engine& e, double amount) {
    char line[kLine];
    std::memset(line, ' ', sizeof line);
    // Nine characters from column 32 end exactly in column 40.
    put_amount(e, line, 32, amount, 9, false);
    print_bytes(e, line, kLine);
}

// The store line: the check reference, the server, the order's date and time, and the check digit
// and guests or, in document mode, the store and lane numbers.
void print_store_line(Engine& e) {
    const ReceiptSettings& s = e.state.receipt.settings;
    const char* h = e.state.order.header;
    char line[46];
    std::memset(line, ' ', sizeof line);
    // The message or template row has to be loaded first: the fields below are laid over its text.
    if (s.document_mode == 0)
        message_text(e, kStoreLine, kLine, line);
    else
        e.state.tables.read(Role::kPrintTemplates, 2, line);
    put(line, 2, h + rh::kReference, 6);
    if (s.reference_blanking == 1) std::memset(line + 1, ' ', 6);
    if (s.server_number_switch != 1) {
        std::memset(line + 8, ' ', 6);
        put(line, 9, h + rh::kServer, 4);
    }
    put(line, 26, h + rh::kDate, 2);
    put(line, 29, h + rh::kDate + 2, 2);
    put(line, 32, h + rh::kDate + 4, 2);
    // The order's time is the time of the form.
    std::memcpy(e.state.clock.hour, h + rh::kTime, 2);
    std::memcpy(e.state.clock.minute, h + rh::kTime + 2, 2);
    // The engine's clock now holds the order's time and is not put back here, so code that runs
    // after the form reads that time until the clock is set again.
    put(line, 36, e.state.clock.hour, 2);
    put(line, 39, e.state.clock.minute, 2);
    // Both modes use the same places: columns 22-23 take the lane or the guests, and column 18 is
    // the last character of the store number or the check digit.
    if (s.document_mode != 0) {
        put(line, 16, s.store_number, 3);
        put(line, 22, s.lane_number, 2);
    } else {
        line[17] = e.state.receipt.state.check_digit;
        put(line, 22, h + rh::kGuests, 2);
    }
    line[0] = ' ';
    print_bytes(e, line, kLine);
}

void print_order_line(Engine& e) {
    const char* h = e.state.order.header;
    char line[kLine];
    message_text(e, kOrderLine, kLine, line);
    // The row goes out in pieces: 16 normal characters, 6 of double width that take 12 places, and
    // the 12 from column 29 on, 40 places in all. ESC '!' 0x20 turns double width on and 0x00
    // turns it off.
    print_bytes(e, line, 16);
    const char wide[] = {kESC, '!', 0x20};
    // The command has three bytes, so the 100 in 103 is no part of the length; 102, 106 and 112 in
    // these functions are built the same way.
    print_bytes(e, wide, 103);
    print_bytes(e, h + rh::kOrderNumber, 106);
    const char narrow[] = {kESC, '!', 0x00};
    print_bytes(e, narrow, 103);
    put(line, 37, h + rh::kStamp, 4);
    if (e.state.receipt.settings.folio_switch != 0 && h[rh::kFolio] != ' ' && h[rh::kFolio] != 0) {
        std::int32_t number = 0;
        decode_base40_number(number, h + rh::kFolio);
        char digits[12];
        // The remainder keeps the number within six digits. Right-aligned in columns 35-40, it
        // writes over the last blank of "Folio " and over the stamp at 37-40; number 123 prints as
        // three blanks and 123.
        std::snprintf(digits, sizeof digits, "%6d", static_cast<int>(number % 1000000));
        put(line, 30, "Folio ", 6);
        put(line, 35, digits, 6);
    }
    print_bytes(e, line + 28, 112);
}

// One item line into line (40 characters): false when the line is not printed.
bool compose_item_line(Engine& e, const char* l, char* line) {
    std::memset(line, ' ', kLine);
    // The caller neither prints nor sums a refused line.
    if (l[col::kState] == 'V' || l[col::kItem] > '8') return false;
    const char type = l[col::kType];
    if (type == 'S') {
        put(line, 4, l + col::kText46, 24);
    } else if (type == 'm') {
        put(line, 8, l + col::kMark45, 25);
    } else {
        const char* text = l + col::kDescription;
        char item[85];
        std::int32_t record = 0;
        if (type == ' ' && l[col::kLongDescription] >= '0' && l[col::kLongDescription] <= '9')
            parse_integer_field(record, l + col::kLongDescription, 4);
        // The long text is used only if the record repeats the line's own five-character item
        // number, so a record that holds another item does not lend its name. Either way 8
        // characters reach the form.
        if (record > 0) {
            e.state.tables.read(Role::kItems, record, item);
            if (!blank(item, 24) && std::memcmp(item + 24, l + col::kItem, 5) == 0) text = item;
        }
        put(line, 4, text, 8);
    }
    put_amount(e, line, 32, amount_of(e, l), 8, true);
    std::int32_t quantity = 0;
    // With a point at 65, the two digits before it are the quantity and the fraction is dropped:
    // 12.50 prints as 12. A quantity of 0 or 1 leaves columns 1-2 blank.
    if (l[col::kPoint] == '.')
        parse_integer_field(quantity, l + col::kUnits, 2);
    else
        parse_integer_field(quantity, l + col::kCount, 1);
    if (quantity >= 2) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%2d", static_cast<int>(quantity % 100));
        put(line, 1, digits, 2);
    }
    return true;
}

void header(Engine& e, std::int16_t& flag, double& printed_total) {
    flag = 0;
    printed_total = 0;
    const char* h = e.state.order.header;
    char line[kLine];
    feed(e, 4);
    // The order's date, day first.
    std::memset(line, ' ', sizeof line);
    put(line, 31, h + rh::kDate + 2, 2);
    put(line, 35, h + rh::kDate, 2);
    put(line, 39, h + rh::kDate + 4, 2);
    print_bytes(e, line, kLine);
    feed(e, 2);

    std::uint8_t client[server_record::kSize];
    e.state.tables.read_bytes(Role::kClientRecord, 0, server_record::kSize, client);
    for (int at : kClientLines) {
        std::memset(line, ' ', sizeof line);
        std::memcpy(line + 7, client + at, kClientLineLength);
        for (int i = 7; i < 7 + kClientLineLength; ++i)
            if (line[i] == 0) line[i] = ' ';
        print_bytes(e, line, kLine);
    }
    feed(e, 5);

    print_store_line(e);
    print_order_line(e);
}

void form(Engine& e) {
    const char form[] = {kESC, 'P'};
    print_bytes(e, form, 102);
    e.state.receipt.settings.print_mode = kFolioPrintMode;
    const std::int16_t count = e.state.check.line_count;
    // A check without lines still leaves the print mode changed.
    if (count <= 0) return;

    std::int16_t flag = 0;
    double printed = 0;
    header(e, flag, printed);
    const SplitCheckTotals& first = e.state.check_totals.split[0];
    const double subtotal = first.sub_total;
    double tax = first.tax;

    char l[128];
    char line[kLine];
    for (std::int16_t n = 1; n <= count && n <= kFolioItemLines; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        if (!compose_item_line(e, l, line)) continue;
        print_bytes(e, line, kLine);
        const double amount = amount_of(e, l);
        const bool voided = col::has_void_digit(l);
        // The sum follows the printed rows, a voided line counting against it, because the
        // remainder row is worked out from it.
        printed += voided ? -amount : amount;
    }
    // With every line printed, the item block is 30 rows high: 29 items and the remainder row, or
    // for a check of 3 lines, 3 rows and 27 blank ones. The remainder is taken from subtotal plus
    // tax, so a tax kept apart from the prices is part of it.
    if (count >= kFolioItemLines) {
        std::memset(line, ' ', sizeof line);
        message_text(e, kOtherItems, 14, line + 1);
        put_amount(e, line, 32, subtotal + tax - printed, 8, false);
        print_bytes(e, line, kLine);
    } else {
        for (int i = 0; i < kFolioItemLines + 1 - count; ++i) print_blank_line(e);
    }

    const double total = subtotal + tax;
    double net = subtotal;
    if (tax == 0) {
        // Without a separate tax, the prices are taken to include it at the first rate, held in
        // ten-thousandths: at 2000, a subtotal of 120.00 gives a net of 100.00 and a tax of 20.00.
        // The tax is what the net leaves over, so the two add up to the subtotal again.
        const double rate = e.state.facility.totals.TaxRates[0] / 10000.0;
        net = subtotal / (1 + rate);
        char text[10];
        round_amount(e, net, 2, 9, text);
        tax = subtotal - net;
    }
    char words[kWordsLineSize];
    print_amount_in_words(e, total, words);
    print_blank_line(e);
    print_amount_line(e, net);
    print_amount_line(e, tax);
    print_amount_line(e, total);
    feed(e, 9);
    feed(e, 4);
}

}  // namespace folio_form

void print_folio_header(Engine& e, std::int16_t& flag, double& printed_total) {
    folio_form::header(e, flag, printed_total);
}

void print_folio_form(Engine& e) {
    folio_form::form(e);
}

}  // namespace pos::engine
