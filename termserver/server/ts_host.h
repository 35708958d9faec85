// What the terminal server's document needs from around it: the program (or a test) gives it a
// trace log, message boxes, the status view's window, and a way to start programs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "common/frames/trace_sink.h"
#include "termserver/server/status_view_model.h"

namespace pos::ts {

class TsHost : public frames::TraceSink {
  public:
    // A message box of the window (start-up failures, the fatal status record). Returns once the
    // operator has seen it; a program without a display logs it.
    virtual void message_box(std::string_view text) = 0;
    // A line of the status view changed: the window repaints it; without a window, test mode
    // logs it.
    virtual void view_changed(const StatusViewModel& view, ViewChange change) = 0;
    // What the operator must learn of even outside test mode (a refused file-server link, a file
    // server that ended by itself): the program writes it to standard error as well.
    virtual void notice(std::string_view line) {
        if (tracing()) trace(line);
    }
    // What a person at the console is shown of the site's life (the site up, a terminal
    // connected); a program prints it when it was asked to, tests may record it.
    virtual void status_line(std::string_view) {}
};

// How a server program that was started here stands.
struct ServerState {
    bool started = false;  // started at least once
    pid_t pid = -1;        // of the last start
    bool running = false;
    int exit_code = -1;    // once ended: its exit code, 128 + the signal when a signal ended it
    int term_signal = 0;
};

// Starting programs. The servers (TKV_FS, TKV_CR) are kept so that the close can wait for them;
// what a terminal asks to run is started and let go.
class ProgramRunner {
  public:
    virtual ~ProgramRunner() = default;
    virtual bool start_server(const platform::ProcessOptions& options, std::string* error) = 0;
    // True while any server started here still runs.
    virtual bool servers_running() = 0;
    // The last start of `program` (the Windows path it was started by).
    virtual ServerState server_state(const std::string& program) = 0;
    virtual bool start_detached(const platform::ProcessOptions& options, std::string* error) = 0;
};

// The runner of the real program: platform processes.
class SystemProgramRunner : public ProgramRunner {
  public:
    bool start_server(const platform::ProcessOptions& options, std::string* error) override;
    bool servers_running() override;
    ServerState server_state(const std::string& program) override;
    bool start_detached(const platform::ProcessOptions& options, std::string* error) override;

  private:
    // The last start of each program; a program started again replaces its entry.
    std::map<std::string, platform::Process> servers_;
};

}  // namespace pos::ts
