// Starting the programs of the suite and of the site by their Windows paths, as the programs did
// with CreateProcess: "C:\Pos\TKV_FS.EXE" is the installed program `TKV_FS` in the resolved folder
// (the ".EXE" dropped, the name found without regard to case); a ".bat" file is a shell script of
// the site, run with /bin/sh. Arguments go to the program as a list: no shell ever reads them.
// A hidden program gets no window (the offscreen Qt platform).
//
// A relative program path is found from this process's working folder, as CreateProcess finds it,
// not from the child's `working_dir`.
//
// The child gets only standard input, output and error: every other descriptor of ours (sockets,
// the single-instance and event locks) is closed in it, so it never holds our locks or ports.
// Waiting needs SIGCHLD left at its default; with it ignored the kernel reaps children itself and
// wait() fails.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pos::platform {

struct ProcessOptions {
    std::string program;             // Windows path of the program or batch file
    std::vector<std::string> args;   // its arguments, without the program name
    std::string working_dir;         // Windows path; empty: this process's working folder
    bool hidden = false;             // no window: QT_QPA_PLATFORM=offscreen in its environment
};

// The file that `program` (a Windows path) names, or an empty path with `error` set.
std::filesystem::path find_program(std::string_view program, std::string* error);

class Process {
public:
    enum class Wait { kExited, kTimeout, kFailed };

    Process() = default;
    // A child that is still running is left running (closing a handle never ends a program); it is
    // reaped later so that it does not linger as a zombie.
    ~Process();
    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // False with error() when the program cannot be found or not be started (also when the kernel
    // refuses to run the file): a failed start never looks like a child that ran.
    bool start(const ProcessOptions& options);

    pid_t id() const { return pid_; }
    // Waits up to `timeout_ms` (negative: without end) for the child to end.
    Wait wait(std::int64_t timeout_ms);
    bool is_running();
    // Ends the child at once (TerminateProcess). Wait for it to see its status.
    bool kill();

    // After kExited: the exit code, or 128 + the signal when a signal ended it.
    int exit_code() const { return exit_code_; }
    // The signal that ended it, 0 when it exited.
    int term_signal() const { return term_signal_; }
    const std::string& error() const { return error_; }

private:
    void forget();

    pid_t pid_ = -1;
    int pidfd_ = -1;    // readable when the child ends; -1 where the kernel has none
    bool reaped_ = false;
    int exit_code_ = -1;
    int term_signal_ = 0;
    std::string error_;
};

// A program by id, whether ours or not.
bool kill_process(pid_t pid);
// False for an id that has ended, even if its parent has not reaped it yet.
bool is_process_running(pid_t pid);

// A program started by another that must not outlive it (the file server started by the terminal
// server): asks the kernel to send `signal` to this process when its parent ends
// (PR_SET_PDEATHSIG). Returns the parent's id as it was just before the request: a parent that
// ended before the request took effect sends nothing, which parent_has_ended(that id) then tells.
pid_t end_with_parent(int signal);
// Whether `parent` is no longer this process's parent: it has ended and this process was handed
// on (to init or a subreaper).
bool parent_has_ended(pid_t parent);
// The stop request of a program run from a console or by its parent: `handler` for SIGTERM and
// SIGINT (an interrupted wait returns, so that the program's loop sees the request at once), and
// SIGPIPE ignored, so that a peer gone away is a failed write, not the end of the program.
void on_stop_signals(void (*handler)(int));

}  // namespace pos::platform
