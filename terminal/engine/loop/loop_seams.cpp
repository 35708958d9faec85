/*
 * Binds the routines that the main loop calls to the hooks of its seam table, and gives callers
 * plain functions that run through those hooks. A call such as reorder_last_round(e) finds the
 * engine's table with loop_seams and runs the hook there, which runs the routine, so a replaced
 * hook takes effect at the next call. Some hooks note the call in the seam log first, others go
 * straight to their routine. The last function decides whether a touched check line goes to the
 * item discount menu.
 */
#include "terminal/engine/loop/loop_seams.h"

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/unbuilt_notice.h"
#include "terminal/engine/items/inventory_item_edit.h"
#include "terminal/engine/orders/customer_history.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/orders/order_recall.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/reports/host_functions.h"
#include "terminal/engine/tender/tender_routines.h"

namespace pos::engine {

LoopSeams::LoopSeams() {
    open_order_screen = [](Engine& e, std::int16_t mode, std::uint16_t& stop) {
        // The full qualification is needed: inside the constructor the bare name finds the hook
        // member, not the function.
        pos::engine::open_order_screen(e, mode, stop);
    };
    handle_order_key = [](Engine& e, std::int16_t mode, std::int16_t key) {
        pos::engine::handle_order_key(e, mode, key);
    };
    enter_guest_count = [](Engine& e) { pos::engine::enter_guest_count(e); };
    add_gratuity_line = [](Engine& e, std::int16_t mode) {
        e.seams.log.record("add_gratuity_line", {mode});
        // The routine must be named with tender:: here, because pos::engine::add_gratuity_line
        // runs this very hook and would call itself without end.
        tender::add_gratuity_line(e, mode);
    };
    // The order screen's customer for the order already open (mode 1): its number is the
    // order's own, which apply_order_type checks against the customer's.
    select_order_from_list = [](Engine& e) {
        e.seams.log.record("select_order_from_list", {});
        // The routine's two answers end with this call, as the hook has no out argument to pass
        // them on.
        char number[6];
        std::int16_t result = 0;
        select_order_from_list_run(e, 1, number, result);
    };
    apply_order_type = [](Engine& e) {
        e.seams.log.record("apply_order_type", {});
        apply_order_type_run(e);
    };
    reorder_last_round = [](Engine& e) {
        e.seams.log.record("reorder_last_round", {});
        reorder_last_send(e);
    };
    edit_sent_check_lines = [](Engine& e) {
        e.seams.log.record("edit_sent_check_lines", {});
        edit_sent_check_lines_run(e);
    };
    toggle_tender_option = [](Engine& e, std::int16_t& result) { tender::toggle_tender_option(e, result); };
    show_tender_option_flags = [](Engine& e) {
        e.seams.log.record("show_tender_option_flags", {});
        tender::show_tender_option_flags(e);
    };
    // No routine runs here: record_unbuilt gets the hook's name and the caller goes on.
    card_tender_entry = [](Engine& e) { record_unbuilt(e, "card_tender_entry", {}); };
    check_line_edit = [](Engine& e, std::int16_t& out) {
        e.seams.log.record("check_line_edit", {});
        check_line_edit_run(e, out);
    };
    check_pending_print = [](Engine& e, std::int16_t& out) {
        e.seams.log.record("check_pending_print", {});
        check_pending_print_run(e, out);
    };
    print_host_answer = [](Engine& e) { print_host_answer_run(e); };
    update_customer_history = [](Engine& e, std::int16_t mode) { update_customer_history_run(e, mode); };
}

void add_gratuity_line(Engine& e, std::int16_t mode) {
    loop_seams(e).add_gratuity_line(e, mode);
}
void select_order_from_list(Engine& e) {
    loop_seams(e).select_order_from_list(e);
}
void apply_order_type(Engine& e) {
    loop_seams(e).apply_order_type(e);
}
void reorder_last_round(Engine& e) {
    loop_seams(e).reorder_last_round(e);
}
void edit_sent_check_lines(Engine& e) {
    loop_seams(e).edit_sent_check_lines(e);
}
void toggle_tender_option(Engine& e, std::int16_t& result) {
    loop_seams(e).toggle_tender_option(e, result);
}
void show_tender_option_flags(Engine& e) {
    loop_seams(e).show_tender_option_flags(e);
}
void card_tender_entry(Engine& e) {
    loop_seams(e).card_tender_entry(e);
}
void check_line_edit(Engine& e, std::int16_t& out) {
    loop_seams(e).check_line_edit(e, out);
}
void check_pending_print(Engine& e, std::int16_t& out) {
    loop_seams(e).check_pending_print(e, out);
}
void print_host_answer(Engine& e) {
    loop_seams(e).print_host_answer(e);
}
void update_customer_history(Engine& e, std::int16_t mode) {
    loop_seams(e).update_customer_history(e, mode);
}

// A line touched while the *Dsc key is on takes the item discount menu: an item line of the
// check (not a special line, a modifier line or a void line). Any other touch is the line editor's.
void check_line_edit_run(Engine& e, std::int16_t& out) {
    using cl = CheckLine;
    // Set first, so that each early return below leaves the touch to the line editor.
    out = 0;
    if (e.state.functions.discount_marker != '2') return;
    const std::int16_t n = e.state.main_loop.pending_line_edit;
    // Lines are numbered from 1: with five lines on the check, 1 to 5 are read, while 0 and 6
    // leave out at 0.
    if (n < 1 || n > e.state.check.line_count) return;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    // Any one of the three marks is enough to keep the line from the discount menu.
    if (line[cl::kItem] == '9' || line[cl::kLineType] == 'm' || line[cl::kVoid] == 'V') return;
    out = 1;
}

}  // namespace pos::engine
