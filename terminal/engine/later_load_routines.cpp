#include "terminal/engine/engine.h"
#include "terminal/engine/later_routines.h"

namespace pos::engine {

LoadSeams::LoadSeams() {
    load_print_templates = [](Engine& e) { e.seams.log.record("load_print_templates", {}); };
    sign_on_server = [](Engine& e, std::int16_t mode, std::int16_t&) {
        e.seams.log.record("sign_on_server", {mode});
    };
}

void load_print_templates(Engine& e) { e.seams.load.load_print_templates(e); }
void sign_on_server(Engine& e, std::int16_t mode, std::int16_t& out) { e.seams.load.sign_on_server(e, mode, out); }

}  // namespace pos::engine
