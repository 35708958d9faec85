#include "terminal/engine/cards/over_tender.h"

#include "terminal/engine/core/engine.h"

namespace pos::engine {

// Being built: records the call and does nothing.
void authorize_over_tender(Engine& e, std::int16_t& result) {
    e.seams.log.record("authorize_over_tender", {});
    result = 1;
}

}  // namespace pos::engine
