// The order queue's time-and-attendance records: listed, filtered, sorted, corrected one by one
// (each correction goes back to the file server at once) and printed.
#include "terminal/engine/labor/time_transactions.h"

#include <cstring>
#include <vector>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/time_record.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_requests.h"

namespace pos::engine {

namespace {
// The routines' work stands in a namespace of its own: its names come first in its routines,
// whatever other files of the room define.
namespace time_transaction_parts {

namespace tt = time_transaction;

// Soft-key sets: this one stands while the queue is being collected, the next one while the editor
// runs.
constexpr std::int16_t kListingKeys = 7;
constexpr std::int16_t kEditorKeys = 20;
constexpr std::int16_t kCollecting = 56;      // "Data Being collected"
constexpr std::int16_t kHostReports = 809;    // "7 DISPLAY Host Rprts"
constexpr std::int16_t kNoEntries = 134;      // "NO Entries-This Sort"
constexpr std::int16_t kSelectOnly = 33;      // "SELECT function only"
constexpr std::int16_t kEnterEmployee = 208;  // "Enter Employee Card#"
constexpr std::int16_t kTimeWorked = 171;     // "Time Worked   HHMM  "
constexpr std::int16_t kVerifyChoice = 341;   // "OK  To VERIFY Choice"
constexpr std::int16_t kStars = 247;          // 40 '*'
constexpr char kSelectLine[] = "1st Select  T&A TRANSACTION   ";
constexpr char kPrintTitle[] = " ******** HH:MM:SS    MM/DD/YY ******** ";
constexpr char kListTemplate[] = "In HH:MM mm/dd  Out HH:MM mm/dd HH:MM ";
constexpr char kPrintTemplate[] = " HH:MM mm/dd HH:MM mm/dd HH:MM ";

constexpr std::uint8_t kNextKey = 14;
constexpr std::uint8_t kDownArrow = 10;
constexpr std::uint8_t kUpArrow = 24;
constexpr std::uint8_t kPrintKey = 28;
constexpr std::uint8_t kClearKey = 20;
// Down Arrow tries to keep this many rows below the start; the digit keys 1 to 8 pick from the
// same eight rows.
constexpr int kPage = 8;
// Column of HHMM inside the "Time Worked" message: the 11 letters and blanks of the caption and
// three more blanks come before it, so the hours land on the placeholder.
constexpr int kWorkedAt = 14;
constexpr int kWorkedLine = 20;

void put4(char* line, int at, const std::uint8_t* from) {
    std::memcpy(line + at, from, 4);
}

// HH and MM of a four-digit field at `hh` and `hh + 3` of the line.
void put_hh_mm(char* line, int hh, const std::uint8_t* field) {
    // Only the digit pairs are written, so the template's separator between them survives: "0930"
    // at 22 puts "09" at 22 and "30" at 25 and leaves the ':' at 24. The same works for MMDD
    // around a '/'.
    std::memcpy(line + hh, field, 2);
    std::memcpy(line + hh + 3, field + 2, 2);
}

int employee_of(const std::uint8_t* r) {
    return field_digits(reinterpret_cast<const char*>(r + tt::kEmployee), 4);
}

// The editor's lists: the order of all records, the selection listed (a filter or the order),
// and the first row listed.
struct Editor {
    Engine& e;
    int count;
    // keys[r - 1] is the employee number of record r. It stays in record order; sorting moves only
    // the entries of `order`.
    std::vector<std::int16_t> keys;
    // A permutation of the record numbers 1..count, never shortened, so a filter can be replaced
    // or dropped without loading again.
    std::vector<std::int16_t> order;
    // Record numbers in the order listed and printed: all of `order`, or the part of it that a
    // filter kept.
    std::vector<std::int16_t> selection;
    // Index into `selection`, not a record number.
    int start = 0;
    int current = 0;  // record number; 0 none

    // Read afresh from the work copies at each call, so a correction written there shows in the
    // next list or print.
    std::vector<std::uint8_t> copy(int record) {
        std::vector<std::uint8_t> r(tt::kSize);
        e.state.tables.read(Role::kCheckWorkCopies, record, r.data());
        return r;
    }

