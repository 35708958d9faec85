// A process that plays the remote-control host for the tests: its command line carries the
// given name (as the host's window title would), and it may ignore a close request.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "batchtools/dovrin/remote_host.h"

extern char** environ;

namespace pos::batch::fakes {

// A process whose command line carries `name`; killed and reaped at the end.
class FakeHost {
  public:
    explicit FakeHost(const std::string& name, bool ignore_term = false) {
        const std::string script =
            std::string(ignore_term ? "trap '' TERM; " : "") + "exec -a " + name + " sleep 60";
        const char* argv[] = {"/bin/bash", "-c", script.c_str(), nullptr};
        if (::posix_spawn(&pid_, "/bin/bash", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        // Ready once the exec has replaced the shell's command line.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            const auto title = ProcessTitle(pid_);
            if (title && title->rfind(name, 0) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FakeHost() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    pid_t pid() const { return pid_; }
    // Ended (a zombie of ours shows no command line).
    bool Ended() const { return !ProcessTitle(pid_).has_value(); }

  private:
    pid_t pid_ = -1;
};

}  // namespace pos::batch::fakes
