// Whether an order's send reached ORDER.QUE: the order's stored header is read back (Type 2
// function 20 on ORDER.QUE) and must be a header of the same order carrying this send's send
// number and counts. A status letter alone is not proof: the file server answers 'G' to the
// first poll after its restart whatever arrived.
#pragma once

#include <cstdint>

#include "terminal/engine/core/order_state.h"

namespace pos::engine {

struct Engine;

enum class PostedCheck { kPosted, kNotPosted, kUnknown };

inline constexpr std::uint8_t kFunctionReadQueueRecord = 20;
inline constexpr std::uint8_t kOrderQueueFile = 0;

// Record `record` of ORDER.QUE into `stored` (128 bytes); false when it could not be read.
bool read_order_queue_record(Engine& e, std::uint32_t record, char* stored);
// The check for the attempt described by `attempt`.
PostedCheck check_posted(Engine& e, const SendAttempt& attempt);

}  // namespace pos::engine
