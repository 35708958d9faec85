/*
 * Turns the current item or payment entry into a stored check line, followed by one or more lines
 * for its modifiers. add_check_line reads the clock, lets the early tests refuse the entry or hand
 * it elsewhere, then has write_line stamp, mark, sign and store the line before it is listed and
 * sent. ModifierLines sends its packed texts through the same write_line, so they get the same
 * stamps and tax bookkeeping. The line count in the check state numbers the rows of the line
 * tables and the tax codes alike, so it goes up just before a line is stored.
 */
#include "terminal/engine/check/check_line_writer.h"

#include <cstring>

#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/shell/core/fixed_field.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/order_stream.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;
namespace ml = modifier_line;

constexpr int kCorruptScan = 40;  // a NUL among the first 40 characters marks a corrupt entry
constexpr std::int16_t kStreamItem = 3;
constexpr std::int16_t kStreamSort = 9;
constexpr std::int16_t kStreamSorted = 11;
constexpr int kNoteEnd = 38;  // a NUL here marks a note line of table 8

bool check_full(const Engine& e) {
    const CheckState& c = e.state.check;
    return c.line_count + c.pending_server_lines + 1 > kMaxCheckLines;
}

int split_of(const char* line) {
    char d = line[cl::kSplit];
    return d >= '1' && d <= '9' ? d - '0' : 1;
}

// A split check that was paid and owes nothing more takes no more items.
bool split_tendered(const Engine& e, int split) {
    const SplitCheckTotals& s = e.state.check_totals.split[split - 1];
    return s.discount > 0.005 && s.due < 0.005;
}

// The line is blanked first, so a field not filled below stays spaces. Payments (code '9') get no
// seconds and no item index.
void stamp_line(Engine& e, char* line, const char* entry) {
    const ClockState& k = e.state.clock;
    const OrderState& o = e.state.order;
    std::memset(line, ' ', cl::kSize);
    std::memcpy(line + cl::kTime, k.hour, 2);
    std::memcpy(line + cl::kTime + 2, k.minute, 2);
    line[cl::kStatus] = '1';
    std::memcpy(line + cl::kDate, k.month, 2);
    std::memcpy(line + cl::kDate + 2, k.day, 2);
    std::memcpy(line + cl::kDate + 4, k.year, 2);
    if (entry[er::kCode] != '9') std::memcpy(line + cl::kSeconds, k.second, 2);
    std::memcpy(line + cl::kTerminal, e.state.terminal.number_text + 1, 2);
    std::memcpy(line + cl::kOrder, o.header + order_header::kOrderNumber, order_header::kOrderNumberSize);
    std::memcpy(line + cl::kEntry, entry, er::kSize);
    // A line always names a split check once stamped: a blank digit means check 1.
    if (line[cl::kSplit] == ' ') line[cl::kSplit] = '1';
    std::memcpy(line + cl::kOwner, o.header + order_header::kOwner, order_header::kOwnerSize);
    std::memcpy(line + cl::kOperator, o.employee_number, 4);
    shell::short_to_field(e.state.item.current_group, line + cl::kCategory, 4);
    // One character holds the seat, so just the last digit is kept: seat 12 is stored as '2'.
    line[cl::kSeat] = static_cast<char>('0' + e.state.writer.seat % 10);
    line[cl::kLineDigit] = static_cast<char>('0' + e.state.facility.line_digit % 10);
    std::memcpy(line + cl::kHeaderStart, o.header, 4);
    if (entry[er::kCode] != '9') shell::short_to_field(e.state.item.current_entry, line + cl::kItemIndex, 4);
    // A class-2 tender's line carries the tender's own 4-character value where item lines keep
    // their record number.
    if (entry[er::kCode] == '9' && e.state.tender.entry.tender_class == 2)
        std::memcpy(line + cl::kItemIndex, e.state.tender.entry.value, sizeof e.state.tender.entry.value);
    line[cl::kCrLf] = '\r';
    line[cl::kCrLf + 1] = '\n';
}

// The tender options' marks: food stamps, tax and the two return marks.
void option_marks(Engine& e, char* line) {
    const TenderOptions& t = e.state.tender_options;
    if (t.on(kOptionFoodStampExempt)) line[cl::kEntry + er::kStateMark] = 'e';
    if (t.on(kOptionFoodStampPayable)) line[cl::kEntry + er::kStateMark] = ' ';
    if (t.on(kOptionTaxExempt)) line[cl::kTaxCode] = '0';
    if (t.on(kOptionTaxable)) line[cl::kTaxCode] = '1';
    if (t.on(kOptionRefund)) line[cl::kReturn] = 'R';
    if (t.on(kOptionReturn)) line[cl::kReturnMark] = 'R';
}

