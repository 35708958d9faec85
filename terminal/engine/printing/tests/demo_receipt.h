// The receipt the printing tests print on: the demo kitchen's location in the first template and
// the location text, "WELCOME" in the print options, and order 000123 of terminal 4 by server
// 1001 (header columns 1-4, 21-26, 28-29, 30-35 and 91-94).
#pragma once

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

inline void set_up_demo_receipt(Engine& engine) {
    load_print_templates(engine);
    // What the parameter loader puts into the first template: the location name.
    char line[40];
    engine.state.tables.read(Role::kPrintTemplates, 1, line);
    std::memcpy(line + 2, "THE DEMO KITCHEN   ", 19);
    engine.state.tables.write(Role::kPrintTemplates, 1, line);
    LoadedParameters& p = engine.state.facility.loaded;
    std::memset(p.print_options_text, ' ', 96);
    std::memcpy(p.print_options_text + 24, "WELCOME", 7);
    p.print_option_words[1] = 1;
    std::memset(p.location_text, ' ', 48);
    std::memcpy(p.location_text, "THE DEMO KITCHEN", 16);
    char* h = engine.state.order.header;
    std::memset(h, ' ', kOrderHeaderSize);
    std::memcpy(h, "T004", 4);
    std::memcpy(h + 20, "000123", 6);
    std::memcpy(h + 27, "02", 2);
    std::memcpy(h + 29, "A1B2C3", 6);
    std::memcpy(h + 90, "2002", 4);
    std::memcpy(engine.state.order.employee_number, "1001", 4);
}

}  // namespace pos::engine
