/*
 * Runs outside programs and turns the outcome into an exit code or a message. RunProgram hands the
 * call's program, arguments and folder to the starter in env and shows the text that fits a
 * failure. SystemProgramStarter starts the process and waits for it; a process whose wait ends
 * without an exit moves into still_running_, which end_own_programs later goes through and
 * empties.
 */
#include "terminal/shell/files/program_runner.h"

namespace pos::shell {

SystemProgramStarter::~SystemProgramStarter() = default;

bool SystemProgramStarter::installed(std::string_view program) {
    std::string error;
    return !platform::find_program(program, &error).empty();
}

ProgramStarter::Run SystemProgramStarter::run(const platform::ProcessOptions& options,
                                              std::int64_t timeout_ms) {
    Run run;
    platform::Process process;
    if (!process.start(options)) {
        run.error = process.error();
        return run;
    }
    switch (process.wait(timeout_ms)) {
        // An exited process returns from here, so only a timeout or a failed wait reaches the
        // push_back below.
        case platform::Process::Wait::kExited:
            run.outcome = Outcome::kExited;
            run.exit_code = process.exit_code();
            return run;
        case platform::Process::Wait::kTimeout:
            run.outcome = Outcome::kTimeout;
            break;
        case platform::Process::Wait::kFailed:
            run.outcome = Outcome::kWaitFailed;
            break;
    }
    // Still ours: ended when the terminal next clears the way for a program.
    still_running_.push_back(std::move(process));
    return run;
}

void SystemProgramStarter::end_own_programs() {
    for (auto& process : still_running_) {
        if (process.is_running()) process.kill();
        process.wait(0);
    }
    still_running_.clear();
}

std::string program_name(std::string_view windows_path) {
    // Without a separator the whole text is the name; a path that ends in one gives an empty name.
    const std::size_t slash = windows_path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? windows_path : windows_path.substr(slash + 1));
}

std::string returned_error_text(std::string_view windows_path) {
    return program_name(windows_path) + " returned an error";
}

std::string run_failed_text(std::string_view windows_path) {
    return program_name(windows_path) + " run failed";
}

int RunProgram(FileOpsEnv& env, const ProgramCall& call) {
    platform::ProcessOptions options;
    options.program = call.program;
    options.args = call.args;
    options.working_dir = call.working_dir;
    const ProgramStarter::Run run = env.programs.run(options, -1);
    switch (run.outcome) {
        case ProgramStarter::Outcome::kNotStarted:
            // The starter's own error goes only to the trace; the operator sees the call's
            // start_failure text.
            env.trace_line("[PmBios] %s not started: %s", call.program.c_str(), run.error.c_str());
            env.message(call.start_failure);
            return -1;
        case ProgramStarter::Outcome::kTimeout:
            env.message(kWaitTimeout);
            return -1;
        case ProgramStarter::Outcome::kWaitFailed:
            env.message(kWaitError);
            return -1;
        case ProgramStarter::Outcome::kExited:
            break;
    }
    // Only exit code 1 shows a message, and only when the call brought one; other codes go back to
    // the caller without a word.
    if (run.exit_code == 1 && !call.failed_message.empty()) env.message(call.failed_message);
    return run.exit_code;
}

}  // namespace pos::shell
