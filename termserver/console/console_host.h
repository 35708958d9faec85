// What the terminal server's document gets from its window: the status view repainted line by
// line, its message boxes (modal with a display; without one on standard error and the trace
// log), notices on standard error, and the console's status lines. In test mode every line the
// status view changes is also logged.
#pragma once

#include <string_view>

#include "common/services/trace_log.h"
#include "termserver/server/ts_host.h"
#include "termserver/window/main_frame.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tsconsole {

class ConsoleHost : public ts::TsHost {
  public:
    ConsoleHost(shared::TraceLog& log, tswindow::MessageBoxes& boxes) : log_(log), boxes_(boxes) {}

    // The window whose view shows the document's lines; none before it is made.
    void set_frame(tswindow::CMainFrame* frame) { frame_ = frame; }

    bool tracing() const override { return log_.should_write(); }
    void trace(std::string_view line) override { log_.write_log_line(line); }
    void message_box(std::string_view text) override;
    void view_changed(const ts::StatusViewModel& view, ts::ViewChange change) override;
    void notice(std::string_view line) override;
    // Printed on standard output only when the console asked for it (set_console_status).
    void status_line(std::string_view line) override;
    void set_console_status(bool on) { console_status_ = on; }

  private:
    shared::TraceLog& log_;
    tswindow::MessageBoxes& boxes_;
    tswindow::CMainFrame* frame_ = nullptr;
    bool console_status_ = false;
};

// Qt's own messages (a missing runtime folder, a font not found) go to the program's trace log
// rather than the console, whose lines are the site's; only its critical and fatal messages are
// also printed on standard error.
void route_qt_messages();

// The status view's box names in the test-mode log line.
const char* box_name(ts::ViewBox box);

}  // namespace pos::tsconsole