// Refund mode: the amounts carry a minus sign; a prepay line always does.
void refund_signs(Engine& e, char* line) {
    bool media = line[cl::kItem] == '9';
    if (line[cl::kLineType] == 'h') {
        insert_minus_sign(line + cl::kAmount, cl::kAmountLength);
        line[cl::kItem] = '9';
    }
    if (e.state.modes.reversal != '1') return;
    line[cl::kRefund] = 'r';
    if (media) {
        // A decimal point at its fixed place shows that the field holds a number; without it the
        // field gets no sign. The quantity below is tested the same way.
        if (line[cl::kChargePoint] == '.') insert_minus_sign(line + cl::kCharge, 8);
        return;
    }
    insert_minus_sign(line + cl::kAmount, cl::kAmountLength);
    insert_minus_sign(line + cl::kListPrice, cl::kAmountLength);
    if (line[cl::kQuantityPoint] == '.') insert_minus_sign(line + cl::kQuantity, 8);
}

// Steps 8 to 11 for one line. false when the line was refused.
bool write_line(Engine& e, const char* entry, bool modifier) {
    CheckState& c = e.state.check;
    CheckWriterState& w = e.state.writer;
    bool combine = e.state.facility.combine_option == 1;
    if (combine) {
        // Set again on each call, so a modifier line clears the mark its item may have left.
        w.combine_delete = e.state.tender_options.on(kOptionReturn) && !modifier ? 1 : 0;
        std::int16_t ignored = 0;
        if (!modifier) enter_item_modifiers(e, 2, ignored);
    }
    char line[cl::kSize];
    stamp_line(e, line, entry);
    option_marks(e, line);
    bool item = line[cl::kItem] != '9';
    char type = line[cl::kLineType];
    // Payments, modifiers, line types 'c' and 'w' and the first line of a check are let through.
    // The test stands before the count goes up, so a refusal leaves no gap in the line tables.
    if (item && !modifier && c.line_count > 0 && type != 'c' && type != 'w' && split_tendered(e, split_of(line))) {
        show_message_box(e, kCheckTenderedMessage);
        return false;
    }
    refund_signs(e, line);
    int n = ++c.line_count;
    e.state.tables.write(Role::kLineMarks, n, "1");
    e.state.tables.write(Role::kCheckLines, n, line);
    keep_tax_code(e, n, line);
    std::int16_t absorbed = 0;
    if (combine) enter_item_modifiers(e, 1, absorbed);
    // An absorbed line still counts as written, but it is not listed, sent or shown on the
    // displays from here.
    if (absorbed == 1) return true;
    // The 'z' mark only keeps a line off the list; it is still sent and shown on the item
    // displays.
    if (line[cl::kMark] != 'z') show_check_line(e, line);
    send_order_stream_record(e, kStreamItem);
    print_due_check_slips(e);
    show_item_on_displays(e, line + cl::kEntry);
    add_prepay_line(e);
    return true;
}

// The modifier lines of table 8 as check lines of type 'm': a priced modifier, a note or a long
// text alone on its line, names without a price packed into the text columns.
class ModifierLines {
  public:
    // Builds the blank entry each modifier line starts from: the item's check digit and the first
    // five characters of its code, with type 'm'. Check types 1 and 2 pack two names of 8
    // characters at a step of 10, other types five names of 4 at a step of 5, so there the third
    // name starts at text column 2 * 5 = 10.
    ModifierLines(Engine& e, const char* item) : e_(e) {
        std::memset(entry_, ' ', sizeof entry_);
        entry_[er::kSplit] = item[er::kSplit];
        entry_[er::kCount] = '0';
        std::memcpy(entry_ + er::kCode, item + er::kCode, 5);
        entry_[er::kTaxDigit] = '0';
        entry_[er::kCreditMark] = 'm';
        bool small = e.state.writer.check_type == 1 || e.state.writer.check_type == 2;
        piece_ = small ? 8 : 4;
        pieces_ = small ? 2 : 5;
        step_ = small ? 10 : 5;
    }

    // Writes every line; false when the check filled up on the way.
    bool write_all() {
        for (int n = 1; n <= e_.state.item.modifier_lines; ++n) {
            char m[ml::kSize];
            e_.state.tables.read(Role::kModifierLines, n, m);
            double price = 0;
            parse_real_field(e_, m + ml::kPrice, ml::kPriceLength, price);
            // Text taken whole fills the line by itself, and a price it has is not added to the
            // text.
            bool whole = m[kNoteEnd] == '\0' || e_.state.facility.long_text_modifiers == 1;
            if (whole || price != 0) {
                // Names packed so far go out before a line that stands alone, which keeps the
                // lines in the order of the table.
                if (!flush()) return false;
                start();
                std::memcpy(text(), m, whole ? ml::kLongText : 8);
                if (price != 0 && !whole) {
                    std::memcpy(text() + 8, m + ml::kPrice, ml::kPriceLength);
                    text()[14] = '$';
                }
                // Marks the line as full, so a name that follows flushes it and starts a new one
                // instead of being packed behind the price.
                used_ = pieces_;
                continue;
            }
            if (used_ >= pieces_ && !flush()) return false;
            if (used_ == 0) start();
            std::memcpy(text() + used_ * step_, m, static_cast<std::size_t>(piece_));
            ++used_;
        }
        return flush();
    }

