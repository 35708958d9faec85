/*
 * Fills slots of the check, item and server seams with calls into the modifiers, seats,
 * check_keys, documents and split_checks routines. Callers elsewhere go through a seam, so they
 * need not include the headers of these routines. install_modifier_routines does the wiring on one
 * engine and runs none of the routines itself. Each slot gets the engine again as an argument when
 * it is called, and results come back through reference or pointer parameters, so the wiring keeps
 * no state of its own.
 */
#include "terminal/engine/items/modifier_routines.h"

#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/seat_prompts.h"
#include "terminal/engine/check/split_checks.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/check_keys.h"
#include "terminal/engine/items/combining.h"
#include "terminal/engine/items/document_number.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/modifier_loop.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

// The lambdas capture nothing and use the engine passed at the call, not e, so no reference to e
// outlives this function. A second run assigns the same handlers again.
void install_modifier_routines(Engine& e) {
    check_seams(e).enter_items_by_seat = [](Engine& en) { modifiers::enter_items_by_seat(en); };
    check_seams(e).enter_item_modifiers = [](Engine& en, std::int16_t mode, std::int16_t& result) {
        modifiers::enter_item_modifiers(en, mode, result);
    };
    check_seams(e).reorder_check_items = [](Engine& en) { modifiers::reorder_check_items(en); };
    check_seams(e).prompt_seat_or_note = [](Engine& en, char* note, std::int16_t& length) {
        seats::prompt_seat_or_note(en, note, length);
    };
    check_seams(e).prompt_age_check = [](Engine& en, std::int16_t line) {
        check_keys::prompt_age_check(en, line);
    };
    check_seams(e).show_item_on_displays = [](Engine& en, const char* entry) {
        check_keys::show_item_on_displays(en, entry);
    };
    // The amount, length and status are references passed straight through, so what the document
    // routine writes reaches the caller's own variables.
    item_seams(e).enter_document_number = [](Engine& en, std::int16_t mode, double& amount, char* field,
                                             std::int16_t& length, std::int16_t& status) {
        documents::enter_document_number(en, mode, amount, field, length, status);
    };

    item_seams(e).add_items_by_seat = [](Engine& en) { modifiers::add_items_by_seat(en); };
    item_seams(e).change_items_by_seat = [](Engine& en) { modifiers::change_items_by_seat(en); };
    item_seams(e).toggle_tax_exemption = [](Engine& en, std::int16_t mode) {
        check_keys::toggle_tax_exemption(en, mode);
    };
    item_seams(e).enter_customer_id = [](Engine& en, std::int16_t& outcome) {
        check_keys::enter_customer_id(en, outcome);
    };
    item_seams(e).run_age_verification = [](Engine& en) { check_keys::run_age_verification(en); };
    check_seams(e).run_split_checks_dialog = [](Engine& en) { split_checks::run_split_checks_dialog(en); };
    check_seams(e).show_split_check_totals = [](Engine& en, std::int16_t mode) {
        split_checks::show_split_check_totals(en, mode);
    };
    server_seams(e).redisplay_check_lines = [](Engine& en, std::int16_t mode) {
        split_checks::redisplay_check_lines(en, mode);
    };

    check_seams(e).choose_open_order = [](Engine& en, std::int16_t& chosen) {
        split_checks::choose_open_order(en, chosen);
    };
}

}  // namespace pos::engine
