/*
 * Points the load_print_templates seam at the engine's own routine when LoadSeams is constructed.
 */
#include "terminal/engine/engine.h"
#include "terminal/engine/later_routines.h"
#include "terminal/engine/receipt_print.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    load_print_templates = [](Engine& e) { pos::engine::load_print_templates(e); };
}

}  // namespace pos::engine
