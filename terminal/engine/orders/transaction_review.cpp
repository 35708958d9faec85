/*
 * Searches the order queue by ranges for a manager and loads one transaction found as a view-only
 * order. manager_review is a state machine: its helpers return the next Step, leading from the day
 * through filters, search and transaction number to the load. The ranges live in a local copy of
 * the terminal's server record and their shown text in recall.filters, so set_filter writes both.
 * The answer stands in the kDocumentLines table, up to three entries a line. Loading an order from
 * it copies those lines to kReviewCopies, where continue_review looks for the next entry by
 * comparing numbers with recall.record.
 */
#include "terminal/engine/orders/transaction_review.h"

#include <cstdio>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/server/server_order_lines.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

// The review request in the terminal's record "21ttt" (offsets in the 258-byte image).
namespace review_record {
inline constexpr std::size_t kStatus = 22;  // u16: 1 a request waits
inline constexpr std::size_t kKind = 25;    // '2' the transaction review
// kRangesFrom26 fills bytes 26 to 65 (40 characters) and kRangesFrom66 bytes 66 to 87 (22), so the
// two blocks meet without a gap.
inline constexpr std::size_t kRanges = 26;
inline constexpr std::size_t kMoreRanges = 66;
}  // namespace review_record

// The message serves both as the prompt and as the label of the filter's line. In the table the
// high value directly follows the low one, for example 46 + 6 = 52 for the order number, so a new
// width means new offsets too.
struct Filter {
    std::int16_t message;
    std::int16_t width;
    std::size_t low;  // in the record
    std::size_t high;
};

// Filters 2-7: time, order number, server, cashier, terminal, transaction number.
constexpr Filter kFilters[6] = {
    {762, 4, 38, 42}, {763, 6, 46, 52}, {764, 4, 58, 62},
    {765, 4, 66, 70}, {766, 2, 74, 76}, {767, 5, 78, 83},
};
// These index kFilters from 0, while show_review_filters numbers the same filters from 2.
constexpr int kOrderFilter = 1;
constexpr int kServerFilter = 2;
constexpr int kCashierFilter = 3;
constexpr int kTerminalFilter = 4;
constexpr int kFilterText = 20;
constexpr int kFilterLine = 35;
// The label takes columns 0 to 19. The widest value, six digits, takes 21 to 26 as the low and 28
// to 33 as the high, which leaves a blank between them and fits in the 35 columns of kFilterLine.
constexpr int kLowShown = 21;
constexpr int kHighShown = 28;

constexpr std::int16_t kDaysPrompt = 300;
constexpr std::int16_t kTransactionPrompt = 296;
constexpr std::int16_t kDisplayPrompt = 297;
constexpr std::int16_t kOneOrderPrompt = 304;
constexpr std::int16_t kOneTerminalPrompt = 306;
constexpr std::int16_t kOneServerPrompt = 307;
constexpr std::int16_t kOneCashierPrompt = 308;
constexpr std::int16_t kFilterKeys = 21;
constexpr std::int16_t kTodayKeys = 25;
constexpr std::int16_t kEarlierKeys = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kBack = 24;
constexpr std::uint8_t kNoKey = 255;
constexpr int kLine = 128;
// Three entries of 40 bytes use 120 of the 128 bytes of a table line. The transaction number is
// the last five bytes of an entry, 35 to 39.
constexpr int kEntry = 40;
constexpr int kEntries = 3;
constexpr int kEntryNumber = 35;
constexpr int kNumberDigits = 5;
constexpr std::int16_t kPageLines = 15;
constexpr std::uint32_t kHighestTransaction = 89999;
constexpr int kNotFoundColumn = 12;
constexpr std::int16_t kReopenAllowed = 2;

// The first four are stages that manager_review runs; kEnd makes it return 0 and kLoaded makes it
// return 1.
enum class Step { kDays, kFilters, kSend, kTransaction, kEnd, kLoaded };

// Copies exactly `width` bytes and no terminator, because the next range value begins right
// behind.
void put_value(std::uint8_t* record, std::size_t at, const char* text, int width) {
    std::memcpy(record + at, text, static_cast<std::size_t>(width));
}

