/*
 * Shows the totals of a check and its split checks, runs the dialogs for splitting and for
 * choosing an open order, and lists the check's lines again. The totals routine also prepares
 * state: it rounds away a tiny balance, may fill the first split check's figures and counts the
 * split checks listed. The split dialog depends on this and therefore calls it before building its
 * request. Requests and answers are fixed-column text, so offsets and field widths must agree with
 * the templates and buffers here.
 */
#include "terminal/engine/check/split_checks.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/check/seat_prompts.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine::split_checks {

namespace {

using cl = CheckLine;

constexpr std::size_t kOpenOrders = 152;  // employee image: 25 order numbers
constexpr int kSlots = 25;
// Six columns of order number, then eight left blank.
constexpr int kSlot = 14;
constexpr int kAnswer = 100;
constexpr int kSplits = 9;
constexpr double kZeroSquare = 0.00009;
constexpr char kSplitTemplate[] = "Ck x sssss.sstttt.ttddddd.dd            ";
constexpr int kSplitLine = 40;
static_assert(sizeof kSplitTemplate - 1 == kSplitLine);

bool order_type_without_chooser(std::int16_t t) { return (t >= 1 && t <= 3) || (t >= 6 && t <= 8); }

// Squaring handles both signs at once: 0.009 squared is 0.000081 and becomes 0, while 0.01 squared
// is 0.0001 and stays as a cent.
double settled(double due) { return due * due < kZeroSquare ? 0.0 : due; }

// Message N with the amount over its "$$$$$.$$" field, 20 characters.
void message_with_amount(Engine& e, std::int16_t number, double amount, char* text) {
    std::memset(text, ' ', 20);
    get_message_text(e, number, 20, text);
    const char* dollar = static_cast<const char*>(std::memchr(text, '$', 20));
    int at = dollar ? static_cast<int>(dollar - text) : 12;
    // The amount takes 8 characters, so a start after 12 would run past the 20 of the message.
    // Offset 12 also serves a message without a '$'.
    if (at > 12) at = 12;
    format_amount_field(e, amount, 2, 8, text + at);
}

// Voided lines do not put a split check in use; one other line with the digit is enough.
bool split_in_use(const Engine& e, int k) {
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        const_cast<Engine&>(e).state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kVoid] != 'V' && line[cl::kSplit] == static_cast<char>('0' + k)) return true;
    }
    return false;
}

}  // namespace

void choose_open_order(Engine& e, std::int16_t& chosen) {
    chosen = 0;
    // These order types leave before the entered number is reset, so it keeps its former content.
    if (order_type_without_chooser(e.state.order.order_type)) return;
    OrderFlow& f = e.state.orders;
    std::memset(f.entered, '0', sizeof f.entered);
    if (e.state.loop.order_key_result == 1 || e.state.order.review_flag) return;
    char text[kOpenOrderText];
    std::memset(text, ' ', sizeof text);
    int used = 0;
    for (int i = 0; i < kSlots; ++i) {
        const std::int16_t number = platform::get_i16(f.employee + kOpenOrders + 2 * i);
        // Zero or negative marks an empty slot; its 14 columns stay blank, so later orders keep
        // their positions.
        if (number <= 0) continue;
        char* slot = text + i * kSlot;
        put_digits(slot, number, 6);
        // The employee number covers the first four of the six columns and the last two digits
        // remain, so order 905 keeps its 05.
        if (number > 900) std::memcpy(slot, e.state.order.employee_number, 4);
        ++used;
    }
    if (used == 0) return;
    const auto server = static_cast<std::uint16_t>(shell::field_to_int(e.state.order.employee_number, 4));
    request_text(e, shell::REQ_OPEN_ORDERS_DIALOG, text, sizeof text, server);
    char answer[kAnswer];
    std::memset(answer, '0', sizeof answer);
    const std::size_t n = e.bridge.take_bridge_text(answer, 10 < kAnswer ? kAnswer : 10);
    // An empty answer or one longer than six characters chooses nothing, and the entered number
    // stays all '0'.
    if (n == 0 || n > 6) return;
    std::memcpy(f.entered, answer, sizeof f.entered);
    zero_fill_blanks(f.entered, sizeof f.entered);
    chosen = 1;
}

