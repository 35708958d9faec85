// Faults of the day's files that the operator must hear of whether or not the trace log is on:
// they go to the status view, to the trace log (which writes only with -LOG) and to the event
// log EVENT0.LOG in the working folder, which is always written.
#pragma once

#include <string_view>

#include "fileserver/service/queues/posting_context.h"

namespace pos::queues {

inline constexpr char kEventLogName[] = "EVENT0.LOG";
inline constexpr char kEventSource[] = "DROVIK";

// One entry of the event log: kind (shared::EventKind), a short text of 8 characters and a
// message of 40, both cut to fit. A failure to write it is silent.
void note_event(ServerContext& ctx, int kind, std::string_view short_text, std::string_view message);

// `text` on the status view as an error text and in the trace log after `prefix`; `event` (at
// most 40 characters) in the event log as an error entry under `short_text`.
void report_fault(ServerContext& ctx, std::string_view prefix, std::string_view text, std::string_view short_text,
                  std::string_view event);

}  // namespace pos::queues