// The typed digits right-justified in `width`, zero-filled.
void justify(const char* typed, int length, int width, char* out) {
    // The result has no terminator. "12" in width 4 gives "0012".
    std::memset(out, '0', static_cast<std::size_t>(width));
    // Input longer than the field keeps its last digits: "1234567" in width 5 gives "34567".
    const int n = length > width ? width : length;
    for (int i = 0; i < n; ++i) {
        const char c = typed[length - n + i];
        // The entry field also accepts a sign, which must not reach the record, so it becomes a
        // zero: "-12" in width 4 gives "0012".
        out[width - n + i] = c >= '0' && c <= '9' ? c : '0';
    }
}

void reset_filters(Engine& e, std::uint8_t* record) {
    // The - 1 leaves out the string's terminator, which would otherwise land on the byte after the
    // block. The ranges go into the record first because the filter lines below are filled from
    // it.
    std::memcpy(record + review_record::kRanges, kRangesFrom26, sizeof kRangesFrom26 - 1);
    std::memcpy(record + review_record::kMoreRanges, kRangesFrom66, sizeof kRangesFrom66 - 1);
    for (int f = 0; f < 6; ++f) {
        char* line = e.state.recall.filters[f];
        std::memset(line, ' ', sizeof e.state.recall.filters[f]);
        get_message_text(e, kFilters[f].message, kFilterText, line);
        // The range searched, as the record holds it: an open range shows its lowest and highest
        // numbers, a value typed shows where it goes.
        const auto width = static_cast<std::size_t>(kFilters[f].width);
        // For the terminal filter this puts "00" at column 21 and "99" at column 28.
        std::memcpy(line + kLowShown, record + kFilters[f].low, width);
        std::memcpy(line + kHighShown, record + kFilters[f].high, width);
    }
}

// The order header chosen, in the words of an order's text: its number, date, time, table or
// customer and transaction number, then, once it is paid, its subtotal and tax.
void list_header(Engine& e, const char* h) {
    // Header fields have a fixed width and no terminator, so each is copied out by its length
    // before it is printed as a string.
    auto field = [h](const shared::QueueField& f) { return std::string(h + f.at, f.len); };
    auto trimmed = [](std::string s) {
        const auto first = s.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : s.substr(first);
    };
    const std::string date = field(oq::kHdrDate);
    const std::string time = field(oq::kHdrOpenTime);
    char line[kLine];
    // Date and time are stored as bare digits and split in pairs here, so 030124 prints as
    // 03/01/24. The transaction number is stored in two places, its first character at kLinkHigh
    // and the rest in kLinkLow.
    int n = std::snprintf(line, sizeof line, " Order %s %s/%s/%s %s:%s %s Tr# %c%s", field(oq::kOrderNumber).c_str(),
                          date.substr(0, 2).c_str(), date.substr(2, 2).c_str(), date.substr(4, 2).c_str(),
                          time.substr(0, 2).c_str(), time.substr(2, 2).c_str(), field(oq::kHdrCustomer).c_str(),
                          h[oq::kLinkHigh], field(oq::kLinkLow).c_str());
    add_list_line(e, line, static_cast<std::int16_t>(n));
    // An order not paid yet carries no amounts.
    if (all_blank(h + oq::kHdrAmounts.at, oq::kHdrAmounts.len)) return;
    n = std::snprintf(line, sizeof line, "                 Subtotal %s", trimmed(field(oq::kHdrSales)).c_str());
    add_list_line(e, line, static_cast<std::int16_t>(n));
    n = std::snprintf(line, sizeof line, "                     Tax  %s", trimmed(field(oq::kHdrTax)).c_str());
    add_list_line(e, line, static_cast<std::int16_t>(n));
}

void list_filters(Engine& e) {
    clear_list_view(e);
    for (const auto& line : e.state.recall.filters) add_list_line(e, line, kFilterLine);
}

// Keeps the record that is sent and the line that is shown in step. `value` must hold the filter's
// full width, as justify produces it; f + 2 changes the index to the numbering of
// show_review_filters.
void set_filter(Engine& e, std::uint8_t* record, int f, bool high, const char* value) {
    const Filter& filter = kFilters[f];
    put_value(record, high ? filter.high : filter.low, value, filter.width);
    show_review_filters(e, static_cast<std::int16_t>(f + 2), filter.width, high ? kHighShown : kLowShown,
                        value);
}

