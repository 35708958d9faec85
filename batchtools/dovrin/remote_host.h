// The remote-control host that some sites run on the server holds the modem line; it is stopped
// before a deposit is dialled when "Stop PC Anywhere" is on. The server has no other programs'
// windows: a running process whose command line, read as a window title would be (arguments
// joined by blanks, upper-cased, at most 131 characters), contains "PCANYWHERE" stands for the
// host's window, and closing that window is SIGTERM to it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pos::batch {

// The command line of `pid` as the title test reads it; nullopt when the process is gone or has
// none (a kernel thread, a zombie).
std::optional<std::string> ProcessTitle(pid_t pid);
// The title test: `title` cut to 131 characters, upper-cased, holds "PCANYWHERE".
bool IsRemoteHostTitle(const std::string& title);

struct RemoteHostStopper {
    // The processes looked at: by default every process of the machine but this one. Tests name
    // their own, so that runs beside them are never touched.
    std::function<std::vector<pid_t>()> candidates;
    // What the 30 s wait for StopHost and the 10 s pause after it take; tests shorten them.
    std::int64_t stop_host_wait_ms = 30000;
    std::int64_t settle_ms = 10000;
    std::function<void(std::int64_t ms)> sleep;

    RemoteHostStopper();

    // The first candidate that stands for the host's window.
    std::optional<pid_t> FindHost() const;
    // With the switch on: a running host is stopped through "C:\Pos\StopHost.Exe" and then
    // asked to close. False with `error` set when it cannot be stopped.
    bool StopPcAnywhere(bool stop_remote_host, std::string& error) const;
};

}  // namespace pos::batch
