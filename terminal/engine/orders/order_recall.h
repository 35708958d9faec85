// Sent and closed orders brought back to the terminal: the re-order of the last round, the
// re-open of a closed order (its lines reversed and entered again), the recall of a fuel sale or
// a previous-day order for viewing, and the order queue's header records they read and write.
#pragma once

#include <cstdint>

#include "terminal/engine/check/check_line_edits.h"  // kManagerOperationMessage

namespace pos::engine {

struct Engine;

inline constexpr std::uint8_t kFunctionWriteQueueRecord = 25;  // Type 2: a record at its number
inline constexpr char kSelectOrderToOpen[] = "Select ORDER to Open";
inline constexpr char kReopenActive[] = "Re-OpenOrd IS Active";
inline constexpr char kAlreadyReopened[] = "Order was  Re-Opened";
// The reversal of a re-open could not be sent: nothing was entered again.
inline constexpr char kReversalNotSent[] = "Re-Open NOT Done    ";
inline constexpr char kPreviousDayOrder[] = "Previous - DAY Order";
inline constexpr std::int16_t kCannotReorderMessage = 105;  // "Item CAN NOT ReOrder"
inline constexpr std::int16_t kOptionNotSetMessage = 636;
// Outcomes of the recalls: an order with lines loaded for viewing, none loaded.
inline constexpr std::int16_t kRecallLoaded = 17;
inline constexpr std::int16_t kRecallFunctionKeys = 19;
inline constexpr std::int16_t kRecallPrompt = 7;
inline constexpr char kReopenedMark = 'p';

// The lines a fetched or recalled header says wait on the server (counts 102-104 and 105-107).
std::int16_t server_lines_of(const char* header);
// Record `record` of the order queue of `days_back` days (0 ORDER.QUE, 1-7 ORDERn.QUE) into
// header (128 bytes); false when the server had none.
bool read_queue_header(Engine& e, std::int16_t days_back, std::uint32_t record, char* header);
// The 128-character header written over record `record` of ORDER.QUE; false when not done.
bool write_queue_header(Engine& e, std::uint32_t record, const char* header);

void reorder_last_send(Engine& e);
void reopen_order_run(Engine& e);
void recall_fuel_order_run(Engine& e, std::int16_t& outcome);
void recall_previous_day_order_run(Engine& e, std::int16_t& outcome);
// Hides the preset panel and lists every check line in the short list form.
void list_all_check_lines(Engine& e);

}  // namespace pos::engine
