// One attempt at sending the current order, and what follows a confirmed one.
#pragma once

#include <cstdint>

#include "terminal/engine/core/order_send_list.h"

namespace pos::engine {

struct Engine;

// kQueueFull: the server's order queue is full (status 'F'): no attempt can post the order until
// the day is closed.
enum class AttemptOutcome { kSent, kFailed, kLinkDown, kQueueFull };

// Each attempt has one deadline on the monotonic clock for all its requests.
inline constexpr int kAttemptDeadlineMs = 60000;
inline constexpr int kStartOrderTries = 498;
inline constexpr int kStatusPolls = 50;
inline constexpr int kStoredHeaderReads = 10;
inline constexpr std::uint16_t kFunctionTransactionStatus = 14;
inline constexpr int kOrderIdentity = 26;  // header bytes 0-25 name the order in status queries

// Sends the header and the lines of `list` (built here) and waits for the server to confirm the
// posting; a header-only send confirms with function 11's reply. The attempt is recorded in
// the order state for the check before a repeated attempt.
AttemptOutcome transmit_order(Engine& e, std::int64_t deadline, SendList& list);
// After a confirmed send: the order stream's record, the table's order file, the operator's
// amount and the operator record (whose failed write is reported, not a failed send).
void finish_send(Engine& e, const SendList& list);
// Writes the operator record area and reads it back until the server holds the image; false
// after ten failed writes.
bool write_operator_record(Engine& e);

}  // namespace pos::engine