    void list() {
        clear_list_view(e);
        char line[kTimeTransactionLine];
        // Lines are added from the start row to the end of the selection, not just one page, so
        // list row 0 corresponds to selection[start]. take_row relies on that.
        for (std::size_t row = static_cast<std::size_t>(start); row < selection.size(); ++row) {
            format_time_transaction_line(copy(selection[row]).data(), line);
            add_list_line(e, line, kTimeTransactionLine);
        }
    }

    void reset() {
        current = 0;
        start = 0;
        // Renumbering from 1 undoes a sort, and copying the result into the selection undoes a
        // filter.
        for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
        selection = order;
        list();
    }

    // Down Arrow: one record further down, from the top again when fewer than a page would stay.
    void next_page() {
        ++start;
        // With 10 records the start goes 0, 1, 2 (8 rows left); the next step would leave 7, so it
        // returns to 0. With 8 records or fewer it stays at 0.
        if (static_cast<int>(selection.size()) - start < kPage) start = 0;
        list();
    }

    void take_row(int row) {
        // The row counts from the first row listed: with start 2, row 0 is selection[2]. A row
        // beyond the selection is ignored and the current record stays as it was.
        const int at = start + row;
        if (row < 0 || at >= static_cast<int>(selection.size())) return;
        current = selection[static_cast<std::size_t>(at)];
        char line[kTimeTransactionLine];
        format_time_transaction_line(copy(current).data(), line);
        display_text_line4(e, line, kLine4);
    }

    void filter() {
        display_message(e, kEnterEmployee);
        show_prompt(e, kEnterEmployee, ' ', 4);
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 4, 0, kFieldDigitsOrSign, text, length, outcome);
        // An empty entry or Clear leaves the selection, the start and the current record
        // untouched.
        if (length <= 0 || key == kClearKey || outcome == kFieldCleared) return;
        const int wanted = field_digits(text, length);
        selection.clear();
        // The search runs over `order`, not over the present selection, so a second filter
        // replaces the first instead of narrowing it, and matches keep the sorted order. No match
        // gives an empty list.
        for (std::int16_t r : order)
            if (employee_of(copy(r).data()) == wanted) selection.push_back(r);
        start = 0;
        // The chosen record may not be in the new selection, so it has to be chosen again before a
        // correction.
        current = 0;
        list();
    }

    void sort() {
        // Sorts all records by employee number, ascending, and the selection then becomes the full
        // order, which drops a filter. The current record remains valid because it is a record
        // number, not a row.
        sort_index_by_key(keys.data(), order.data(), static_cast<std::int16_t>(count), 1);
        selection = order;
        start = 0;
        list();
    }

    void print() {
        // The clock is read first because the title below takes its digits from e.state.clock.
        read_clock_now(e);
        const ClockState& c = e.state.clock;
        print_message_line(e, kStars, 40);
        char title[sizeof kPrintTitle];
        std::memcpy(title, kPrintTitle, sizeof title);
        // The offsets are those of the placeholders in kPrintTitle: HH at 10, MM at 13, SS at 16,
        // then MM at 22, DD at 25 and YY at 28. The separators between them stay.
        std::memcpy(title + 10, c.hour, 2);
        std::memcpy(title + 13, c.minute, 2);
        std::memcpy(title + 16, c.second, 2);
        std::memcpy(title + 22, c.month, 2);
        std::memcpy(title + 25, c.day, 2);
        std::memcpy(title + 28, c.year, 2);
        print_line(e, title, static_cast<std::int16_t>(sizeof kPrintTitle - 1));
        char line[kTimeTransactionPrinted];
        // Prints the whole selection, including rows above the start that the list has scrolled
        // past; a filter or a sort therefore shapes the printout too.
        for (std::int16_t r : selection) {
            print_time_transaction_line(copy(r).data(), line);
            print_line(e, line, kTimeTransactionPrinted);
        }
        cut_receipt_paper(e);
    }

