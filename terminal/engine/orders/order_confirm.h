// Whether an order's send reached ORDER.QUE: the order's stored header is read back (Type 2
// function 20 on ORDER.QUE) and must be a header of the same order carrying this send's send
// number and counts. A status letter alone is not proof: the file server answers 'G' to the
// first poll after its restart whatever arrived.
//
// An end-of-day closing between the send and its check moves the day's queue whole to ORDER1.QUE
// (an order still open goes on into the new ORDER.QUE at another record): when ORDER.QUE's record
// is no header of the order, the same record of ORDER1.QUE is read, and a header of the order
// there answers for the send.
#pragma once

#include <cstdint>

#include "terminal/engine/core/order_state.h"

namespace pos::engine {

struct Engine;

enum class PostedCheck { kPosted, kNotPosted, kUnknown };

inline constexpr std::uint8_t kFunctionReadQueueRecord = 20;
inline constexpr std::uint8_t kOrderQueueFile = 0;
inline constexpr std::uint8_t kPreviousDayQueueFile = 1;  // ORDER1.QUE

// Record `record` of ORDER.QUE (or of the queue file `file` names) into `stored` (128 bytes);
// false when it could not be read.
bool read_order_queue_record(Engine& e, std::uint32_t record, char* stored, std::uint8_t file = kOrderQueueFile);
// The check for the attempt described by `attempt`.
PostedCheck check_posted(Engine& e, const SendAttempt& attempt);

}  // namespace pos::engine
