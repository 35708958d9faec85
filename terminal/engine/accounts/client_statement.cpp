// The client record after a charge (its history of charges and the charged check's items), its
// text lines edited on the prompt line, and the client statement of 43 lines.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/byte_order.h"
#include "terminal/engine/accounts/client_accounts.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_state.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

namespace cr = client_record;

constexpr std::size_t kChargeFlag = 43;  // header: '1' the order is charged to a client account
constexpr int kNumberDigits = 10;
constexpr std::uint8_t kEditClearKey = 20;
constexpr char kShortForm[] = "0002";
// The four digits take the last places of the 20-character account field (record bytes 18-21), so
// the short form's key carries only the first 16 characters of the account.
constexpr std::size_t kShortFormAt = 18;
// Check line fields the item texts come from.
constexpr std::size_t kLineMark = 29;  // 'V' voided
constexpr std::size_t kLineItem = 30;  // a first digit '9': a media or special line
constexpr std::size_t kLineText = 36;
constexpr int kCheckLine = 128;
// The statement.
constexpr int kStatementLines = 43;
constexpr int kStatementLine = 40;
constexpr int kCaptionLength = 17;
constexpr int kFirstCaptionLine = 9;
constexpr int kMonthLine = 31;
constexpr int kYearLine = 32;
constexpr int kFirstEntryLine = 33;
constexpr int kLastStatementLine = 43;
constexpr int kPrintAll = 4;

// Month and day share one number, month * 100 + day: 7 November is 1107, so / 100 gives the month
// and % 100 the day.
struct Date {
    std::int16_t mmdd;
    std::int16_t yy;
};

Date today(Engine& e) {
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: 5 March 2024
    // becomes 305 and 24.
    const std::tm t = e.clock.local_time();
    return {static_cast<std::int16_t>((t.tm_mon + 1) * 100 + t.tm_mday),
            static_cast<std::int16_t>(t.tm_year % 100)};
}

std::int16_t i16(const std::uint8_t* r, std::size_t at) {
    return platform::get_i16(r + at);
}
std::int32_t i32(const std::uint8_t* r, std::size_t at) {
    return platform::get_i32(r + at);
}

// Cents as "$$$$.$$" in `width` characters, right-justified; a figure too wide keeps its
// lowest places.
void cents_text(std::int64_t cents, char* out, int width) {
    char buffer[32];
    // The sign is taken off first and printed on its own, because -5 / 100 is 0 and would lose it:
    // -5 cents gives "-0.05". The 64-bit value lets even the lowest 32-bit amount be negated.
    const bool negative = cents < 0;
    const std::int64_t v = negative ? -cents : cents;
    const int n = std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", negative ? "-" : "",
                                static_cast<long long>(v / 100), static_cast<long long>(v % 100));
    std::memset(out, ' ', static_cast<std::size_t>(width));
    // In 7 places 123456 fits exactly as "1234.56", while 1234567 makes the 8 characters
    // "12345.67" and is stored as "2345.67". No NUL is written, so the text can go into the middle
    // of a line.
    if (n <= width)
        std::memcpy(out + width - n, buffer, static_cast<std::size_t>(n));
    else
        std::memcpy(out, buffer + n - width, static_cast<std::size_t>(width));
}

// "MM/DD/YY" of a date kept as MMDD and YY.
void date_text(std::int16_t mmdd, std::int16_t yy, char* out) {
    // Fills exactly 8 characters and adds no NUL: 1107 and 23 give "11/07/23".
    put_digits(out, mmdd / 100, 2);
    out[2] = '/';
    put_digits(out + 3, mmdd % 100, 2);
    out[5] = '/';
    put_digits(out + 6, yy % 100, 2);
}

// The client's number: the account right-justified in 10 characters.
void client_number(const std::uint8_t* r, char* number) {
    const char* account = reinterpret_cast<const char*>(r + cr::kAccountAt);
    int n = static_cast<int>(cr::kAccountLength);
    while (n > 0 && account[n - 1] == ' ') --n;
    // An account longer than ten characters shows its first ten; a shorter one is moved right, so
    // "4455" gets six blanks before it.
    if (n > kNumberDigits) n = kNumberDigits;
    std::memset(number, ' ', kNumberDigits);
    std::memcpy(number + kNumberDigits - n, account, static_cast<std::size_t>(n));
}

// Only the prefix is looked at, so a short-form record passes as well, and a blanked record fails.
// The blanking at the end of update_client_account_run relies on this.
bool is_client_record(const std::uint8_t* r) {
    return std::memcmp(r, cr::kPrefix, 2) == 0;
}

// The record goes out through the engine's one shared server buffer, so whatever an earlier read
// left there is lost; callers keep their own copy. `out` starts at 1, so only an explicit 0 from
// the write counts as success.
bool write_record(Engine& e, const std::uint8_t* r) {
    std::memcpy(e.state.server.record, r, server_record::kSize);
    std::int16_t out = 1;
    write_server_record(e, out);
    return out == 0;
}