    // The time in (value 1) or time out (2) of the current record, time and date entered.
    void correct(std::int16_t value) {
        // Row value - 1 gives the two entries in order: time in then date in for value 1, time out
        // then date out for value 2.
        const std::int16_t kinds[2][2] = {{1, 2}, {3, 4}};
        std::int16_t entered[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            std::uint8_t key = 0;
            std::int16_t status = 1;
            // The argument works both ways: it tells the entry routine which correction this is,
            // and comes back as the value entered.
            entered[i] = value;
            enter_time_or_date(e, kinds[value - 1][i], key, entered[i], status);
            // The record is not read or changed until both entries are in, so cancelling the date
            // also drops the time already entered.
            if (status != 0) {
                list();
                return;
            }
        }
        std::vector<std::uint8_t> r = copy(current);
        char* text = reinterpret_cast<char*>(r.data());
        // The offset + 1 skips the first of the field's five characters, which keeps its value; 4
        // digits are written, zero-padded.
        put_digits(text + (value == 1 ? tt::kTimeIn : tt::kTimeOut) + 1, entered[0], 4);
        put_digits(text + (value == 1 ? tt::kDateIn : tt::kDateOut) + 1, entered[1], 4);
        // Reads the fields back out of the changed record, so the hours combine the two new values
        // with the two of the side not corrected.
        const auto field = [&](std::size_t at) {
            return static_cast<std::int16_t>(field_digits(text + at + 1, 4));
        };
        const std::int32_t worked =
            elapsed_hhmm(e, field(tt::kDateIn), field(tt::kTimeIn), field(tt::kDateOut), field(tt::kTimeOut));
        // The stored field has four digits, so a larger result is held at 9959; without the limit
        // it would not fit.
        put_digits(text + tt::kWorked + 1, worked > tt::kLargestWorked ? tt::kLargestWorked : worked, 4);
        char line[kTimeTransactionLine];
        std::memset(line, ' ', sizeof line);
        get_message_text(e, kTimeWorked, kWorkedLine, line);
        format_hours_hhmm(line + kWorkedAt, worked);
        display_text(e, line, kWorkedLine);
        format_time_transaction_line(r.data(), line);
        // The corrected record is added as one more line below those listed; the next list()
        // rebuilds the list with it in its own place.
        add_list_line(e, line, kTimeTransactionLine);
        r[tt::kEditMark] = tt::kEdited;
        // The manager field takes the first four characters of the employee number in the employee
        // record held with the orders.
        std::memcpy(r.data() + tt::kManager, e.state.orders.employee + employee_record::kNumber, 4);
        // The work copy is written before the exchange, so lists, prints and further corrections
        // in this editor start from the corrected record.
        e.state.tables.write(Role::kCheckWorkCopies, current, r.data());
        std::int16_t status = -1;
        send_time_transaction(e, 25, r.data(), status);
    }

    // The key read; a touched list row comes as its row (from 0) with `touched` set.
    std::uint8_t read_choice(bool& touched, int& row) {
        show_prompt(e, kSelectOnly, ' ', 1);
        display_text(e, kSelectLine, kLine1);
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 1, 0, kFieldAnyCharacter, text, length, outcome);
        KeyEntryState& k = e.state.keys;
        touched = k.selected_line >= 0;
        if (touched) {
            row = k.selected_line;
            // The touch is used up here; left set, the next call would report the same row again.
            k.selected_line = -1;
            return 0;
        }
        // Zero matches no case in run(), and is no digit, so an idle return simply leads to the
        // next read.
        if (outcome == kFieldIdle) return 0;
        // A typed character is returned in upper case, so 'a' and 'A' choose the same function;
        // without one, the key that ended the entry is returned.
        if (length == 1 && outcome != kFieldCleared) {
            const char c = text[0];
            return static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        return key;
    }

