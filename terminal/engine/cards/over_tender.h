// The card amount and charged-tip verification after the cards of a check are authorized, with
// the over-tender that the operator must authorize.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// result 0 finished (all lines verified or ended by the operator), 1 nothing to do, 4 ended by
// the last-line key.
void authorize_over_tender(Engine& e, std::int16_t& result);

}  // namespace pos::engine
