#include "terminal/engine/items/modifier_routines.h"

#include "terminal/engine/items/check_keys.h"
#include "terminal/engine/items/combining.h"
#include "terminal/engine/items/document_number.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/modifier_loop.h"
#include "terminal/engine/check/seat_prompts.h"
#include "terminal/engine/check/split_checks.h"

namespace pos::engine {

void install_modifier_routines(Engine& e) {
    ItemRoadSeams& item = e.item_seams;
    item.enter_items_by_seat = [](Engine& en) { modifiers::enter_items_by_seat(en); };
    item.enter_item_modifiers = [](Engine& en, std::int16_t mode, std::int16_t& result) {
        modifiers::enter_item_modifiers(en, mode, result);
    };
    item.reorder_check_items = [](Engine& en) { modifiers::reorder_check_items(en); };
    item.prompt_seat_or_note = [](Engine& en, char* note, std::int16_t& length) {
        seats::prompt_seat_or_note(en, note, length);
    };
    item.prompt_age_check = [](Engine& en, std::int16_t line) { check_keys::prompt_age_check(en, line); };
    item.show_item_on_displays = [](Engine& en, const char* entry) { check_keys::show_item_on_displays(en, entry); };
    item.enter_document_number = [](Engine& en, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                                    std::int16_t& status) {
        documents::enter_document_number(en, mode, amount, field, length, status);
    };

    LoopSeams& loop = e.loop_seams;
    loop.add_items_by_seat = [](Engine& en) { modifiers::add_items_by_seat(en); };
    loop.change_items_by_seat = [](Engine& en) { modifiers::change_items_by_seat(en); };
    loop.toggle_tax_exemption = [](Engine& en, std::int16_t mode) { check_keys::toggle_tax_exemption(en, mode); };
    loop.enter_customer_id = [](Engine& en, std::int16_t& outcome) { check_keys::enter_customer_id(en, outcome); };
    loop.run_age_verification = [](Engine& en) { check_keys::run_age_verification(en); };
    loop.run_split_checks_dialog = [](Engine& en) { split_checks::run_split_checks_dialog(en); };
    loop.show_split_check_totals = [](Engine& en, std::int16_t mode) { split_checks::show_split_check_totals(en, mode); };
    loop.redisplay_check_lines = [](Engine& en, std::int16_t mode) { split_checks::redisplay_check_lines(en, mode); };

    e.order_seams.choose_open_order = [](Engine& en, std::int16_t& chosen) { split_checks::choose_open_order(en, chosen); };
}

}  // namespace pos::engine