    void run() {
        // The editor works on copies and leaves the check lines as loaded. The order is still
        // 1..count at this point, so record i goes to work copy i.
        for (int i = 1; i <= count; ++i) {
            std::uint8_t r[tt::kSize];
            e.state.tables.read(Role::kCheckLines, i, r);
            e.state.tables.write(Role::kCheckWorkCopies, order[static_cast<std::size_t>(i - 1)], r);
        }
        display_message(e, 0);
        show_prompt(e, kSelectOnly, ' ', 1);
        select_soft_keys(e, kEditorKeys);
        selection = order;
        list();
        for (;;) {
            bool touched = false;
            int row = 0;
            const std::uint8_t key = read_choice(touched, row);
            if (touched) {
                take_row(row);
                continue;
            }
            switch (key) {
                // Lists the same rows again, which also removes lines added by corrections.
                case kNextKey:
                    list();
                    break;
                case kDownArrow:
                    next_page();
                    break;
                case kUpArrow:
                case 'D':
                    reset();
                    break;
                case 'C':
                    filter();
                    break;
                case '$':
                    sort();
                    break;
                case 'B':
                    // A correction needs a record taken from the list first; with record 0,
                    // correct() would have nothing to read.
                    if (current == 0)
                        show_message_box(e, kSelectOnly);
                    else
                        correct(1);
                    break;
                case 'A':
                    if (current == 0)
                        list();
                    else
                        correct(2);
                    break;
                case kPrintKey:
                    print();
                    break;
                // Leaves only after OK, while Clear leaves at once. Neither has anything to save,
                // because corrections are sent as they are made.
                case '!':
                    if (ask_ok_cancel(e, kVerifyChoice) == kAnswerOk) return;
                    break;
                case kClearKey:
                    return;
                default:
                    if (key >= '1' && key <= '8') take_row(key - '1');
                    break;
            }
        }
    }
};

}  // namespace time_transaction_parts
}  // namespace

void format_time_transaction_line(const std::uint8_t* r, char* line) {
    namespace tt = time_transaction;
    using namespace time_transaction_parts;
    // The line has a fixed width and no terminating zero; unfilled columns stay blank.
    std::memset(line, ' ', kTimeTransactionLine);
    // The five-digit record number is put together from its two places: high digit '1' and low
    // part "2345" show as "12345" in columns 0 to 4.
    line[0] = static_cast<char>(r[tt::kNumberHigh]);
    put4(line, 1, r + tt::kNumberLow);
    put4(line, 6, r + tt::kEmployee);
    std::memcpy(line + 11, r + tt::kName, 6);
    // The template starts at column 19, so its placeholders fall at 22, 28, 39, 45 and 51, the
    // columns filled next. It must be laid down first, or it would cover the digits.
    std::memcpy(line + 19, kListTemplate, sizeof kListTemplate - 1);
    put_hh_mm(line, 22, r + tt::kTimeIn + 1);
    put_hh_mm(line, 28, r + tt::kDateIn + 1);
    put_hh_mm(line, 39, r + tt::kTimeOut + 1);
    put_hh_mm(line, 45, r + tt::kDateOut + 1);
    put_hh_mm(line, 51, r + tt::kWorked + 1);
    put4(line, 57, r + tt::kShown);
    line[79] = static_cast<char>(r[tt::kEditMark]);
    if (r[tt::kEditMark] == tt::kEdited) line[70] = '^';
}

void print_time_transaction_line(const std::uint8_t* r, char* line) {
    namespace tt = time_transaction;
    using namespace time_transaction_parts;
    std::memset(line, ' ', kTimeTransactionPrinted);
    put4(line, 0, r + tt::kEmployee);
    std::memcpy(line + 4, r + tt::kName, 6);
    // Here the template starts at column 10, with placeholders at 11, 17, 23, 29 and 35. Its last
    // blank is column 40, the last of the 41, and gives way to the edit mark.
    std::memcpy(line + 10, kPrintTemplate, sizeof kPrintTemplate - 1);
    put_hh_mm(line, 11, r + tt::kTimeIn + 1);
    put_hh_mm(line, 17, r + tt::kDateIn + 1);
    put_hh_mm(line, 23, r + tt::kTimeOut + 1);
    put_hh_mm(line, 29, r + tt::kDateOut + 1);
    put_hh_mm(line, 35, r + tt::kWorked + 1);
    line[40] = static_cast<char>(r[tt::kEditMark]);
}

