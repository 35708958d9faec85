// The soft-key menu of the function-key menu last selected (show_function_key_menu).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// kind 0: the prompt, then the keys already shown; 1: the prompt, then the menu once key 2
// comes; 2: the menu at once; 3 and above only take the last key read. out: the option 1-10
// chosen (CLEAR counts 8); key 31 in menu mode 1 (Delivery) gives 2.
void run_soft_key_menu_run(Engine& e, std::int16_t kind, std::int16_t& out);

}  // namespace pos::engine
