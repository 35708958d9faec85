// Check tenders: the MICR line (or a card) read for a check and its authorization through the
// terminal's credit record.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// outcome 0 ready, 2 approval keyed, 3 approval entry chosen, 4 cancelled.
void enter_check_data(Engine& e, std::uint8_t& key, std::int16_t& length, std::int16_t& outcome);
// result 0 approved, 1 nothing, 2 cancelled.
void authorize_check_tender(Engine& e, std::int16_t& result);

}  // namespace pos::engine