// The charge in the record's history: the ten latest charges (the oldest drops), the opening
// date of an account that has none, and the month's and year's counts and totals.
void enter_charge(std::uint8_t* r, Date d, std::int32_t cents) {
    std::uint8_t* entries = r + cr::kEntries;
    // Nine entries (72 bytes) move up by one place and overwrite the tenth, which frees the first
    // for this charge. Source and target overlap, so memmove is required.
    std::memmove(entries + cr::kEntrySize, entries, cr::kEntrySize * (cr::kEntryCount - 1));
    platform::put_i16(entries, d.mmdd);
    platform::put_i16(entries + 2, d.yy);
    platform::put_i32(entries + 4, cents);
    // An opening year above 92 is none this account kept (a blank record reads 8224).
    if (i16(r, cr::kOpenedYear) > 92) {
        platform::put_i16(r + cr::kOpenedDay, d.mmdd);
        platform::put_i16(r + cr::kOpenedYear, d.yy);
    }
    // Both tests need the date of the previous charge, so they must come before that date is
    // replaced at the end of the function.
    const bool new_year = i16(r, cr::kLastYear) != d.yy;
    // A new year always means a new month: after a charge on 1107 of year 23, one on 1103 of year
    // 24 has the same month number but must not add to the old month's total.
    const bool new_month = new_year || i16(r, cr::kLastDay) / 100 != d.mmdd / 100;
    if (new_year) {
        platform::put_i16(r + cr::kLastYearCount, i16(r, cr::kYearCount));
        platform::put_i32(r + cr::kLastYearCents, i32(r, cr::kYearCents));
        platform::put_i16(r + cr::kYearCount, 0);
        platform::put_i32(r + cr::kYearCents, 0);
    }
    // The figures move only when a charge arrives, so "last month" is the latest earlier month
    // that had a charge, not necessarily the calendar month before. The copy has to precede the
    // zeroing.
    if (new_month) {
        platform::put_i16(r + cr::kLastMonthCount, i16(r, cr::kMonthCount));
        platform::put_i32(r + cr::kLastMonthCents, i32(r, cr::kMonthCents));
        platform::put_i16(r + cr::kMonthCount, 0);
        platform::put_i32(r + cr::kMonthCents, 0);
    }
    // Added after the roll-over, so the first charge of a month starts it afresh. With 2 charges
    // of 5000 cents in November, one of 1250 on 1203 leaves last month at 2 and 5000, this month
    // at 1 and 1250, and adds to the year.
    platform::put_i16(r + cr::kMonthCount, static_cast<std::int16_t>(i16(r, cr::kMonthCount) + 1));
    platform::put_i32(r + cr::kMonthCents, i32(r, cr::kMonthCents) + cents);
    platform::put_i16(r + cr::kYearCount, static_cast<std::int16_t>(i16(r, cr::kYearCount) + 1));
    platform::put_i32(r + cr::kYearCents, i32(r, cr::kYearCents) + cents);
    platform::put_i16(r + cr::kLastDay, d.mmdd);
    platform::put_i16(r + cr::kLastYear, d.yy);
}

// The short-form record of the client: the one kept in table 10, else the server's, else a new
// one with its key.
void short_form_record(Engine& e, const std::uint8_t* client, std::uint8_t* s) {
    char key[server_record::kKeySize];
    std::memcpy(key, client, server_record::kKeySize);
    std::memcpy(key + kShortFormAt, kShortForm, 4);
    e.state.tables.read_bytes(Role::kClientItems, 0, server_record::kSize, s);
    // The whole key is compared, since the table may still hold the short form of a different
    // client.
    if (std::memcmp(s, key, server_record::kKeySize) == 0) return;
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out == 0) {
        // read_server_record leaves its answer in the shared buffer; it is copied out before the
        // next server call can replace it.
        std::memcpy(s, e.state.server.record, server_record::kSize);
        return;
    }
    std::memset(s, ' ', server_record::kSize);
    std::memcpy(s, key, server_record::kKeySize);
    // The fill above left two blanks here, which would read as record number 8224.
    platform::put_u16(s + server_record::kRecordNumber, 0);
}

// The check's first five unvoided item lines' texts into the short-form record; false when the
// check has none.
bool copy_item_texts(Engine& e, std::uint8_t* s) {
    // Old texts are cleared first, so a check with two items does not keep three from the previous
    // one. The area is one byte more than the five texts need (5 * 33 = 165) and ends just before
    // the record number at 256.
    std::memset(s + cr::kItemsAt, ' ', cr::kItemsArea);
    int copied = 0;
    for (int n = 1; n <= e.state.check.line_count && copied < cr::kItemTexts; ++n) {
        char line[kCheckLine];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[kLineMark] == 'V' || line[kLineItem] == '9') continue;
        // Texts lie end to end without separators; the third one starts at 90 + 2 * 33 = 156.
        std::memcpy(s + cr::kItemsAt + copied * cr::kItemText, line + kLineText, cr::kItemText);
        ++copied;
    }
    return copied > 0;
}

