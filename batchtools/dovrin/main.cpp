// Dovrin: posts the deposit file named on its command line to the card processor of the credit
// settings and answers by its exit code (0 posted, 1 setup or file error, 2 line error, 3 batch
// number already posted, 4 duplicate deposit, 5 refused). It shows nothing; the result log
// "Cmn.Log" tells the operator what happened.
//
// SIGTERM and SIGINT stand for the window closed early: the posting thread is stopped and its
// result is the exit code. Both signals stay blocked in every thread and are only looked for
// (sigpending), so that no handler interrupts a port read and no thread ever runs one.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batchtools/dovrin/dovrin_job.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace {

// The job has always started a second after the program; scripts that start Dovrin right
// after Zelkant rely on the pause.
constexpr std::chrono::milliseconds kStartDelay{1000};
constexpr std::chrono::milliseconds kStartDelayStep{50};

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

bool StopSignalPending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread inherits the mask.
    const sigset_t stop_signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (auto waited = std::chrono::milliseconds{0}; waited < kStartDelay; waited += kStartDelayStep) {
        // Closed before the job ran: the program's code is still the 1 it starts with.
        if (StopSignalPending()) return 1;
        std::this_thread::sleep_for(kStartDelayStep);
    }
    pos::batch::DovrinJob job;
    job.stop_requested = StopSignalPending;
    return job.RunJob(arguments, pos::platform::Registry::machine(), pos::platform::clock());
}