// A field of digits; the key that ended it and the digits typed.
std::int16_t read_digits(Engine& e, std::int16_t prompt, std::int16_t width, std::uint8_t& key, char* text) {
    // `text` must have room for 24 characters, since that many are blanked whatever the width.
    show_prompt(e, prompt, 'x', width);
    std::memset(text, ' ', 24);
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, width, 0, kFieldDigitsOrSign, text, length, outcome);
    // When the field ends idle there is no key to act on; 255 matches none of the special keys the
    // callers test for.
    if (outcome == kFieldIdle) key = kNoKey;
    return length;
}

// Narrows a filter to a single value by writing it as both ends of the range: order 12 becomes
// 000012 to 000012. Ending the prompt without digits leaves the filter as it was.
void one_value(Engine& e, std::uint8_t* record, int f, std::int16_t prompt) {
    char text[24];
    std::uint8_t key = 0;
    const std::int16_t length = read_digits(e, prompt, kFilters[f].width, key, text);
    if (length <= 0) return;
    char value[8];
    justify(text, length, kFilters[f].width, value);
    set_filter(e, record, f, false, value);
    set_filter(e, record, f, true, value);
}

// Step 3: the filters, low then high value of each in turn.
Step enter_filters(Engine& e, std::uint8_t* record) {
    // The ranges are opened again on each entry to this step, so coming back from a shown
    // transaction starts a new search rather than refining the last one.
    reset_filters(e, record);
    list_filters(e);
    int f = 0;
    bool high = false;
    while (f < 6) {
        char text[24];
        std::uint8_t key = 0;
        const std::int16_t length = read_digits(e, kFilters[f].message, kFilters[f].width, key, text);
        // The special keys are handled before the digits, so digits typed ahead of one of them are
        // not stored.
        switch (key) {
            case '(':
                return Step::kSend;
            case '"':
                // f and high stay unchanged, so after the single value the interrupted prompt is
                // asked again.
                one_value(e, record, kOrderFilter, kOneOrderPrompt);
                continue;
            case '$':
                one_value(e, record, kTerminalFilter, kOneTerminalPrompt);
                continue;
            case ' ':
                one_value(e, record, kServerFilter, kOneServerPrompt);
                continue;
            case '&':
                one_value(e, record, kCashierFilter, kOneCashierPrompt);
                continue;
            case '#':
            case '!':
            case kClear:
                // Goes to the transaction prompt without sending a search, so the filters entered
                // here have no effect on the answer lines.
                return Step::kTransaction;
            case kBack:
                // Back leads to the low value of the previous filter, even from a high value; on
                // the first filter it returns to that filter's own low. Values already stored stay
                // until they are typed over.
                high = false;
                if (f > 0) --f;
                continue;
            default:
                break;
        }
        // A low value leads on to the high prompt of the same filter, and a high value to the next
        // filter. Low 1100 for the time followed by a bare Enter searches 1100 to 9999.
        if (length > 0) {
            char value[8];
            justify(text, length, kFilters[f].width, value);
            set_filter(e, record, f, high, value);
            if (!high) {
                high = true;
                continue;
            }
        } else if (key != kEnter) {
            // Without digits only Enter moves on, leaving the value as it stands. On a low prompt
            // it skips the high one too.
            continue;
        }
        high = false;
        ++f;
    }
    return Step::kSend;
}

std::uint32_t entry_number(const char* entry) {
    return static_cast<std::uint32_t>(field_digits(entry + kEntryNumber, kNumberDigits));
}

bool blank_entry(const char* entry) {
    // A table line may carry fewer than three entries; an unused place is recognised by spaces or
    // by a leading zero byte.
    return all_blank(entry, kEntry) || entry[0] == '\0';
}