// The 17-character captions of statement lines 9-13.
constexpr const char* kCaptions[5] = {
    "Account Kind     ", "Balance          ", "Last MONTH       ", "Last YEAR        ", "Last Charge      ",
};

// Count ("uuu", right-justified) and total ("$$$$.$$") from column `at`.
void count_and_total(char* line, int at, std::int16_t count, std::int32_t cents) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%3d", count);
    // "%3d" pads to at least three characters, and the last three are taken: 7 gives "  7", 1234
    // gives "234". With the total right behind it, the pair fills ten columns.
    std::memcpy(line + at, digits + n - 3, 3);
    cents_text(cents, line + at + 3, 7);
}

// Writes only the caption and its value, up to column 27, so the caller must hand over a line
// already filled with blanks.
void caption_line(const std::uint8_t* r, int k, char* line) {
    std::memcpy(line, kCaptions[k], kCaptionLength);
    char* value = line + kCaptionLength;
    switch (k) {
        case 0:
            put_digits(value, i16(r, cr::kKind), 1);
            break;
        case 1:
            put_digits(value, i16(r, cr::kBalance), 6);
            break;
        case 2:
            count_and_total(value, 0, i16(r, cr::kLastMonthCount), i32(r, cr::kLastMonthCents));
            break;
        case 3:
            count_and_total(value, 0, i16(r, cr::kLastYearCount), i32(r, cr::kLastYearCents));
            break;
        default:
            // Without a last charge the caption stands alone.
            if (i16(r, cr::kLastDay) > 0) date_text(i16(r, cr::kLastDay), i16(r, cr::kLastYear), value);
            break;
    }
}

// No length is passed with the row, so `line` must always be a full buffer of kStatementLine
// characters.
void put_line(Engine& e, int n, const char* line) {
    e.state.tables.write(Role::kStatementLines, n, line);
}

// Lines 1-8: the client's number, the opening date and three of its lines.
void head_lines(Engine& e, const std::uint8_t* r) {
    char line[kStatementLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, "Client#", 7);
    client_number(r, line + 7);
    put_line(e, 1, line);
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, " Since ", 7);
    date_text(i16(r, cr::kOpenedDay), i16(r, cr::kOpenedYear), line + 7);
    put_line(e, 3, line);
    // Rows 4-6 take name, address and city; the information line is left out. Rows 2, 7 and 8 are
    // not written here and keep what the table holds unless the caller cleared them.
    for (int i = 0; i < 3; ++i) {
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, r + cr::kLines[i], cr::kLineLength);
        put_line(e, 4 + i, line);
    }
}

void caption_lines(Engine& e, const std::uint8_t* r) {
    for (int k = 0; k < 5; ++k) {
        char line[kStatementLine];
        std::memset(line, ' ', sizeof line);
        caption_line(r, k, line);
        put_line(e, kFirstCaptionLine + k, line);
    }
}

// Lines 31-43: this month's and this year's counts and totals, the ten latest charges, a blank.
void history_lines(Engine& e, const std::uint8_t* r) {
    char line[kStatementLine];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, " This MONTH ", 12);
    // The caption fills columns 0-11, the count 12-14 and the total 15-21.
    count_and_total(line, 12, i16(r, cr::kMonthCount), i32(r, cr::kMonthCents));
    put_line(e, kMonthLine, line);
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, " This YEAR  ", 12);
    count_and_total(line, 12, i16(r, cr::kYearCount), i32(r, cr::kYearCents));
    put_line(e, kYearLine, line);
    for (int i = 0; i < cr::kEntryCount; ++i) {
        const std::uint8_t* entry = r + cr::kEntries + i * cr::kEntrySize;
        std::memset(line, ' ', sizeof line);
        // An unused entry still writes its row, as blanks, so a charge from a statement built
        // earlier does not stay visible.
        if (i16(entry, 0) > 0) {
            date_text(i16(entry, 0), i16(entry, 2), line);
            // The date ends at column 7 and the amount is right-justified in columns 8-15: 1250
            // cents appears as "   12.50".
            cents_text(i32(entry, 4), line + 8, 8);
        }
        put_line(e, kFirstEntryLine + i, line);
    }
    std::memset(line, ' ', sizeof line);
    put_line(e, kLastStatementLine, line);
}

}  // namespace

