// The loop room's seams: the routines that the main transaction loop calls: the order screens, sending
// and tenders, the tender options, the line editors, the printing of host answers and the customer
// history. Those built below the loop are bound here, so that the loop's tests can put recorders in
// their place; the others record their calls until they are built.
// Each routine is declared with its name and signature and runs through a hook of this table;
// until a routine is built its hook only records the call in the seam log and leaves every out
// argument as the caller set it (a routine that a person asks for with a key also posts the
// operator's notice, unbuilt_notice.h). A hook whose routine a room above builds is filled by
// install_engine_seams (loop/seam_install.h).
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/engine/core/engine.h"

namespace pos::engine {

struct LoopSeams : SeamTable {
    static constexpr SeamRoom kRoom = SeamRoom::kLoop;
    LoopSeams();

    // Orders and tenders. The first three are built (order_routines.h) and their hooks call them;
    // the loop reaches them through these hooks so that its own tests can put recorders there.
    std::function<void(Engine&, std::int16_t mode, std::uint16_t& stop)> open_order_screen;
    std::function<void(Engine&, std::int16_t mode, std::int16_t key)> handle_order_key;
    std::function<void(Engine&)> enter_guest_count;
    std::function<void(Engine&, std::int16_t mode)> add_gratuity_line;
    std::function<void(Engine&)> select_order_from_list;
    std::function<void(Engine&)> apply_order_type;
    std::function<void(Engine&)> reorder_last_round;
    std::function<void(Engine&)> edit_sent_check_lines;
    std::function<void(Engine&, std::int16_t& result)> toggle_tender_option;
    std::function<void(Engine&)> show_tender_option_flags;
    std::function<void(Engine&)> card_tender_entry;
    std::function<void(Engine&, std::int16_t& out)> check_line_edit;
    std::function<void(Engine&, std::int16_t& out)> check_pending_print;
    std::function<void(Engine&)> print_host_answer;
    std::function<void(Engine&, std::int16_t mode)> update_customer_history;
};

inline LoopSeams& loop_seams(Engine& e) {
    return e.seams_of<LoopSeams>();
}

void add_gratuity_line(Engine& e, std::int16_t mode);
void select_order_from_list(Engine& e);
void apply_order_type(Engine& e);
void reorder_last_round(Engine& e);
void edit_sent_check_lines(Engine& e);
void toggle_tender_option(Engine& e, std::int16_t& result);
void show_tender_option_flags(Engine& e);
void card_tender_entry(Engine& e);
// out above 0: the selected line is one whose discount may be chosen.
void check_line_edit(Engine& e, std::int16_t& out);
// The routine behind the hook: out 1 when the touched line (MainLoopState::pending_line_edit)
// goes to the item discount menu.
void check_line_edit_run(Engine& e, std::int16_t& out);
// out above 0: lines of this check still wait for the receipt printer (the line function then
// prints no more chits).
void check_pending_print(Engine& e, std::int16_t& out);
void print_host_answer(Engine& e);
void update_customer_history(Engine& e, std::int16_t mode);

}  // namespace pos::engine