// Steps 5-7 for one record: the header read (a continuation followed once) and shown.
bool read_transaction(Engine& e, std::uint32_t number) {
    // Returns false when the read fails or the record is not a header; callers then ask again or
    // give up. The header is read into a local buffer first and copied to the current order only
    // after its kind has been checked.
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    char stored[kOrderHeaderSize];
    // view_only is raised just for the read and lowered before the result is tested, so a failed
    // read does not leave it set. load_for_viewing raises it again once the order is really taken.
    f.view_only = 1;
    bool read = read_queue_header(e, e.state.recall.days_back, number, stored);
    f.view_only = 0;
    if (!read) return false;
    if (stored[oq::kKind] == oq::kKindLine) {
        // A line names its header; a chain that leads on to another line is damaged.
        number = static_cast<std::uint32_t>(field_digits(stored + oq::kLnHeader.at, oq::kLnHeader.len));
        f.view_only = 1;
        read = read_queue_header(e, e.state.recall.days_back, number, stored);
        f.view_only = 0;
        if (!read) return false;
    }
    if (stored[oq::kKind] != oq::kKindHeader) {
        show_message_box(e, kImproperEditMessage);
        return false;
    }
    std::memcpy(h, stored, kOrderHeaderSize);
    // After a continuation was followed this is the header's number, not the one asked for.
    // continue_review starts its search from it.
    e.state.recall.record = number;
    display_text_line4(e, h + oq::kOrderNumber.at, oq::kOrderNumber.len);
    // The line count is worked out while the sent and new counters still hold their stored values;
    // they are zeroed only afterwards.
    put_digits(h + oq::kHdrLinesPosted.at, server_lines_of(h), 3);
    std::memcpy(h + oq::kHdrLinesSent.at, "000", 3);
    std::memcpy(h + oq::kHdrLinesNew.at, "000", 3);
    list_header(e, h);
    return true;
}

// Step 9: the order loaded for viewing; its lines come from the server as the main loop asks.
void load_for_viewing(Engine& e) {
    OrderFlow& f = e.state.orders;
    RecallState& r = e.state.recall;
    CheckState& c = e.state.check;
    // Expects read_transaction to have put the header in place, as the number of lines to fetch is
    // taken from it.
    f.view_only = 1;
    f.recalled = 1;
    char line[kLine];
    for (int n = 1; n <= r.answer_lines; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        e.state.tables.write(Role::kReviewCopies, n, line);
    }
    r.viewed_lines = r.answer_lines;
    c.line_count = 0;
    c.pending_server_lines = server_lines_of(e.state.order.header);
}

// Step 8: what the manager does with the transaction shown.
Step choose(Engine& e) {
    OrderFlow& f = e.state.orders;
    RecallState& r = e.state.recall;
    show_prompt(e, kDisplayPrompt, 'x', 1);
    // The day decides the key set, because only an order of today can be re-opened.
    select_soft_keys(e, r.days_back == 0 ? kTodayKeys : kEarlierKeys);
    // The 1 the prompt asks for on the keypad; ACCEPT, Display Ck, ReOpen and Re-Try are the
    // screen's keys.
    PromptPad pad(e, 1);
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kNoKey) continue;
        // Leaves before reopen_state is touched; the keys that load an order set it one way or the
        // other.
        if (key == '(') return Step::kFilters;
        if (key == ' ') {
            // For an earlier day the same key still loads the order, but with 0 as a plain view.
            f.reopen_state = r.days_back == 0 ? kReopenAllowed : 0;
        } else if (key != '1' && key != '\'' && key != '!') {
            beep_message(e, kInvalidOption);
            continue;
        } else {
            f.reopen_state = 0;
        }
        // An order that a transfer accepted is not loaded: the next transaction is asked for.
        if (e.state.order.header[oq::kHdrState] == 'A') return Step::kTransaction;
        load_for_viewing(e);
        return Step::kLoaded;
    }
}

