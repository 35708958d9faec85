// A file server that ends while the terminal server runs is started again. Without it every
// terminal gets the no-file-server answer until someone restarts the whole server by hand; the
// wait before each new start doubles, so a file server that cannot start (a broken data base, a
// stray copy holding "OnlyOneTKV_FS") does not keep the machine busy.
#include <algorithm>

#include "termserver/frames/message_bodies.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

void CVORKDoc::WatchFileServer() {
    if (!fs_watch_.watching || close_state_ != 0) return;
    const std::int64_t t = now();
    if (fs_watch_.restart_ms >= 0) {
        if (t < fs_watch_.restart_ms) return;
        fs_watch_.restart_ms = -1;
        fs_watch_.started_ms = t;
        if (start_server(kFileServerProgram, frames::kAddrFileServer)) {
            noticef("TKV_FS started again, process %d",
                    static_cast<int>(runner_.server_state(kFileServerProgram).pid));
            return;
        }
        fs_watch_.restart_ms = t + fs_watch_.backoff_ms;
        noticef("Cannot Start Tolvan File Server: TKV_FS.EXE; next try in %lld ms",
                static_cast<long long>(fs_watch_.backoff_ms));
        fs_watch_.backoff_ms = std::min(fs_watch_.backoff_ms * 2, options_.restart_max_ms);
        return;
    }
    const ServerState fs = runner_.server_state(kFileServerProgram);
    if (fs.running) {
        if (t - fs_watch_.started_ms >= options_.restart_stable_ms)
            fs_watch_.backoff_ms = options_.restart_first_ms;
        return;
    }
    // Someone else asked every server program to stop: this is no failure to mend.
    if (terminate_event_.is_open() && terminate_event_.is_set()) return;
    if (fs.term_signal != 0) {
        noticef("TKV_FS ended unexpectedly by signal %d; starting it again in %lld ms", fs.term_signal,
                static_cast<long long>(fs_watch_.backoff_ms));
    } else {
        noticef("TKV_FS ended unexpectedly with exit code %d; starting it again in %lld ms", fs.exit_code,
                static_cast<long long>(fs_watch_.backoff_ms));
    }
    fs_watch_.restart_ms = t + fs_watch_.backoff_ms;
    fs_watch_.backoff_ms = std::min(fs_watch_.backoff_ms * 2, options_.restart_max_ms);
}

}  // namespace pos::ts
