/*
 * Starts a child process with its own arguments, environment and redirected streams, and follows
 * it by process id until it is reaped. start() sets the id, wait_exit() collects the exit status
 * and remembers it, and stop() ends what is still running. Reaping sets the id back to -1, so that
 * a later signal() or stop() cannot hit another process that was given the same number.
 */
#include "platform/testsupport/spawned_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string_view>

#include "platform/testsupport/poll.h"

extern char** environ;

namespace pos::testsupport {

namespace fsys = std::filesystem;

fsys::path built_path(const std::string& relative) {
    const char* dir = std::getenv("POS_TEST_BINARY_DIR");
    return fsys::path(dir ? dir : ".") / relative;
}

namespace {

// The pointers lead into `strings`, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

void add_output(posix_spawn_file_actions_t* fa, const SpawnOptions& o) {
    if (o.output.empty()) return;
    const int flags = O_WRONLY | O_CREAT | (o.append ? O_APPEND : O_TRUNC);
    if (o.capture == SpawnOptions::Capture::kStderr) {
        posix_spawn_file_actions_addopen(fa, 2, o.output.c_str(), flags, 0644);
    } else {
        posix_spawn_file_actions_addopen(fa, 1, o.output.c_str(), flags, 0644);
        // Duplicating the descriptor, rather than opening the file twice, gives both streams one
        // file position, so they do not overwrite each other.
        posix_spawn_file_actions_adddup2(fa, 1, 2);
    }
}

}  // namespace

bool SpawnedProgram::start(const fsys::path& program, const SpawnOptions& options) {
    std::vector<std::string> argv_s{program.string()};
    argv_s.insert(argv_s.end(), options.args.begin(), options.args.end());
    // A name the caller gives wins over the same name inherited from this process: getenv in the
    // child returns the first entry of a name, which would otherwise be the inherited one.
    auto given = [&](std::string_view entry) {
        // The name must match up to the '=': an extra "POS_ROOT_2=a" does not displace an
        // inherited "POS_ROOT=b".
        const std::string_view name = entry.substr(0, entry.find('='));
        for (const std::string& extra : options.env_extra)
            if (extra.size() > name.size() && extra.compare(0, name.size(), name) == 0 &&
                extra[name.size()] == '=')
                return true;
        return false;
    };
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e)
        if (!given(*e)) env_s.emplace_back(*e);
    env_s.insert(env_s.end(), options.env_extra.begin(), options.env_extra.end());
    // Taken only once both string lists are complete, since a growing vector would move its
    // strings and leave the pointers dangling.
    std::vector<char*> argv = pointers(argv_s);
    std::vector<char*> envp = pointers(env_s);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    add_output(&fa, options);
    if (!options.input.empty()) posix_spawn_file_actions_addopen(&fa, 0, options.input.c_str(), O_RDWR, 0);
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.cwd.c_str());
    int r = posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // Clears the result of an earlier run, which wait_exit() would otherwise return at once.
    exited_ = false;
    exit_code_ = -1;
    return r == 0;
}

int SpawnedProgram::wait_exit(int limit_ms) {
    if (exited_) return exit_code_;
    if (pid_ <= 0) return -1;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, so the poll goes on until the id itself
    // comes back.
    if (!poll_for([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit_ms)) return -1;
    pid_ = -1;
    exited_ = true;
    // A child ended by SIGKILL (9) gives 137.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
}

void SpawnedProgram::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

void SpawnedProgram::stop() {
    if (pid_ <= 0) return;
    if (stop_grace_ms_ > 0) {
        ::kill(pid_, SIGTERM);
        // A result of 0 or more means the child was reaped within the grace time, so no SIGKILL is
        // needed.
        if (wait_exit(stop_grace_ms_) >= 0) return;
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace pos::testsupport