Step transaction_number(Engine& e, std::int16_t& page) {
    RecallState& r = e.state.recall;
    for (;;) {
        char text[24];
        std::uint8_t key = 0;
        const std::int16_t length = read_digits(e, kTransactionPrompt, kNumberDigits, key, text);
        if (key == kClear) return Step::kEnd;
        if (key == kBack) {
            // Back shows the answer from its first line again, and page has to follow so that the
            // next Enter pages on from there.
            page = 1;
            std::int16_t more = 0;
            clear_list_view(e);
            list_review_answers(e, page, kPageLines, more);
            continue;
        }
        if (length <= 0) {
            if (key != kEnter) continue;
            std::int16_t more = 0;
            // A bare Enter pages forward by 15 lines and wraps round. With 40 answer lines the
            // pages start at 1, 16 and 31, then at 1 again, since 31 + 15 = 46 is past the end.
            page = static_cast<std::int16_t>(page + kPageLines > r.answer_lines ? 1 : page + kPageLines);
            clear_list_view(e);
            list_review_answers(e, page, kPageLines, more);
            continue;
        }
        char digits[kNumberDigits];
        justify(text, length, kNumberDigits, digits);
        const std::uint32_t number = static_cast<std::uint32_t>(field_digits(digits, kNumberDigits));
        // A typed 0 is turned away here as well as numbers above 89999, before the queue is read.
        if (number < 1 || number > kHighestTransaction) {
            char box[20];
            get_message_text(e, kInvalidOrderMessage, sizeof box, box);
            // Overwrites columns 12 to 18 of the 20-character message with <00000>. The terminator
            // is left out so that column 19 keeps its own character.
            std::memcpy(box + kNotFoundColumn, kNoTransaction, sizeof kNoTransaction - 1);
            beep_message(e, box);
            continue;
        }
        if (!read_transaction(e, number)) continue;
        const Step next = choose(e);
        // The transaction was not loaded, so the prompt comes back with the page unchanged.
        if (next == Step::kTransaction) continue;
        return next;
    }
}

Step send_search(Engine& e, std::uint8_t* record) {
    RecallState& r = e.state.recall;
    CheckState& c = e.state.check;
    // The search conditions have to be in the server's record before the report is asked for, so
    // the record is written first and the answer read after it.
    std::memcpy(e.state.server.record, record, server_record::kSize);
    std::int16_t out = 1;
    write_server_record(e, out);
    e.state.reports.number = kSearchReport;
    e.state.reports.sub_code = r.days_back;
    c.line_count = 0;
    // Cleared before the read because the count found afterwards is taken as the size of this
    // answer.
    e.state.reports.line_count = 0;
    read_server_sequence(e, 1, out);
    r.answer_lines = e.state.reports.line_count;
    // An empty answer leads back to the question for the day, not to the filters.
    if (r.answer_lines <= 0) {
        show_message_box(e, kNoAnswersMessage);
        return Step::kDays;
    }
    clear_list_view(e);
    std::int16_t more = 0;
    list_review_answers(e, 1, kPageLines, more);
    return Step::kTransaction;
}

std::int16_t manager_review(Engine& e) {
    OrderFlow& f = e.state.orders;
    RecallState& r = e.state.recall;
    f.view_only = 0;
    clear_list_view(e);
    select_soft_keys(e, kFilterKeys);
    char key[server_record::kKeySize + 1];
    // Terminal 7 gives "21007". The modulo keeps the number to three digits, and the spaces that
    // follow pad the key to its full size, replacing the terminator at position 5.
    std::snprintf(key, sizeof key, "21%03d", e.state.terminal.number % 1000);
    std::memset(key + 5, ' ', server_record::kKeySize - 5);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    if (out != 0) return 0;
    std::uint8_t record[server_record::kSize];
    // A local copy keeps the request across several searches, as server.record is a shared buffer;
    // send_search copies it back each time.
    std::memcpy(record, e.state.server.record, sizeof record);
    // The status is a 16-bit value stored low byte first, so these two bytes make 1.
    record[review_record::kStatus] = 1;
    record[review_record::kStatus + 1] = 0;
    record[review_record::kKind] = '2';
    // Kept outside the loop because transaction_number changes it and may be entered again; a new
    // search sets it back to 1, the page send_search lists.
    std::int16_t page = 1;
    Step step = Step::kDays;
    for (;;) {
        switch (step) {
            case Step::kDays: {
                show_prompt(e, kDaysPrompt, 'x', 1);
                // One digit answers: the keypad gives it by touch.
                offer_entry_pad(e, 1, kFieldDigitsOrSign, e.state.display.prompt);
                std::uint8_t k = kNoKey;
                while (k != kClear && (k < '0' || k > '7')) k = read_key(e);
                // Hidden before the key is examined, so the keypad goes away on a cancel as well
                // as on an answer.
                hide_keypad(e);
                if (k == kClear) return 0;
                // '0' is today and '7' seven days back. The value also selects the queue day for
                // read_transaction, including later calls from continue_review.
                r.days_back = static_cast<std::int16_t>(k - '0');
                step = Step::kFilters;
                break;
            }
            case Step::kFilters:
                step = enter_filters(e, record);
                break;
            case Step::kSend:
                step = send_search(e, record);
                page = 1;
                break;
            case Step::kTransaction:
                step = transaction_number(e, page);
                break;
            case Step::kEnd:
                return 0;
            case Step::kLoaded:
                return 1;
        }
    }
}

