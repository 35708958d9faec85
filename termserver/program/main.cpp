// TKV_TS, the terminal server: listens on port 700 (POS_PORT), starts the file server and the
// credit program, relays frames and serves its own requests until it is closed. Without a window,
// SIGTERM and SIGINT close it as closing the window does: the server programs are told to stop
// and waited for, then it exits.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "fileserver/service/shared/console_status.h"
#include "fileserver/service/shared/trace_log.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/socket.h"
#include "termserver/program/program_host.h"
#include "termserver/server/ts_document.h"
#include "termserver/server/ts_startup.h"

namespace {

volatile std::sig_atomic_t g_close_requested = 0;

void on_close_signal(int) {
    g_close_requested = 1;
}

void install_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_close_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// The view's 100 ms timer and the document's event loop, until the close is done.
void run(pos::ts::CVORKDoc& doc) {
    using pos::platform::monotonic_ms;
    std::int64_t next_tick = monotonic_ms() + pos::ts::kTickMs;
    bool ticking = true;
    for (;;) {
        if (g_close_requested) {
            g_close_requested = 0;
            doc.SaveModified();
        }
        doc.CloseStep();
        if (doc.close_state() == 2) return;
        std::int64_t now = monotonic_ms();
        int wait = ticking ? static_cast<int>(std::clamp<std::int64_t>(next_tick - now, 0, pos::ts::kTickMs))
                           : pos::ts::kTickMs;
        doc.ServeIo(wait);
        now = monotonic_ms();
        if (ticking && now >= next_tick) {
            next_tick += pos::ts::kTickMs;
            if (now - next_tick > 1000) next_tick = now + pos::ts::kTickMs;  // the loop was held up
            if (!doc.Tick()) {
                ticking = false;
                doc.SaveModified();
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    install_signals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool test_mode = pos::ts::has_test_switch(args);

    pos::shared::TraceLog log(pos::shared::TraceProgram::kTerminalServer);
    log.set_logging(test_mode);
    pos::shared::set_program_trace_log(&log);
    pos::ts::ProgramHost host(log);
    host.set_console_status(pos::shared::console_status_wanted());

    // Relative names are taken from C:\Pos, as the programs expect.
    const auto pos_folder = pos::platform::resolve_path("C:\\Pos");
    if (!pos_folder.empty() && ::chdir(pos_folder.c_str()) != 0) {
        log.write_log_line("Cannot make C:\\Pos the current folder");
    }

    pos::platform::SingleInstance instance;
    if (auto message = pos::ts::take_single_instance(instance)) {
        host.message_box(*message);
        return 1;
    }
    for (const char* sibling : {"TKV_FS", "TKV_CR"}) {
        if (auto message = pos::ts::wait_for_sibling_exit(sibling)) {
            host.message_box(*message);
            return 1;
        }
    }

    pos::ts::SystemProgramRunner runner;
    pos::ts::DocumentOptions options;
    options.test_mode = test_mode;
    pos::ts::CVORKDoc doc(host, runner, options);
    log.set_document_exists(true);
    if (doc.OnNewDocument(pos::platform::default_port())) return 1;

    run(doc);
    doc.DeleteContents();
    return 0;
}