void update_client_account_run(Engine& e) {
    // An order not charged to a client leaves the kept record in place.
    if (e.state.order.header[kChargeFlag] != '1') return;
    std::uint8_t r[server_record::kSize];
    e.state.tables.read_bytes(Role::kClientRecord, 0, server_record::kSize, r);
    if (!is_client_record(r)) return;
    // A client taken for another order (one sent without its payment) is not this check's.
    char order[kept_client::kOrderLength];
    e.state.tables.read_bytes(Role::kClientRecord, static_cast<int>(kept_client::kOrderAt),
                              static_cast<int>(sizeof order), order);
    const bool this_order = std::memcmp(order, e.state.order.header + oq::kOrderNumber.at, sizeof order) == 0;
    // Rounded, not cut: 0.29 * 100 can come out as 28.999..., which a plain cast would turn into
    // 28 cents.
    const auto cents = static_cast<std::int32_t>(std::lround(e.state.check_totals.ClassEightTotal * 100));
    if (this_order && cents != 0) {
        enter_charge(r, today(e), cents);
        write_record(e, r);
        std::uint8_t s[server_record::kSize];
        short_form_record(e, r, s);
        // A check without item texts leaves the earlier short form untouched, and the table copy
        // changes only once the server has accepted the write.
        if (copy_item_texts(e, s) && write_record(e, s))
            e.state.tables.write_bytes(Role::kClientItems, 0, server_record::kSize, s);
    }
    // Reached for another order's client and for a zero charge too. With the prefix gone, a second
    // call returns early and cannot enter the same charge twice.
    std::memset(r, ' ', sizeof r);
    e.state.tables.write_bytes(Role::kClientRecord, 0, server_record::kSize, r);
}

void build_client_statement(Engine& e, std::int16_t mode) {
    char line[kStatementLine];
    // Printing builds nothing: it sends the rows as they stand, so a call in a building mode has
    // to come first.
    if (mode == kPrintAll) {
        for (int n = 1; n <= kStatementLines; ++n) {
            e.state.tables.read(Role::kStatementLines, n, line);
            print_line(e, line, kStatementLine);
        }
        return;
    }
    std::uint8_t r[server_record::kSize];
    e.state.tables.read(Role::kCustomerHistory, 1, r);
    // The customer history row takes precedence; the client kept for the order is used only when
    // that row holds no client.
    if (!is_client_record(r)) e.state.tables.read_bytes(Role::kClientRecord, 0, server_record::kSize, r);
    // Modes 1 to 3 write over the existing rows, so those they do not fill, such as 14-30, keep
    // their content.
    if (mode != 1 && mode != 2 && mode != 3) {
        std::memset(line, ' ', sizeof line);
        for (int n = 1; n <= kStatementLines; ++n) put_line(e, n, line);
    }
    if (mode != 2 && mode != 3) head_lines(e, r);
    caption_lines(e, r);
    if (mode == 1) history_lines(e, r);
}

void edit_client_text_lines(Engine& e, std::int16_t form, std::int16_t& result) {
    // Form 1 works on the short-form record, the other forms on the client record; the same role
    // is used again for storing the result.
    const Role role = form == 1 ? Role::kClientItems : Role::kClientRecord;
    const int lines = form == 1 ? 2 : 4;
    std::uint8_t r[server_record::kSize];
    e.state.tables.read_bytes(role, 0, server_record::kSize, r);
    // Stands for both early ways out: no client in the table, and no line changed.
    result = 1;
    if (!is_client_record(r)) return;
    bool changed = false;
    for (int i = 0; i < lines; ++i) {
        // Points into the local copy, so nothing typed reaches the table or the server until the
        // write below.
        char* text = reinterpret_cast<char*>(r + cr::kLines[i]);
        show_prompt_text(e, text, static_cast<std::int16_t>(cr::kLineLength));
        std::uint8_t key = 0;
        char typed[24];
        std::memset(typed, ' ', sizeof typed);
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, static_cast<std::int16_t>(cr::kLineLength), 0, kFieldAnyCharacter, typed, length,
                    outcome);
        if (key == kEditClearKey || outcome == kFieldCleared || outcome == kFieldIdle) break;
        // An empty entry keeps the line as it is, so a line cannot be blanked by just confirming
        // it.
        if (length <= 0) continue;
        // Blanked first, so that "NET 60" typed over "OPENED TODAY" leaves no "TODAY" behind.
        std::memset(text, ' ', cr::kLineLength);
        std::memcpy(text, typed, static_cast<std::size_t>(length > 24 ? 24 : length));
        changed = true;
    }
    if (!changed) return;
    // Set before the write, so a failure returns 2; the table then keeps its old lines and the
    // typed ones are dropped.
    result = 2;
    if (!write_record(e, r)) return;
    e.state.tables.write_bytes(role, 0, server_record::kSize, r);
    result = 0;
}

}  // namespace pos::engine
