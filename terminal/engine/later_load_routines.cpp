#include "terminal/engine/engine.h"
#include "terminal/engine/later_routines.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    enter_plu_item = [](Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t&) {
        e.seams.log.record("enter_plu_item", {kind, key});
    };
    refresh_check_totals = [](Engine& e, std::int16_t mode) { e.seams.log.record("refresh_check_totals", {mode}); };
    run_main_loop = [](Engine& e) { e.seams.log.record("run_main_loop", {}); };
    load_print_templates = [](Engine& e) { e.seams.log.record("load_print_templates", {}); };
    sign_on_server = [](Engine& e, std::int16_t mode, std::int16_t&) {
        e.seams.log.record("sign_on_server", {mode});
    };
}

void enter_plu_item(Engine& e, std::int16_t kind, std::uint8_t key, std::int16_t& outcome) {
    e.seams.load.enter_plu_item(e, kind, key, outcome);
}
void refresh_check_totals(Engine& e, std::int16_t mode) { e.seams.load.refresh_check_totals(e, mode); }
void run_main_loop(Engine& e) { e.seams.load.run_main_loop(e); }
void load_print_templates(Engine& e) { e.seams.load.load_print_templates(e); }
void sign_on_server(Engine& e, std::int16_t mode, std::int16_t& out) { e.seams.load.sign_on_server(e, mode, out); }

}  // namespace pos::engine