void run_split_checks_dialog(Engine& e) {
    CheckState& c = e.state.check;
    if (c.line_count <= 0) {
        show_prompt_box(e, kEmptyCheckPrompt);
        return;
    }
    // Has to run before the loop below: when one balance covers the whole check, this call puts
    // the figures the loop tests into the first split check.
    pos::engine::show_split_check_totals(e, 2);
    // Per check: a balance to pay (or a mark kept for printing), then any amount on it. A check
    // with lines and no balance is one already settled, which the dialog keeps out of the split.
    char text[kSplitText];
    for (int k = 1; k <= kSplits; ++k) {
        const bool due = settled(e.state.check_totals.split[k - 1].due) != 0;
        text[k - 1] = due || e.state.modifiers.keys.print_marks[k - 1] > 0 ? '1' : ' ';
        // The second group of nine columns tells which checks have lines: check 3 uses text[2] for
        // its balance and text[11] for its use.
        text[kSplits + k - 1] = split_in_use(e, k) ? '1' : ' ';
    }
    // The header is saved around the request and read back after it, so changes made to it
    // meanwhile do not last.
    e.state.tables.write(Role::kSavedHeaders, 1, e.state.order.header);
    request_text(e, shell::REQ_SPLIT_CHECKS_DIALOG, text, sizeof text, static_cast<std::uint16_t>(c.line_count));
    e.state.tables.read(Role::kSavedHeaders, 1, e.state.order.header);
    refresh_check_totals(e, 0);
}

void show_split_check_totals(Engine& e, std::int16_t mode) {
    clear_list_view(e);
    CheckTotalsState& t = e.state.check_totals;
    CheckTotals& s = t.totals;
    s.AmountDue = settled(s.AmountDue);
    // Mode 1 stops after clearing the list and settling the balance; no totals are shown.
    if (mode == 1) return;
    char text[20];
    message_with_amount(e, kDueMessage, s.DiscountTotal + t.TenderTotal, text);
    const double whole = s.SubTotal + s.TaxTotal + s.ChargeTotal - t.GroupDiscountTotal;
    char line1[30];
    std::memset(line1, ' ', sizeof line1);
    std::memcpy(line1, text, 20);
    // The whole amount is added only when it differs from the first figure, so equal figures are
    // not shown twice. It fills offsets 21 to 28 of the 30.
    if (whole != s.DiscountTotal + t.TenderTotal) format_amount_field(e, whole, 2, 8, line1 + 21);
    display_text(e, line1, sizeof line1);
    // Without a balance the customer display text is left as it was.
    if (s.AmountDue != 0) {
        char due[20];
        message_with_amount(e, kAmountDueMessage, s.AmountDue, due);
        seats::store_display_text(e, due);
    }
    message_with_amount(e, kSubtotalMessage, s.SubTotal - t.GroupDiscountTotal, text);
    show_pole_display(e, 5, text);
    message_with_amount(e, kPaidMessage, s.DiscountTotal, text);
    show_pole_display(e, 6, text);
    message_with_amount(e, kBalanceMessage, s.AmountDue, text);
    show_pole_display(e, 7, text);
    const bool whole_check = e.state.facility.totals.whole_check_tax >= 1 && s.AmountDue != 0;
    // The whole check's figures stand in for split check 1, and the loop below then stops after
    // that row.
    if (whole_check) t.split[0] = SplitCheckTotals{s.SubTotal, s.TaxTotal, s.DiscountTotal, s.AmountDue, s.ChargeTotal};
    std::int16_t in_use = 0;
    for (int k = 1; k <= kSplits; ++k) {
        if (whole_check && k > 1) break;
        const SplitCheckTotals& x = t.split[k - 1];
        const bool figures = x.sub_total != 0 || x.tax != 0 || x.discount != 0 || x.due != 0 || x.charge != 0;
        // A split check with no figures is still listed while it has a print mark.
        if (!figures && e.state.modifiers.keys.print_marks[k - 1] <= 0) continue;
        char line[kSplitLine];
        std::memcpy(line, kSplitTemplate, sizeof line);
        line[3] = static_cast<char>('0' + k);
        // The three amounts adjoin without a gap, at offsets 5-12, 13-19 and 20-27 as in the
        // template; a wider field would overwrite its neighbour.
        format_amount_field(e, x.sub_total, 2, 8, line + 5);
        format_amount_field(e, x.tax, 2, 7, line + 13);
        format_amount_field(e, settled(x.due), 2, 8, line + 20);
        add_list_line(e, line, kSplitLine);
        ++in_use;
    }
    e.state.modifiers.keys.splits_in_use = in_use;
}

// Mode 3 brings the modifier lines into step with their items without touching the display; other
// modes also redraw the list.
void redisplay_check_lines(Engine& e, std::int16_t mode) {
    if (mode != 3) clear_list_view(e);
    char item[cl::kSize];
    // Blank until the first item line is read, so a modifier with no item above it gets a blank
    // void mark and quantity.
    std::memset(item, ' ', sizeof item);
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kLineType] == 'm') {
            // Compared before the mark is overwritten on the next line, or no change would ever be
            // seen.
            const bool changed = line[cl::kVoid] != item[cl::kVoid];
            line[cl::kVoid] = item[cl::kVoid];
            // The item's quantity is copied for display each time, but it reaches the table only
            // when the void mark changed as well.
            std::memcpy(line + cl::kQuantity, item + cl::kQuantity, 8);
            if (changed) e.state.tables.write(Role::kCheckLines, n, line);
        } else {
            std::memcpy(item, line, sizeof item);
        }
        if (mode != 3) show_check_line(e, line);
    }
}

}  // namespace pos::engine::split_checks
