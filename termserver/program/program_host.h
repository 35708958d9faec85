// TKV_TS without a window: message boxes and notices go to standard error and the trace log,
// and in test mode every line the status view changes is logged. Started from the site's run
// command, it also prints its status lines (site up, a terminal connected) on standard output.
#pragma once

#include "fileserver/service/shared/trace_log.h"
#include "termserver/server/ts_host.h"

namespace pos::ts {

class ProgramHost : public TsHost {
  public:
    explicit ProgramHost(shared::TraceLog& log) : log_(log) {}

    bool tracing() const override { return log_.should_write(); }
    void trace(std::string_view line) override { log_.write_log_line(line); }
    void message_box(std::string_view text) override;
    void view_changed(const StatusViewModel& view, ViewChange change) override;
    void notice(std::string_view line) override;
    // Printed on standard output only when the console asked for it (set_console_status).
    void status_line(std::string_view line) override;
    void set_console_status(bool on) { console_status_ = on; }

  private:
    shared::TraceLog& log_;
    bool console_status_ = false;
};

}  // namespace pos::ts
