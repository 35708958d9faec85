#include "terminal/engine/cards/check_tender.h"

#include "terminal/engine/core/engine.h"

namespace pos::engine {

// Being built: each records its call and does nothing.
void enter_check_data(Engine& e, std::uint8_t&, std::int16_t&, std::int16_t& outcome) {
    e.seams.log.record("enter_check_data", {});
    outcome = 4;
}
void authorize_check_tender(Engine& e, std::int16_t& result) {
    e.seams.log.record("authorize_check_tender", {});
    result = 1;
}

}  // namespace pos::engine
