/*
 * Starts programs as platform processes and reports how the servers among them stand. A server's
 * process object is kept in a map under its program path, which the running check and the state
 * query read later; a detached program's object is dropped as soon as it has started.
 */
#include "termserver/server/ts_host.h"

#include <cstdlib>

namespace pos::ts {

namespace {

// Without a display nothing can show a window: programs run on the offscreen platform then.
platform::ProcessOptions for_this_display(platform::ProcessOptions o) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) o.hidden = true;
    return o;
}

}  // namespace

bool SystemProgramRunner::start_server(const platform::ProcessOptions& options, std::string* error) {
    platform::Process p;
    if (!p.start(for_this_display(options))) {
        if (error) *error = p.error();
        return false;
    }
    // Reached only after a successful start, so a failed restart leaves the previous entry in
    // place. The key is the path exactly as passed, and server_state must be asked with the same
    // string.
    servers_[options.program] = std::move(p);
    return true;
}

bool SystemProgramRunner::servers_running() {
    for (auto& [program, p] : servers_) {
        if (p.is_running()) return true;
    }
    return false;
}

ServerState SystemProgramRunner::server_state(const std::string& program) {
    ServerState state;
    auto it = servers_.find(program);
    if (it == servers_.end()) return state;
    platform::Process& p = it->second;
    state.started = true;
    state.pid = p.id();
    state.running = p.is_running();
    // While the program runs, the exit fields keep their defaults of -1 and 0.
    if (!state.running) {
        state.exit_code = p.exit_code();
        state.term_signal = p.term_signal();
    }
    return state;
}

bool SystemProgramRunner::start_detached(const platform::ProcessOptions& options, std::string* error) {
    platform::Process p;
    if (!p.start(for_this_display(options))) {
        if (error) *error = p.error();
        return false;
    }
    return true;  // let go: the process layer reaps it when it ends
}

}  // namespace pos::ts