void sort_index_by_key(const std::int16_t* keys, std::int16_t* order, std::int16_t count,
                       std::int16_t direction) {
    if (count < 1) return;
    if (order[0] <= 0)
        for (int i = 0; i < count; ++i) order[i] = static_cast<std::int16_t>(i + 1);
    if (count < 2) return;
    const auto before = [&](std::int16_t a, std::int16_t b) {
        // The comparison is strict in both directions, so an entry never moves past one with an
        // equal key; this is what keeps equal keys in order.
        return direction >= 0 ? keys[a - 1] < keys[b - 1] : keys[a - 1] > keys[b - 1];
    };
    // An insertion sort: the entries before i are already in order. Keys {30, 10, 20} with order
    // {1, 2, 3} become {2, 1, 3} after the first step and {2, 3, 1} after the second, ascending.
    for (int i = 1; i < count; ++i) {
        const std::int16_t moving = order[i];
        int j = i - 1;
        while (j >= 0 && before(moving, order[j])) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = moving;
    }
}

void send_time_transaction(Engine& e, std::int16_t function, const std::uint8_t* record,
                           std::int16_t& status) {
    namespace tt = time_transaction;
    status = -1;
    const char* text = reinterpret_cast<const char*>(record);
    const int low = field_digits(text + tt::kNumberLow, 4);
    // High digit '1' and low part "2345" give 1 * 10000 + 2345 = 12345.
    const std::uint32_t number =
        static_cast<std::uint32_t>(field_digits(text + tt::kNumberHigh, 1) * 10000 + low);
    std::uint8_t message[4 + tt::kSize];
    platform::put_u32(message, number);
    std::memcpy(message + 4, record, tt::kSize);
    std::int16_t out = 1;
    // The exchange itself is given only the low four digits as its number; the full number travels
    // in the first four bytes of the message, ahead of the 128-byte record.
    exchange_server_record(e, static_cast<std::uint16_t>(function), static_cast<std::uint16_t>(low), message,
                           out);
    // The caller's status changes only when the exchange has returned, and holds -1 until then.
    status = out;
}

void load_time_transactions(Engine& e) {
    using namespace time_transaction_parts;
    select_soft_keys(e, kListingKeys);
    char prompt[kPromptLine];
    std::memset(prompt, ' ', sizeof prompt);
    get_message_text(e, kCollecting, 20, prompt);
    show_prompt_text(e, prompt, kPromptLine);
    display_message(e, kHostReports);
    clear_list_view(e);
    // The cast makes the reply signed, so 0xFFFF becomes -1 and takes the no-entries path together
    // with 0.
    const int n = static_cast<std::int16_t>(request(e, shell::REQ_RUN_ORDER_QUEUE_LIST));
    if (n < 1) {
        show_message_box(e, kNoEntries);
        return;
    }
    edit_time_transactions(e, static_cast<std::int16_t>(n));
}

void edit_time_transactions(Engine& e, std::int16_t count) {
    namespace tt = time_transaction;
    using namespace time_transaction_parts;
    if (count < 1) return;
    // Records beyond the check-line table are left out, so the loops below stay within it.
    if (count > kMaxCheckLines) count = kMaxCheckLines;
    Editor editor{e, count, {}, {}, {}};
    editor.keys.resize(static_cast<std::size_t>(count));
    editor.order.resize(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        std::uint8_t r[tt::kSize];
        e.state.tables.read(Role::kCheckLines, i, r);
        // The key is taken once, here; corrections do not touch the employee field, so it stays
        // right for the whole session.
        editor.keys[static_cast<std::size_t>(i - 1)] = static_cast<std::int16_t>(employee_of(r));
        editor.order[static_cast<std::size_t>(i - 1)] = static_cast<std::int16_t>(i);
    }
    editor.run();
}

}  // namespace pos::engine
