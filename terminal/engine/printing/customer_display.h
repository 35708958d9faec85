// The customer display of kind 4 (terminal record offset 86): the engine keeps its two lines of
// 20 characters as each display step composes them, beside the pole display's own text.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// The line codes as the pole display's: 1 the current item (its 8-character description and its
// amount at 13-20, its quantity at its price or "*VOID*" on line 2); 2 and 7 the text's first 20
// characters as line 1 (4 the same after blanking both); 3 the text's 40 characters (a pole
// message); 5 and 6 the text's first 20 characters as line 2. A working line of type 'M', and a
// unit-priced line without its point in column 75, compose nothing but a pole message.
void compose_customer_display_text_run(Engine& e, std::int16_t code, const char* text);

}  // namespace pos::engine
