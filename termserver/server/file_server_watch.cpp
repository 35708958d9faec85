// A file server or credit program that ends while the terminal server runs is started again.
// Without it every terminal gets the no-file-server answer, or every card request waits for an
// answer that never comes, until someone restarts the whole server by hand; the wait before each
// new start doubles, so a program that cannot start (a broken data base, a stray copy holding
// "OnlyOneTKV_FS") does not keep the machine busy.
#include <algorithm>

#include "common/frames/message_bodies.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

void CVORKDoc::start_watching(ServerWatch& w) {
    w.watching = true;
    w.started_ms = now();
    w.restart_ms = -1;
    w.backoff_ms = options_.restart_first_ms;
}

void CVORKDoc::WatchServer(ServerWatch& w) {
    if (!w.watching || close_state_ != 0) return;
    const std::int64_t t = now();
    if (w.restart_ms >= 0) {
        if (t < w.restart_ms) return;
        w.restart_ms = -1;
        w.started_ms = t;
        if (start_server(w.program, w.addr)) {
            noticef("%s started again, process %d", w.name, static_cast<int>(runner_.server_state(w.program).pid));
            return;
        }
        w.restart_ms = t + w.backoff_ms;
        noticef("%s; next try in %lld ms", w.cannot_start, static_cast<long long>(w.backoff_ms));
        w.backoff_ms = std::min(w.backoff_ms * 2, options_.restart_max_ms);
        return;
    }
    const ServerState s = runner_.server_state(w.program);
    if (s.running) {
        if (t - w.started_ms >= options_.restart_stable_ms) w.backoff_ms = options_.restart_first_ms;
        return;
    }
    // Someone else asked every server program to stop: this is no failure to mend.
    if (terminate_event_.is_open() && terminate_event_.is_set()) return;
    if (s.term_signal == 0 && s.exit_code == 0 && w.clean_exit_stops) {
        noticef("%s ended with exit code 0; it is not started again", w.name);
        w.watching = false;
        return;
    }
    if (s.term_signal != 0) {
        noticef("%s ended unexpectedly by signal %d; starting it again in %lld ms", w.name, s.term_signal,
                static_cast<long long>(w.backoff_ms));
    } else {
        noticef("%s ended unexpectedly with exit code %d; starting it again in %lld ms", w.name, s.exit_code,
                static_cast<long long>(w.backoff_ms));
    }
    w.restart_ms = t + w.backoff_ms;
    w.backoff_ms = std::min(w.backoff_ms * 2, options_.restart_max_ms);
}

}  // namespace pos::ts
