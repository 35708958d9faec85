#include "terminal/engine/engine.h"
#include "terminal/engine/later_routines.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    run_main_loop = [](Engine& e) { e.seams.log.record("run_main_loop", {}); };
    load_print_templates = [](Engine& e) { e.seams.log.record("load_print_templates", {}); };
}

void run_main_loop(Engine& e) { e.seams.load.run_main_loop(e); }
void load_print_templates(Engine& e) { e.seams.load.load_print_templates(e); }

}  // namespace pos::engine
