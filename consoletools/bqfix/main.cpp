#include <csignal>
#include <cstdio>

#include "consoletools/bqfix/bqfix.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

// Only notes the stop: the run sees it at its next record and removes what it made (the work
// index holds whole card numbers) before it ends.
void on_stop(int signal) { g_stop = signal; }

}  // namespace

int main(int argc, char** argv) {
    struct sigaction sa = {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &sa, nullptr);
    pos::bqfix::BqfixEnv env;
    env.stop = &g_stop;
    int code = pos::bqfix::run_bqfix(argc, argv, stdout, env);
    std::fflush(stdout);
    if (code != pos::bqfix::kExitDone && g_stop != 0) {
        // Ended as the signal ends a program, so that the shell or script that ran it knows.
        std::signal(g_stop, SIG_DFL);
        std::raise(g_stop);
    }
    return code;
}