  private:
    char* text() { return line_ + er::kText; }
    void start() {
        std::memcpy(line_, entry_, sizeof line_);
        used_ = 0;
        pending_ = true;
    }
    // Does nothing when no line is begun, so an item without modifiers writes none. Room is tested
    // again for each line, since the item and earlier modifier lines have used some.
    bool flush() {
        if (!pending_) return true;
        pending_ = false;
        used_ = 0;
        if (check_full(e_)) {
            show_function_key_menu(e_, kFullCheckMenu);
            return false;
        }
        write_line(e_, line_, true);
        return true;
    }

    Engine& e_;
    char entry_[er::kSize];
    char line_[er::kSize];
    int piece_;
    int pieces_;
    int step_;
    int used_ = 0;
    bool pending_ = false;
};

// Steps 1 to 7: what the writer refuses or hands elsewhere before a line is written.
bool refused_before_writing(Engine& e, const char* entry) {
    CheckWriterState& w = e.state.writer;
    bool item = entry[er::kCode] < '9';
    if (std::memchr(entry, '\0', kCorruptScan) || std::memchr(entry, '(', er::kSize)) {
        beep_message(e, kCorruptEntry);
        return true;
    }
    if (item && w.pending_negative) {
        // The flag swallows one item and is cleared here, so the next one is written.
        w.pending_negative = 0;
        return true;
    }
    if (item && w.display_only) {
        show_item_on_displays(e, entry);
        return true;
    }
    // While a line edit is on, payments go this way as well as items, and the action's answer is
    // not used.
    if (w.line_edit) {
        std::int16_t out = 0;
        dispatch_line_action(e, 0, 0, out);
        return true;
    }
    if (e.state.facility.combine_option == 1) {
        if (e.state.check.line_count == 0) {
            std::int16_t delete_miss = 0;
            enter_item_modifiers(e, 0, delete_miss);
            if (delete_miss == 1) {
                beep_message(e, kNoDeleteMatch);
                return true;
            }
        }
        if (std::memcmp(entry + er::kSortWord, "Sort", 4) == 0) {
            reorder_check_items(e);
            send_order_stream_record(e, kStreamSort);
            send_order_stream_record(e, kStreamSorted);
            return true;
        }
    }
    if (check_full(e)) {
        show_function_key_menu(e, kFullCheckMenu);
        return true;
    }
    return false;
}

}  // namespace

// The per-line tax codes; once a line carries the override code, the lines stored with codes
// 1-3 take it as their effective code.
void set_line_tax_code(Engine& e, int n, const char* line) {
    // Anything but a digit counts as code 0. The first slot keeps the line's own code, the second
    // its effective one, which start out equal.
    const char d = line[cl::kTaxCode];
    const std::int16_t code = d >= '0' && d <= '9' ? static_cast<std::int16_t>(d - '0') : 0;
    e.state.writer.line_tax[n - 1][0] = e.state.writer.line_tax[n - 1][1] = code;
}

void keep_tax_code(Engine& e, int n, const char* line) {
    CheckWriterState& w = e.state.writer;
    std::int16_t override_code = e.state.facility.totals.tax_override_code;
    set_line_tax_code(e, n, line);
    const std::int16_t code = w.line_tax[n - 1][0];
    // The override is the check's: a check's first line starts without it.
    if (n == 1) w.override_seen = 0;
    if (override_code <= 0) return;
    // The earlier lines are gone through once, when the override is first seen; lines after that
    // are handled one by one below.
    if (code == override_code && !w.override_seen) {
        w.override_seen = 1;
        for (int i = 0; i < n - 1; ++i)
            if (w.line_tax[i][0] >= 1 && w.line_tax[i][0] <= 3) w.line_tax[i][1] = override_code;
    }
    if (w.override_seen && code >= 1 && code <= 3) w.line_tax[n - 1][1] = override_code;
}

// The range test is against the table size, not the line count, so a row past the last line gives
// whatever it last held. Selector 0 gives the line's own code, any other value the effective one.
std::int16_t line_tax_code(const Engine& e, std::int16_t n, int which) {
    if (n < 1 || n > kMaxCheckLines) return 0;
    return e.state.writer.line_tax[n - 1][which == 0 ? 0 : 1];
}

void add_check_line(Engine& e, std::int16_t& result) {
    result = kLineRefused;
    ItemEntryState& s = e.state.item;
    // During a replay the result stays refused and the item state below is left untouched.
    if (e.state.writer.replay) return;
    std::int16_t ticks = 0;
    // The clock is read before writing because stamp_line copies the date and time from the clock
    // state.
    clock_service(e, kClockRead, ticks);
    const char* entry = s.entry;
    if (!refused_before_writing(e, entry) && write_line(e, entry, false)) {
        ModifierLines modifiers(e, entry);
        // The item stays written even if the check fills up among its modifiers, so this result
        // does not change the answer.
        modifiers.write_all();
        result = kLineWritten;
    }
    // Cleared after a refusal too, or the modifiers and quantity of a refused item would carry
    // over to the next entry.
    s.modifier_lines = 0;
    s.double_flag = 0;
    s.pending_quantity = 0;
}

}  // namespace pos::engine
