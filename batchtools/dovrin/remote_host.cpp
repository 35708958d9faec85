/*
 * Looks through the running processes for the remote-control host and gets it to end before the
 * modem is needed. FindHost takes the candidate pids, reads each one's command line with
 * ProcessTitle and puts it to IsRemoteHostTitle. StopPcAnywhere builds on that search: it runs the
 * stop program, pauses, and then searches afresh, so the result rests on what is still running and
 * not on what the stop program reported.
 */
#include "batchtools/dovrin/remote_host.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/process.h"

namespace pos::batch {

namespace {

namespace fs = std::filesystem;

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 0x7F can be.
std::string UpperCaseTitle(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

constexpr std::size_t kTitleLimit = 131;
constexpr const char* kHostMark = "PCANYWHERE";
constexpr const char* kStopHostProgram = "C:\\Pos\\StopHost.Exe";
constexpr const char* kStopHostFolder = "C:\\Pos\\";
constexpr int kCloseLooks = 5;

std::vector<pid_t> OtherProcesses() {
    std::vector<pid_t> pids;
    const pid_t self = ::getpid();
    std::error_code ec;
    // The error_code forms end the scan instead of throwing, so an unreadable /proc yields an
    // empty list.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        // A deposit file named after the host must not make the program stop itself.
        if (pid != self) pids.push_back(pid);
    }
    return pids;
}

}  // namespace

std::optional<std::string> ProcessTitle(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    // The process may have ended since its pid was listed; FindHost then just moves on.
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (text.empty()) return std::nullopt;
    // Arguments are separated by NUL bytes, so "a\0b" reads as "a b".
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text;
}

bool IsRemoteHostTitle(const std::string& title) {
    // The cut comes before the search: the ten-letter mark must start at offset 121 or earlier to
    // count.
    return UpperCaseTitle(std::string_view(title).substr(0, kTitleLimit)).find(kHostMark) !=
           std::string::npos;
}

RemoteHostStopper::RemoteHostStopper()
    : candidates(OtherProcesses),
      sleep([](std::int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

std::optional<pid_t> RemoteHostStopper::FindHost() const {
    for (pid_t pid : candidates()) {
        const std::optional<std::string> title = ProcessTitle(pid);
        if (title && IsRemoteHostTitle(*title)) return pid;
    }
    return std::nullopt;
}

bool RemoteHostStopper::StopPcAnywhere(bool stop_remote_host, std::string& error) const {
    if (!stop_remote_host) return true;
    if (!FindHost()) return true;

    std::string not_found;
    if (platform::find_program(kStopHostProgram, &not_found).empty()) {
        error = "PC Anywhere is Running and C:\\Pos\\StopHost.Exe does not exist";
        return false;
    }
    platform::Process stop_host;
    platform::ProcessOptions options;
    options.program = kStopHostProgram;
    options.working_dir = kStopHostFolder;
    options.hidden = true;
    // A failed start is not an error here; the looks below decide.
    if (stop_host.start(options)) stop_host.wait(stop_host_wait_ms);
    sleep(settle_ms);

    for (int look = 0; look < kCloseLooks; ++look) {
        const std::optional<pid_t> host = FindHost();
        if (!host) return true;
        ::kill(*host, SIGTERM);
    }
    error = "PC Anywhere Could Not be Stopped";
    return false;
}

}  // namespace pos::batch
