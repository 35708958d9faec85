// What the line editors, the split moves and the settling share: who may do what, which split
// checks are paid, and writing a changed or added line back where the send finds it.
#include <cmath>
#include <cstring>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/order_stream.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr std::int16_t kEditManagerLevel = 9;
constexpr std::int16_t kStreamModifier = 7;
constexpr char kChangedMark = '1';

}  // namespace

bool edit_manager(const Engine& e) {
    return e.state.order.employee_level == kEditManagerLevel || e.state.orders.manager_mode == kEditManagerLevel;
}

// Half a cent is the tolerance on both amounts. A check with no total does not count as paid,
// while a negative total can, through its absolute value: 12.50 with 0.00 due is paid, 12.50 with
// 0.01 due is not.
bool split_check_paid(const Engine& e, int split) {
    if (split < 1 || split > 9) return false;
    const SplitCheckTotals& s = e.state.check_totals.split[split - 1];
    return std::fabs(s.sub_total) >= 0.005 && s.due < 0.005;
}

int line_split(const char* line) {
    const char d = line[cl::kSplit];
    return d >= '1' && d <= '9' ? d - '0' : 1;
}

bool special_line(const char* line) { return line[cl::kItem] == '9'; }

bool prints_line_chits(const Engine& e) {
    namespace pr = parameter_record;
    // Both constants are byte offsets, so their distance is halved to index the option words.
    return e.state.facility.loaded.option_words[(pr::kOptionVoidChits - pr::kOptionWords) / 2] == 1;
}

bool append_check_line(Engine& e, const char* line) {
    CheckState& c = e.state.check;
    // The room test counts the pending server lines too and comes before the line count goes up,
    // so a refused line leaves the check as it was.
    if (c.line_count + c.pending_server_lines + 1 > kMaxCheckLines) {
        show_function_key_menu(e, kFullCheckMenu);
        return false;
    }
    const std::int16_t n = ++c.line_count;
    e.state.tables.write(Role::kLineMarks, n, &kChangedMark);
    e.state.tables.write(Role::kCheckLines, n, line);
    set_line_tax_code(e, n, line);
    show_check_line(e, line);
    return true;
}

// The sign is found wherever it stands and a blank takes its place, so the digits keep their
// columns: "  -5.00" becomes "   5.00".
void negate_amount(char* field, int width) {
    for (int i = 0; i < width; ++i) {
        if (field[i] != '-') continue;
        field[i] = ' ';
        return;
    }
    insert_minus_sign(field, static_cast<std::int16_t>(width));
}

// The text comes from the working line, so the caller copies the changed line there first. A
// number outside 1 to the line count does nothing.
void rewrite_check_line(Engine& e, std::int16_t n) {
    if (n < 1 || n > e.state.check.line_count) return;
    e.state.tables.write(Role::kCheckLines, n, e.state.check.working_line);
    e.state.tables.write(Role::kLineMarks, n, &kChangedMark);
}

// The item is read back from the table, so its own change must be rewritten before this call. The
// walk ends at the first line that is not of type 'm'.
void resend_modifier_lines(Engine& e, std::int16_t n) {
    CheckState& c = e.state.check;
    char item[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, item);
    char saved[cl::kSize];
    // Each rewrite below goes through the working line, so the caller's content is kept here and
    // put back after the loop.
    std::memcpy(saved, c.working_line, sizeof saved);
    for (std::int16_t m = static_cast<std::int16_t>(n + 1); m <= c.line_count; ++m) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, m, line);
        if (line[cl::kLineType] != 'm') break;
        line[cl::kSplit] = item[cl::kSplit];
        line[cl::kVoid] = item[cl::kVoid];
        line[cl::kChanged] = kChangedMark;
        std::memcpy(c.working_line, line, sizeof line);
        rewrite_check_line(e, m);
        send_order_stream_record(e, kStreamModifier);
    }
    std::memcpy(c.working_line, saved, sizeof saved);
}

// Modifier lines need no walk of their own: they took the item's 'H' through resend_modifier_lines
// and meet the same test. The working line is left holding the last line released.
void release_held_lines(Engine& e) {
    CheckState& c = e.state.check;
    bool released = false;
    for (std::int16_t n = 1; n <= c.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kVoid] != 'H') continue;
        line[cl::kVoid] = ' ';
        line[cl::kChanged] = kChangedMark;
        std::memcpy(c.working_line, line, sizeof line);
        rewrite_check_line(e, n);
        released = true;
    }
    if (released) split_checks::redisplay_check_lines(e, 0);
}

}  // namespace pos::engine
