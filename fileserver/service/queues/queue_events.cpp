/*
 * Passes a fault on to the operator and the logs, with the event log written last through a
 * function that other code can also call alone.
 */
#include "fileserver/service/queues/queue_events.h"

#include <string>

#include "fileserver/service/shared/event_log.h"

namespace pos::queues {

void note_event(ServerContext& ctx, int kind, std::string_view short_text, std::string_view message) {
    shared::EventLog events(ctx.fs, ctx.resolve(""));
    // The log object lives for this one call, so its name is set again before the write.
    shared::evlog_set_name(events, kEventLogName);
    shared::evlog_write(events, kind, kEventSource, short_text, {0, 0, 0, 0, 0}, message);
}

void report_fault(ServerContext& ctx, std::string_view prefix, std::string_view text, std::string_view short_text,
                  std::string_view event) {
    ctx.show_error(text);
    ctx.log(std::string(prefix) + std::string(text));
    note_event(ctx, shared::kEventError, short_text, event);
}

}  // namespace pos::queues
