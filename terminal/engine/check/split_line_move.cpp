// A line marked for a split check from the check list: the line, and the item above a modifier
// or discount line, carry the split kind; the line actions of the check list run it on one line
// or on every line.
#include <cstring>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/order_stream.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr int kSplitKind = 107;
constexpr int kOperatorAtChange = 122;
constexpr std::int16_t kMoveStreamItem = 3;
constexpr std::int16_t kStreamSplit = 2;
constexpr std::int16_t kActionOne = 2;
constexpr std::int16_t kActionAll = 3;
// Equals kActionAll, because the dispatcher passes its action on as the kind.
constexpr std::int16_t kKindOneLine = 3;
constexpr std::int16_t kTenderCheckMode = 5;
constexpr std::int16_t kDrawerOpenState = 4;

// edit_manager lifts only the second refusal; an 'F' line marked 's' is refused for managers too.
bool move_refused(const Engine& e, const char* line) {
    const char type = line[cl::kLineType];
    if (line[cl::kMark] == 's' && type == 'F') return true;
    return type == '6' && special_line(line) && !edit_manager(e);
}

}  // namespace

void move_line_to_split_check(Engine& e, std::int16_t n, std::int16_t kind, std::int16_t& result) {
    result = 1;
    CheckState& c = e.state.check;
    // Kind 2 gives '2'; a kind outside 1 to 3, such as 0, gives '1'.
    char mark = static_cast<char>('0' + (kind >= 1 && kind <= 3 ? kind : 1));
    for (std::int16_t m = n; m >= 1 && m <= c.line_count; --m) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, m, line);
        const char type = line[cl::kLineType];
        if (type == 'h') {
            show_message_box(e, kHouseChargeLineMessage);
            return;
        }
        if (type == 'c') mark = 'c';
        if (line[cl::kVoid] == 'V') return;
        if (move_refused(e, line)) {
            // An item refused after its modifier was marked turns the 0 back into 1.
            result = 1;
            return;
        }
        line[kSplitKind] = mark;
        line[cl::kChanged] = '1';
        const char* by = e.state.orders.manager_mode == 9 ? e.state.orders.manager_number : line + cl::kOperator;
        std::memcpy(line + kOperatorAtChange, by, 4);
        // rewrite_check_line gets only the line number, so the new text has to be in working_line
        // first.
        std::memcpy(c.working_line, line, sizeof line);
        rewrite_check_line(e, m);
        if (prints_line_chits(e)) print_line_chit(e, line);
        // Kind 3 comes from the run over every line, which sends a single record at its end
        // instead.
        if (kind != kKindOneLine) send_order_stream_record(e, kMoveStreamItem);
        result = 0;
        // That run visits the item above by itself, so climbing here would mark it twice.
        if (kind == kKindOneLine) break;
        if (type != 'm' && line[cl::kPriceMark] != 'd') break;
    }
    split_checks::redisplay_check_lines(e, 0);
}

// out turns 1 only when the run over all lines is refused for want of a manager; a single line's
// result is not passed on.
void dispatch_line_action_run(Engine& e, std::int16_t action, std::int16_t line, std::int16_t& out) {
    out = 0;
    std::int16_t result = 0;
    if (action == kActionOne) {
        move_line_to_split_check(e, line, action, result);
    } else if (action == kActionAll) {
        if (e.state.check_totals.check_mode == kTenderCheckMode && e.state.drawer.last_status == kDrawerOpenState &&
            e.state.order.employee_level != 9) {
            show_message_box(e, kManagerOperationMessage);
            out = 1;
        } else {
            for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) move_line_to_split_check(e, n, action, result);
            send_order_stream_record(e, kStreamSplit);
        }
    } else {
        DisplayState& d = e.state.display;
        // The pending row, or the line the loop names, or the last line.
        std::int16_t target = d.pending_list_row > 0 ? d.pending_list_row : line;
        // On a check of 5 lines a target of 0 or 7 becomes 5; on an empty check it becomes 0 and
        // the move touches no line.
        if (target < 1 || target > e.state.check.line_count) target = e.state.check.line_count;
        move_line_to_split_check(e, target, action, result);
        if (d.pending_list_row > 0) {
            refresh_list_row(e, 0);
            // Cleared so that the next action does not take the same row again.
            d.pending_list_row = 0;
        }
    }
    refresh_check_totals(e, 0);
}

}  // namespace pos::engine
