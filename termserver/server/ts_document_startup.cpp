// The document's start-up (from the test-mode warning to the credit program) and its close (the
// terminate event and the wait for the server programs).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "termserver/server/ts_document.h"
#include "termserver/server/view_strings.h"

namespace pos::ts {

using namespace pos::frames;

namespace {

// Each entry has to exist as a directory before start-up goes on, so one that cannot be made stops
// the program.
constexpr const char* kSupportDirectories[] = {"C:\\BDrive", "C:\\DDrive", "C:\\TDrive", "C:\\Report",
                                               "C:\\Pos\\Deposits"};
constexpr const char* kLeftoverFiles[] = {"C:\\TDRIVE\\ORD*.DAT", "C:\\TDRIVE\\TRANS*"};

}  // namespace

// Hands back the text it was given, so that a caller can trace it, show it and leave with a single
// return. In the start-up methods nullopt stands for success and a string for the failure already
// shown.
std::optional<std::string> CVORKDoc::fail_start(const std::string& message) {
    trace(message);
    host_.message_box(message);
    return message;
}

std::optional<std::string> CVORKDoc::OnNewDocument(std::uint16_t port) {
    if (options_.test_mode) host_.message_box("WARNING You are running TEST mode!");

    if (!terminate_event_.create(kTerminateEventName, true, false)) {
        return fail_start("System Error: Unable to Create Termination Event");
    }
    // Server programs left from an earlier run close when they see it.
    terminate_event_.set();

    for (const char* dir : kSupportDirectories) {
        std::filesystem::path p = platform::resolve_path(dir);
        std::error_code ec;
        if (!p.empty()) std::filesystem::create_directories(p, ec);
        // The outcome is judged by what is there now and not by the error code of the creation: an
        // existing directory passes, while a plain file of that name or a path that did not
        // resolve ends the start-up.
        if (p.empty() || !std::filesystem::is_directory(p, ec)) {
            return fail_start(std::string("Error creating POS Support Directory: ") + dir);
        }
    }
    // Order files and spools of an earlier run.
    for (const char* pattern : kLeftoverFiles) {
        for (const auto& p : platform::match_wildcard(pattern)) {
            std::error_code ec;
            // A directory that matches the pattern is left alone.
            if (std::filesystem::is_regular_file(p, ec)) fs_.remove(p);
        }
    }
    trace("System Start");

    // The listener has to be open before any server program starts, because start_server puts
    // listen_port() on its command line.
    if (auto failure = OpenListener(port)) return failure;
    // The event has been set since the top of this method. It must be cleared before the first
    // start_server, or the new server programs would take it as their own order to close.
    terminate_event_.reset();
    ReadCreditSettings();

    if (!start_server(kFileServerProgram, kAddrFileServer)) {
        wait_for_servers();
        return fail_start("Cannot Start Tolvan File Server: TKV_FS.EXE");
    }
    start_watching(fs_watch_);
    if (should_start_credit_program_from_registry(platform::Registry::machine())) {
        if (!start_server(kCreditProgram, kAddrCreditProgram)) {
            // The file server is already up at this point, so the failed start-up first signals it
            // to end and gives it time to do so.
            wait_for_servers();
            return fail_start(cr_watch_.cannot_start);
        }
        start_watching(cr_watch_);
    }
    return std::nullopt;
}

std::optional<std::string> CVORKDoc::OpenListener(std::uint16_t port) {
    listener_ = std::make_unique<CListeningSocket>();
    ++listener_serial_;
    if (!listener_->Listen(port, options_.listen_address)) {
        // The code is read before reset() destroys the socket object that holds it.
        int code = listener_->error();
        listener_.reset();
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s, Error Code: %d", view_string(kStrListenCreateFailure)->data(),
                      code);
        return fail_start(buf);
    }
    return std::nullopt;
}

void CVORKDoc::ReadCreditSettings() {
    read_credit_settings_from_registry(platform::Registry::machine(), credit_);
}

bool CVORKDoc::start_server(const char* program, int addr) {
    platform::ProcessOptions o;
    o.program = program;
    // The programs run on this machine: they reach the listener on the loopback, where it always
    // listens (this machine's name may stand for another of its addresses).
    o.args = {"-ADDR", std::to_string(addr), "-PORT", std::to_string(listen_port()), "-IP", kLoopbackAddress};
    if (options_.test_mode) o.args.push_back("-LOG");
    o.working_dir = "C:\\Pos\\";
    o.hidden = !options_.test_mode;
    std::string error;
    if (runner_.start_server(o, &error)) return true;
    tracef("Cannot start %s: %s", program, error.c_str());
    return false;
}

// Signals and sets the deadline, but does not wait. The deadline is set even when the event could
// not be, so that a close still comes to an end.
void CVORKDoc::StopServers() {
    if (terminate_event_.is_open() && !terminate_event_.set()) {
        tracef("Cannot set %s: %s", kTerminateEventName, terminate_event_.error().c_str());
    }
    close_deadline_ms_ = now() + options_.close_wait_ms;
}

// The start-up's failure path: nothing else runs yet, so it may simply wait.
void CVORKDoc::wait_for_servers() {
    StopServers();
    const std::int64_t deadline = platform::monotonic_ms() + options_.close_wait_ms;
    // Gives up after close_wait_ms even if a server still runs, so a hung program cannot hold the
    // failure message back for good.
    while (runner_.servers_running() && platform::monotonic_ms() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// State 1 means closing and 2 means ready to close. The first call signals the servers and returns
// true at once if none runs; otherwise it returns false, and later calls do so until CloseStep has
// reached 2. Repeated calls do not extend the deadline.
bool CVORKDoc::SaveModified() {
    if (close_state_ == 2) return true;
    if (close_state_ == 1) return false;
    close_state_ = 1;
    StopServers();
    CloseStep();
    return close_state_ == 2;
}

// One poll that does not block, to be repeated while the close is pending. With a wait of 5000
// begun at 1000, a running server keeps state 1 until now() reaches 6000, when the state becomes 2
// regardless.
void CVORKDoc::CloseStep() {
    if (close_state_ != 1) return;
    if (!runner_.servers_running() || now() >= close_deadline_ms_) close_state_ = 2;
}

}  // namespace pos::ts