// Mode 1: the next transaction of the last answer after the one viewed.
std::int16_t continue_review(Engine& e) {
    RecallState& r = e.state.recall;
    char line[kLine];
    // With no lines kept from a viewed answer the loop does not run and the result is 0.
    for (int n = 1; n <= r.viewed_lines; ++n) {
        e.state.tables.read(Role::kReviewCopies, n, line);
        for (int i = 0; i < kEntries; ++i) {
            const char* entry = line + i * kEntry;
            if (blank_entry(entry)) continue;
            const std::uint32_t number = entry_number(entry);
            // Takes the first entry in answer order whose number is higher than the last one
            // viewed: after 12, the entries 10, 12, 15 give 15.
            if (number <= r.record) continue;
            // A failed read ends the continuation; the entries after it are not tried.
            if (!read_transaction(e, number)) return 0;
            // With no answer lines the copy loop in load_for_viewing does nothing, so the copies
            // kept from the search are not overwritten.
            r.answer_lines = 0;
            load_for_viewing(e);
            r.viewed_lines = static_cast<std::int16_t>(n > r.viewed_lines ? n : r.viewed_lines);
            return 1;
        }
    }
    return 0;
}

}  // namespace

std::int16_t review_transactions(Engine& e, std::int16_t mode) {
    return mode == 1 ? continue_review(e) : manager_review(e);
}

void list_review_answers(Engine& e, std::int16_t start, std::int16_t count, std::int16_t& more) {
    // `count` limits table lines, not entries, so a page of 15 can list up to 45 transactions.
    const RecallState& r = e.state.recall;
    char line[kLine];
    int n = start;
    for (; n < start + count && n <= r.answer_lines; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        for (int i = 0; i < kEntries; ++i) {
            const char* entry = line + i * kEntry;
            if (blank_entry(entry)) continue;
            // The number is set apart in brackets: 35 characters of text, " <", five digits and ">
            // Trans#" make 50 of the 56 bytes. The length is passed on because there is no
            // terminator.
            char text[kEntry + 16];
            std::memcpy(text, entry, kEntryNumber);
            std::memcpy(text + kEntryNumber, " <", 2);
            std::memcpy(text + kEntryNumber + 2, entry + kEntryNumber, kNumberDigits);
            std::memcpy(text + kEntryNumber + 2 + kNumberDigits, "> Trans#", 8);
            add_list_line(e, text, static_cast<std::int16_t>(kEntryNumber + 2 + kNumberDigits + 8));
        }
    }
    // n stands on the first line not listed. Of 40 lines, a page from 16 stops at 31 and gives 1,
    // while a page from 31 stops at 41 and gives 0.
    more = n <= r.answer_lines ? 1 : 0;
}

void show_review_filters(Engine& e, std::int16_t n, std::int16_t width, std::int16_t position,
                         const char* value) {
    // A number outside 2 to 7 has no filter line, and the list is left as it is.
    if (n < 2 || n > 7) return;
    char* line = e.state.recall.filters[n - 2];
    // A value that would run past column 35 is not written, but the lines are still listed again.
    if (position >= 0 && position + width <= kFilterLine)
        std::memcpy(line + position, value, static_cast<std::size_t>(width));
    list_filters(e);
}

}  // namespace pos::engine
