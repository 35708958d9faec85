#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/later_routines.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    load_print_templates = [](Engine& e) { pos::engine::load_print_templates(e); };
}

}  // namespace pos::engine
