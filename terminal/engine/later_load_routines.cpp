#include "terminal/engine/engine.h"
#include "terminal/engine/later_routines.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    load_print_templates = [](Engine& e) { e.seams.log.record("load_print_templates", {}); };
}

void load_print_templates(Engine& e) { e.seams.load.load_print_templates(e); }

}  // namespace pos::engine
