// The group value of each check line: a pair of 16-bit values per line that the pending-lines
// transfer also fills.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// While another terminal's order is reviewed, stores v as the first value of line n's pair.
// Otherwise, for v of 3 or less: v := the group value of line n (lines past the line count read
// as the last line), after the current group, when some line carries it, has been given to the
// lines of groups 1-3 of other groups.
void line_group_value(Engine& e, std::int16_t n, std::int16_t& v);

}  // namespace pos::engine
